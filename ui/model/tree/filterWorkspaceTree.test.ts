import { describe, expect, it } from 'vitest';
import { filterWorkspaceTree } from './filterWorkspaceTree';
import { fixtureTree } from './treeFixture';
import type { Folder, Workspace } from '../types';

const tree = fixtureTree();

function outline(ws: Workspace): unknown {
  const folder = (f: Folder): unknown => [f.name, f.requests.map((r) => r.name), f.children.map(folder)];
  return ws.projects.map((p) => [p.name, p.folders.map(folder)]);
}

describe('filterWorkspaceTree', () => {
  it.each(['', '   '])('returns the same tree for %j', (text) => {
    expect(filterWorkspaceTree(tree, text)).toBe(tree);
  });

  it.each([
    ['user: by name and by URL, siblings dropped', 'user', [['Accounts', [['Users', ['List users', 'Create'], []]]]]],
    ['case is ignored', 'AUDIT', [['Accounts', [['Users', [], [['Admin', ['Audit log'], []]]]]]]],
    [
      'a folder that matches by name keeps only matching content',
      'admin',
      [['Accounts', [['Users', [], [['Admin', [], []]]]]]],
    ],
    ['a project that matches by name alone shows no folders', 'empty', [['Empty', []]]],
    ['a trailing space is part of the text', 'list ', [['Accounts', [['Users', ['List users'], []]]]]],
    ['no match at all', 'zzz', []],
  ])('%s', (_name, text, expected) => {
    expect(outline(filterWorkspaceTree(tree, text))).toEqual(expected);
  });

  it('leaves the other members of the tree and the input unchanged', () => {
    const filtered = filterWorkspaceTree(tree, 'invoices');
    expect(filtered).toMatchObject({ id: 1, slug: 'team', name: 'Team' });
    expect(outline(tree)).toEqual(outline(fixtureTree()));
  });

  it('treats an absent URL as empty', () => {
    const t = fixtureTree();
    delete t.projects[0].folders[1].requests[0].url;
    expect(outline(filterWorkspaceTree(t, '/invoices'))).toEqual([]);
  });
});

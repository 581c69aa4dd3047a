import { describe, expect, it } from 'vitest';
import { fixtureTree } from './treeFixture';
import {
  collectFolderSubtreeIds,
  collectProjectSubtreeIds,
  expandAllKeys,
  expandedKeysFor,
  selectionRenameKey,
  toPositiveId,
} from './treeKeys';

const tree = fixtureTree();

describe('toPositiveId', () => {
  it.each([
    [2.7, 2],
    [7, 7],
    ['007', 7],
    [' 12 ', 12],
    ['0', null],
    ['+5', null],
    ['5 6', null],
    [0.5, null],
    [true, null],
    [0, null],
    [-3, null],
    [Infinity, null],
    ['', null],
    [null, null],
  ])('%j gives %s', (value, expected) => {
    expect(toPositiveId(value)).toBe(expected);
  });
});

describe('expandedKeysFor and expandAllKeys', () => {
  it('opens the project, every ancestor and the folder itself, and the request row', () => {
    expect(expandedKeysFor(tree, 12, 110)).toEqual({
      'project:1': true,
      'folder:10': true,
      'folder:11': true,
      'folder:12': true,
      'req:110': true,
    });
    expect(expandedKeysFor(tree, '20')).toEqual({ 'project:1': true, 'folder:20': true });
  });

  it('yields only the request entry, or nothing, for a folder not in the tree', () => {
    expect(expandedKeysFor(tree, 404, 5)).toEqual({ 'req:5': true });
    expect(expandedKeysFor(tree, 404)).toEqual({});
  });

  it('opens every project and folder', () => {
    expect(expandAllKeys(tree)).toEqual({
      'project:1': true,
      'folder:10': true,
      'folder:11': true,
      'folder:12': true,
      'folder:20': true,
      'project:2': true,
    });
  });
});

describe('subtree ids', () => {
  it('collects a folder subtree', () => {
    const ids = collectFolderSubtreeIds(tree.projects[0].folders[0]);
    expect([...ids.folderIds]).toEqual([10, 11, 12]);
    expect([...ids.requestIds]).toEqual([100, 101, 110]);
  });

  it('collects a project subtree, and nothing for an unknown project', () => {
    const ids = collectProjectSubtreeIds(tree, '1');
    expect([...ids.folderIds].sort()).toEqual([10, 11, 12, 20]);
    expect([...ids.requestIds].sort()).toEqual([100, 101, 110, 200]);
    const none = collectProjectSubtreeIds(tree, 9);
    expect(none.folderIds.size + none.requestIds.size).toBe(0);
  });
});

describe('selectionRenameKey', () => {
  it.each([
    [{ kind: 'project', projectId: 1 } as const, 'project:1'],
    [{ kind: 'folder', folderId: 11 } as const, 'folder:11'],
    [{ kind: 'request', requestId: 110, folderId: 11 } as const, 'request:110'],
    [{ kind: 'example', exampleId: 7, requestId: 110, folderId: 11 } as const, 'example:7'],
    [null, null],
  ])('%j gives %s', (selection, key) => {
    expect(selectionRenameKey(selection)).toBe(key);
  });
});

import { describe, expect, it } from 'vitest';
import { filterWorkspaceTree } from './filterWorkspaceTree';
import { searchTreeIndex, treeIndex } from './treeIndex';
import type { Folder, RequestRecord, Workspace } from '../types';

const request = (id: number, name: unknown, url?: unknown): RequestRecord =>
  ({ id, name, url, examples: [] }) as unknown as RequestRecord;
const folder = (id: number, name: string, requests: RequestRecord[], children: Folder[] = []): Folder => ({
  id,
  name,
  requests,
  children,
});

// Texts that lower-case in uneven ways (İ grows by a code unit), a name that is no text, a missing
// URL, names that only match across the folder path, and a deep chain.
function tree(): Workspace {
  return {
    id: 1,
    slug: 'w',
    name: 'W',
    environments: [],
    projects: [
      {
        id: 1,
        name: 'Istanbul İzmir',
        color: '',
        environments: [],
        folders: [
          folder(
            10,
            'Users',
            [request(100, 'List users', '/users'), request(101, 'Create', '/users/1')],
            [
              folder(
                11,
                'Admin',
                [request(110, 'Audit log', '/audit')],
                [folder(12, 'Deep', [], [folder(13, 'Deeper', [request(130, 'İnvoice İD', undefined)])])],
              ),
            ],
          ),
          folder(20, 'Billing', [request(200, 'Invoices', '/invoices'), request(201, 404, '/errors/404')]),
        ],
      },
      { id: 2, name: 'Empty users', color: '', environments: [], folders: [] },
      {
        id: 3,
        name: 'Other',
        color: '',
        environments: [],
        folders: [folder(30, 'Lists', [request(300, 'list users again', 'https://x/users?all=1 ')])],
      },
    ],
  };
}

function outline(ws: Workspace): unknown {
  const f = (x: Folder): unknown => [x.name, x.requests.map((r) => r.name), x.children.map(f)];
  return ws.projects.map((p) => [p.name, p.folders.map(f)]);
}

describe('searchTreeIndex', () => {
  // Each text is searched on one index in turn (a longer text narrows the previous matches) and
  // on a fresh index of a copy of the tree: both must keep the same rows.
  it.each([
    ['typing a word', ['u', 'us', 'use', 'user', 'users', 'users ']],
    ['typing, then deleting back', ['l', 'li', 'lis', 'list', 'lis', 'li', 'l']],
    ['a text that grows in the middle is no narrowing', ['ud', 'aud', 'audi']],
    ['case and the dotted capital I', ['i̇', 'i̇n', 'İN', 'in', 'i']],
    ['a number as a name, and URLs', ['4', '40', '404', '/', '/e', '/er']],
    ['whitespace inside the text', ['s', 's ', 's a', 's ag']],
    ['down to nothing and back', ['d', 'de', 'dee', 'deep', 'deepz', 'deep', 'de']],
  ])('%s', (_name, texts) => {
    const shared = tree();
    for (const text of texts) {
      const fresh = filterWorkspaceTree(structuredClone(tree()), text);
      expect(outline(filterWorkspaceTree(shared, text)), text).toEqual(outline(fresh));
    }
  });

  it('keeps every folder on the way to the one deep match, and its project', () => {
    const index = treeIndex(tree());
    const found = searchTreeIndex(index, 'NVOICE İD');
    const kept = index.folders.filter((_, f) => found.folderKeep[f]).map((f) => f.name);
    expect(kept).toEqual(['Users', 'Admin', 'Deep', 'Deeper']);
    expect([...found.projectKeep]).toEqual([1, 0, 0]);
    expect(index.requests.filter((_, r) => found.requestHit[r]).map((r) => r.name)).toEqual(['İnvoice İD']);
  });

  it('numbers a folder before its sub-folders and gives each folder its own run of requests', () => {
    const index = treeIndex(tree());
    expect(index.folders.map((f) => f.id)).toEqual([10, 11, 12, 13, 20, 30]);
    expect(index.folderParent).toEqual([-1, 0, 1, 2, -1, -1]);
    const own = index.folders.map((_, f) =>
      index.requests.slice(index.folderFirstRequest[f], index.folderFirstRequest[f] + index.folderRequestCount[f]),
    );
    expect(own.map((rs) => rs.map((r) => r.id))).toEqual([[100, 101], [110], [], [130], [200, 201], [300]]);
    expect(treeIndex(index.tree)).toBe(index);
  });
});

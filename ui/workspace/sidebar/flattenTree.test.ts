import { describe, expect, it } from 'vitest';
import { filterWorkspaceTree } from '../../model/tree/filterWorkspaceTree';
import { expandAllKeys } from '../../model/tree/treeKeys';
import { searchTreeIndex, treeIndex } from '../../model/tree/treeIndex';
import { fixtureTree } from '../../model/tree/treeFixture';
import type { TreeExpandedState } from '../../model/tree/types';
import type { Folder, RequestRecord, Workspace } from '../../model/types';
import { listTreeRows, type FlatRow, type TreeRowList } from './flattenTree';

// The rows by their plain definition: the filtered copy of the tree, every project and folder of
// it open while searching, and a walk of the open part.
function plainRows(tree: Workspace, expanded: TreeExpandedState, search: string): unknown[] {
  const searching = search.trim() !== '';
  const shown = filterWorkspaceTree(tree, search);
  const open = searching ? { ...expanded, ...expandAllKeys(shown) } : expanded;
  const ord = (r: RequestRecord) => (Number.isFinite(Number(r.order ?? 0)) ? Number(r.order ?? 0) : 0);
  const sorted = (rs: RequestRecord[]) => [...rs].sort((x, y) => ord(x) - ord(y) || Number(x.id) - Number(y.id));
  const rows: unknown[] = [];
  const walk = (folder: Folder, depth: number, color: string) => {
    const key = `folder:${folder.id}`;
    rows.push(['folder', key, depth, folder.name, color, open[key] === true]);
    if (open[key] !== true) return;
    const requests = sorted(folder.requests ?? []);
    if ((folder.children ?? []).length === 0 && requests.length === 0) {
      rows.push(['placeholder', `${key}:empty`, depth + 1, 'empty folder']);
      return;
    }
    for (const child of folder.children ?? []) walk(child, depth + 1, color);
    for (const r of requests) {
      const examples = r.examples ?? [];
      const ropen = examples.length > 0 && open[`req:${r.id}`] === true;
      rows.push(['request', `req:${r.id}`, depth + 1, r.name, folder.id, requests.length, ropen]);
      if (ropen)
        for (const e of examples) rows.push(['example', `example:${e.id}`, depth + 2, e.name, r.id, folder.id]);
    }
  };
  for (const p of shown.projects) {
    const key = `project:${p.id}`;
    const color = (typeof p.color === 'string' ? p.color.trim() : '') || '#acc';
    rows.push(['project', key, 0, p.name, color, open[key] === true]);
    if (open[key] !== true) continue;
    if ((p.folders ?? []).length === 0) rows.push(['placeholder', `${key}:empty`, 1, 'no folders yet']);
    for (const f of p.folders ?? []) walk(f, 1, color);
  }
  return rows;
}

function described(row: FlatRow): unknown {
  switch (row.type) {
    case 'project':
      return ['project', row.key, row.depth, row.project.name, row.color, row.open];
    case 'folder':
      return ['folder', row.key, row.depth, row.folder.name, row.color, row.open];
    case 'request':
      return ['request', row.key, row.depth, row.request.name, row.folderId, row.siblings, row.open];
    case 'example':
      return ['example', row.key, row.depth, row.example.name, row.request.id, row.folderId];
    case 'placeholder':
      return ['placeholder', row.key, row.depth, row.text];
  }
}

const all = (list: TreeRowList) => Array.from({ length: list.length }, (_, i) => list.row(i));

function listed(tree: Workspace, expanded: TreeExpandedState, search = '', previous: TreeRowList | null = null) {
  const index = treeIndex(tree);
  const found = search.trim() === '' ? null : searchTreeIndex(index, search);
  return listTreeRows(index, expanded, '#acc', found, previous);
}

// The fixture with its requests out of order in one folder and a second example.
function tree(): Workspace {
  const t = fixtureTree();
  t.projects[0].folders[0].requests = [
    { id: 101, name: 'Create', url: '/users/1', order: 2, examples: [] },
    { id: 100, name: 'List users', url: '/users', order: 1, examples: [] },
    { id: 102, name: 'Update user', url: '/users/1', order: 1, examples: [] },
  ];
  t.projects[0].folders[0].children[0].requests[0].examples!.push({ id: 8, name: 'Sad' });
  return t;
}

const everything = {
  'project:1': true,
  'project:2': true,
  'folder:10': true,
  'folder:11': true,
  'folder:12': true,
  'folder:20': true,
  'req:110': true,
};

describe('listTreeRows', () => {
  it.each<[string, TreeExpandedState, string]>([
    ['everything closed', {}, ''],
    ['one project open', { 'project:1': true }, ''],
    ['a folder open inside a closed project shows nothing of it', { 'folder:10': true }, ''],
    ['a nested folder, the empty folder and the project without folders', everything, ''],
    ['a request open without being in an open folder', { 'project:1': true, 'req:110': true }, ''],
    ['search: by name and URL, every folder open', {}, 'user'],
    ['search: a folder by its name alone', {}, 'admin'],
    ['search: a project by its name alone', {}, 'empty'],
    ['search: an open request keeps its examples', { 'req:110': true }, 'audit'],
    ['search: the examples of a closed request stay hidden', {}, 'audit'],
    ['search: nothing', everything, 'zzz'],
  ])('%s', (_name, expanded, search) => {
    const t = tree();
    expect(all(listed(t, expanded, search)).map(described)).toEqual(plainRows(t, expanded, search));
  });

  it('gives each row its top, a project row 34 px and every other row 28 px', () => {
    const list = listed(tree(), everything);
    const tops = Array.from(list.offsets);
    const heights = tops.slice(1).map((y, i) => y - tops[i]);
    expect(heights).toEqual(all(list).map((r) => (r.type === 'project' ? 34 : 28)));
    expect(list.projects).toBe(2);
  });

  it('finds a row by its rename key', () => {
    const list = listed(tree(), everything);
    const keyAt = (key: string) => {
      const i = list.indexOfRenameKey(key);
      return i < 0 ? null : list.row(i).key;
    };
    expect(
      ['project:2', 'folder:12', 'request:102', 'example:8', 'req:102', 'folder:99', 'nonsense'].map(keyAt),
    ).toEqual(['project:2', 'folder:12', 'req:102', 'example:8', null, null, null]);
  });

  it('keeps the objects of the rows that did not change and makes new ones for those that did', () => {
    const t = tree();
    const before = listed(t, { 'project:1': true });
    const rows = all(before);
    const after = listed(t, { 'project:1': true, 'folder:20': true }, '', before);
    const key = (r: FlatRow) => r.key;
    expect(all(after).map(key)).toEqual(['project:1', 'folder:10', 'folder:20', 'req:200', 'project:2']);
    expect(after.row(0)).toBe(rows[0]);
    expect(after.row(1)).toBe(rows[1]);
    expect(after.row(2)).not.toBe(rows[2]);
    expect(after.row(2)).toMatchObject({ key: 'folder:20', open: true });
    expect(after.row(4)).toBe(rows[3]);
    // A renamed request is a new record, so its row is new too.
    const renamed = structuredClone(t);
    renamed.projects[0].folders[1].requests[0].name = 'Bills';
    const again = listed(renamed, { 'project:1': true, 'folder:20': true }, '', after);
    expect(again.row(3)).not.toBe(after.row(3));
    expect(again.row(3)).toMatchObject({ key: 'req:200', request: { name: 'Bills' } });
  });
});

import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeWorkspace } from '../api/normalizers';
import type { WorkspaceList } from '../api/endpoints';
import { exampleQueryKey, workspaceQueryKey, workspacesQueryKey } from '../query/queryKeys';
import type { Folder, Workspace } from '../../model/types';
import { applyWorkspaceEvent, workspaceEventNames } from './applyWorkspaceEvent';
import { subscribeExampleChanges, subscribeRequestChanges } from './changeBuses';
import { setReorderBroadcastGuard } from './reorderGuard';

// Workspace 7: project 1 (variable 5) with folder 10 (requests 1 and 2, request 1 holding
// example 100; child folder 11 with request 3) and folder 12; project 2 with folder 20.
const seed = (): Workspace =>
  normalizeWorkspace({
    id: 7,
    name: 'W',
    slug: 'w',
    projects: [
      {
        id: 1,
        name: 'P1',
        environments: [{ id: 5, name: 'host', value: 'h' }],
        folders: [
          {
            id: 10,
            name: 'F10',
            requests: [
              {
                id: 1,
                order: 0,
                name: 'r1',
                method: 'GET',
                url: 'u1',
                examples: [{ id: 100, request_id: 1, name: 'e' }],
              },
              { id: 2, order: 1, name: 'r2', method: 'GET', url: 'u2' },
            ],
            children: [{ id: 11, name: 'F11', requests: [{ id: 3, order: 0, name: 'r3' }] }],
          },
          { id: 12, name: 'F12' },
        ],
      },
      { id: 2, name: 'P2', folders: [{ id: 20, name: 'F20' }] },
    ],
  });

const list = (): WorkspaceList => ({
  workspaces: [{ id: 7, slug: 'w', name: 'W', created_at: '2026-01-01T00:00:00Z' }],
  invited_workspaces: [{ id: 8, slug: 'i', name: 'Invited', created_at: '2026-01-01T00:00:00Z' }],
});

let qc: QueryClient;
const tree = () => qc.getQueryData<Workspace>(workspaceQueryKey(7));

function folderOf(folders: Folder[], id: number): Folder | undefined {
  for (const f of folders) {
    if (Number(f.id) === id) return f;
    const inner = folderOf(f.children ?? [], id);
    if (inner) return inner;
  }
  return undefined;
}
const folder = (id: number) => {
  for (const p of tree()?.projects ?? []) {
    const f = folderOf(p.folders, id);
    if (f) return f;
  }
  return undefined;
};
const requestNames = (fid: number) => (folder(fid)?.requests ?? []).map((r) => r.name);
const rootFolders = (pid: number) =>
  (tree()?.projects.find((p) => Number(p.id) === pid)?.folders ?? []).map((f) => Number(f.id));
const childFolders = (fid: number) => (folder(fid)?.children ?? []).map((f) => Number(f.id));
const vars = (pid: number) =>
  (tree()?.projects.find((p) => Number(p.id) === pid)?.environments ?? []).map((v) => `${v.id}=${v.value}`);
const examples = (fid: number, rid: number) =>
  (folder(fid)?.requests.find((r) => Number(r.id) === rid)?.examples ?? []).map((e) => `${e.id}:${e.name}`);

beforeEach(() => {
  qc = new QueryClient();
  qc.setQueryData(workspaceQueryKey(7), seed());
  qc.setQueryData(workspacesQueryKey(), list());
});
afterEach(() => setReorderBroadcastGuard(null));

type Case = [name: string, event: string, payload: unknown, check: () => void];

// Each event in its canonical shape and in the other shapes the service may send.
const cases: Case[] = [
  [
    'workspace.created',
    'workspace.created',
    { workspace: { id: 9, name: 'New', slug: 'n' } },
    () =>
      expect(qc.getQueryData<WorkspaceList>(workspacesQueryKey())?.workspaces?.map((w) => w.name)).toEqual([
        'W',
        'New',
      ]),
  ],
  [
    'workspace.created as text id, no list cached',
    'workspace.created',
    '{"data":{"workspace":{"id":"9","name":5}}}',
    () => {
      const l = qc.getQueryData<WorkspaceList>(workspacesQueryKey());
      expect(l?.workspaces?.map((w) => [w.id, w.name])).toEqual([[9, '5']]);
      expect(l?.invited_workspaces).toEqual([]);
    },
  ],
  [
    'workspace.updated',
    'workspace.updated',
    { workspace: { id: 7, name: 'Renamed', slug: 'r' } },
    () => {
      expect([tree()?.name, tree()?.slug]).toEqual(['Renamed', 'r']);
      expect(qc.getQueryData<WorkspaceList>(workspacesQueryKey())?.workspaces?.[0].name).toBe('Renamed');
    },
  ],
  [
    'workspace.updated keeps a null name',
    '.workspace.updated',
    { data: { workspace: { name: null, slug: 's' } } },
    () => expect([tree()?.name, tree()?.slug]).toEqual(['W', 's']),
  ],
  [
    'workspace.deleted',
    'workspace.deleted',
    { workspace: { id: 7 } },
    () => {
      expect(tree()).toBeUndefined();
      expect(qc.getQueryData<WorkspaceList>(workspacesQueryKey())?.workspaces).toEqual([]);
    },
  ],
  [
    'project.imported',
    'project.imported',
    { workspace_id: 7 },
    () => expect(qc.getQueryState(workspaceQueryKey(7))?.isInvalidated).toBe(true),
  ],
  [
    'project.created',
    'project.created',
    { project: { id: 3, name: 'P3', color: '#fff' } },
    () => expect(tree()?.projects.map((p) => p.name)).toEqual(['P1', 'P2', 'P3']),
  ],
  [
    'project.created twice by id',
    'project.created',
    { data: JSON.stringify({ project: { id: '2', name: 'again' } }) },
    () => expect(tree()?.projects.map((p) => p.name)).toEqual(['P1', 'P2']),
  ],
  [
    'project.updated keeps folders',
    'project.updated',
    { project: { id: 1, name: 'P1b' } },
    () => {
      expect(tree()?.projects[0].name).toBe('P1b');
      expect(rootFolders(1)).toEqual([10, 12]);
    },
  ],
  ['project.deleted', 'project.deleted', { project: { id: 2 } }, () => expect(tree()?.projects.length).toBe(1)],
  ['project.deleted as a bare id', 'project.deleted', { id: '2' }, () => expect(tree()?.projects.length).toBe(1)],
  [
    'folder.created at a project root',
    'folder.created',
    { folder: { id: 13, name: 'F13', project_id: 1, parent_id: null } },
    () => expect(rootFolders(1)).toEqual([10, 12, 13]),
  ],
  [
    'folder.created under a parent',
    'folder.created',
    { data: { folder: { id: 14, name: 'F14' }, parentId: '12' } },
    () => expect(childFolders(12)).toEqual([14]),
  ],
  [
    'folder.created without a place',
    'folder.created',
    { folder: { id: 15, name: 'lost' } },
    () => expect(folder(15)).toBeUndefined(),
  ],
  [
    'folder.updated renames only when parent_id is absent',
    'folder.updated',
    { folder: { id: 11, name: 'Renamed' } },
    () => {
      expect(folder(11)?.name).toBe('Renamed');
      expect(childFolders(10)).toEqual([11]);
    },
  ],
  [
    'folder.updated with parent null moves to the root',
    'folder.updated',
    { folder: { id: 11, name: 'Up', parent_id: null, project_id: 1 } },
    () => {
      expect(rootFolders(1)).toEqual([10, 12, 11]);
      expect(folder(11)?.name).toBe('Up');
    },
  ],
  [
    'folder.updated with "null" text and no project uses its own project',
    'folder.updated',
    { folder: { id: 11, parent_id: 'null' } },
    () => expect(rootFolders(1)).toEqual([10, 12, 11]),
  ],
  [
    'folder.updated moves under another folder',
    'folder.updated',
    { folder: { id: 12, name: 'F12', parent_id: 20 } },
    () => expect(childFolders(20)).toEqual([12]),
  ],
  [
    'folder.updated nested children stay under their folder',
    'folder.updated',
    { folder: { id: 10, name: 'X', parent_id: null, project_id: 1, children: [{ id: 11, name: 'F11' }] } },
    () => {
      expect(childFolders(10)).toEqual([11]);
      expect(folder(10)?.name).toBe('X');
    },
  ],
  ['folder.deleted at any depth', 'folder.deleted', { folder: { id: 11 } }, () => expect(folder(11)).toBeUndefined()],
  ['folder.deleted as a bare id', 'folder.deleted', { id: 12 }, () => expect(rootFolders(1)).toEqual([10])],
  [
    'request.created',
    'request.created',
    { request: { id: 4, folder_id: 12, name: 'r4', order: 0 } },
    () => expect(requestNames(12)).toEqual(['r4']),
  ],
  [
    'request.created with the folder at the top',
    'request.created',
    { data: { folderId: '12', request: { id: 4, name: 'r4' } } },
    () => expect(requestNames(12)).toEqual(['r4']),
  ],
  [
    'request.created without a folder',
    'request.created',
    { request: { id: 4, name: 'r4' } },
    () => expect(requestNames(12)).toEqual([]),
  ],
  [
    'request.updated merges',
    'request.updated',
    { request: { id: 2, folder_id: 10, name: 'r2b' } },
    () => expect(requestNames(10)).toEqual(['r1', 'r2b']),
  ],
  [
    'request.updated as JSON text moves to its new folder',
    'request.updated',
    JSON.stringify({ data: { request: { id: 2, folder_id: 20, name: 'moved' } } }),
    () => {
      expect(requestNames(10)).toEqual(['r1']);
      expect(requestNames(20)).toEqual(['moved']);
    },
  ],
  [
    'request.updated for an unknown request',
    'request.updated',
    { request: { id: 99, folder_id: 10, name: 'x' } },
    () => expect(requestNames(10)).toEqual(['r1', 'r2']),
  ],
  [
    'request.deleted',
    'request.deleted',
    { request: { id: 2, folder_id: 10 } },
    () => expect(requestNames(10)).toEqual(['r1']),
  ],
  [
    'request.deleted with top-level ids',
    'request.deleted',
    { request_id: 3, folder_id: 11 },
    () => expect(requestNames(11)).toEqual([]),
  ],
  [
    'request.deleted without a folder is found',
    'request.deleted',
    { request: { id: 3 } },
    () => expect(requestNames(11)).toEqual([]),
  ],
  [
    'requests.reordered',
    'requests.reordered',
    { reorder: { folder_id: 10, order: [2, 1] } },
    () => expect(requestNames(10)).toEqual(['r2', 'r1']),
  ],
  [
    'requests.reordered with data inside and text ids',
    'requests.reordered',
    { reorder: { data: { folderId: '10', order: ['2', 'x', 1] } } },
    () => expect(requestNames(10)).toEqual(['r2', 'r1']),
  ],
  [
    'requests.reordered flat is ignored',
    'requests.reordered',
    { folder_id: 10, order: [2, 1] },
    () => expect(requestNames(10)).toEqual(['r1', 'r2']),
  ],
  [
    'example.created',
    'example.created',
    { example: { id: 101, request_id: 2, name: 'e2' } },
    () => expect(examples(10, 2)).toEqual(['101:e2']),
  ],
  [
    'example.created with requestId at the top',
    'example.created',
    { requestId: 2, example: { id: 101, name: 'e2' } },
    () => expect(examples(10, 2)).toEqual(['101:e2']),
  ],
  [
    'example.updated in place',
    'example.updated',
    { example: { id: 100, request_id: 1, name: 'renamed' } },
    () => expect(examples(10, 1)).toEqual(['100:renamed']),
  ],
  [
    'example.updated moves to another request and its detail',
    'example.updated',
    { example: { id: 100, request_id: 2, name: 'moved' } },
    () => {
      expect(examples(10, 1)).toEqual([]);
      expect(examples(10, 2)).toEqual(['100:moved']);
      expect(qc.getQueryData<{ name: string }>(exampleQueryKey(2, 100))?.name).toBe('moved');
    },
  ],
  [
    'example.updated without a request uses its holder',
    'example.updated',
    { example: { id: 100, name: 'held' } },
    () => expect(examples(10, 1)).toEqual(['100:held']),
  ],
  [
    'example.deleted',
    'example.deleted',
    { example: { id: 100, request_id: 1 } },
    () => expect(examples(10, 1)).toEqual([]),
  ],
  [
    'example.deleted with top-level ids',
    'example.deleted',
    { example_id: 100, request_id: 1 },
    () => expect(examples(10, 1)).toEqual([]),
  ],
  [
    'example.deleted without a request',
    'example.deleted',
    { example: { id: 100 } },
    () => expect(examples(10, 1)).toEqual([]),
  ],
  [
    'environment.created',
    'environment.created',
    { environment: { id: 6, project_id: 1, name: 'k', value: 'v' } },
    () => expect(vars(1)).toEqual(['5=h', '6=v']),
  ],
  [
    'environment.created replaces by id, found without a project',
    'environment.created',
    { environment: { id: 5, name: 'host', value: 'h2' } },
    () => expect(vars(1)).toEqual(['5=h2']),
  ],
  [
    'environment.created unknown without a project is ignored',
    'environment.created',
    { environment: { id: 6, name: 'k', value: 'v' } },
    () => expect(vars(1)).toEqual(['5=h']),
  ],
  [
    'environment.updated with the value in color',
    'environment.updated',
    { environment: { id: 5, projectId: '1', name: 'host', color: 'c' } },
    () => expect(vars(1)).toEqual(['5=c']),
  ],
  [
    'environment.updated never appends',
    'environment.updated',
    { environment: { id: 6, project_id: 1, name: 'k', value: 'v' } },
    () => expect(vars(1)).toEqual(['5=h']),
  ],
  [
    'environment.deleted',
    'environment.deleted',
    { environment: { id: 5, project_id: 1 } },
    () => expect(vars(1)).toEqual([]),
  ],
  ['environment.deleted as a bare id', 'environment.deleted', { id: 5 }, () => expect(vars(1)).toEqual([])],
];

describe('applyWorkspaceEvent', () => {
  it('names the twenty events', () => {
    expect(workspaceEventNames).toHaveLength(20);
    const covered = new Set(cases.map(([, e]) => e.replace(/^\./, '')));
    expect([...workspaceEventNames].filter((n) => !covered.has(n))).toEqual([]);
  });

  it.each(cases)('%s', (name, event, payload, check) => {
    if (name.includes('no list cached')) qc.removeQueries({ queryKey: workspacesQueryKey() });
    applyWorkspaceEvent(qc, 7, event, payload);
    check();
  });

  it.each([
    ['not JSON', 'request.updated', 'not json'],
    ['a list', 'folder.created', [1, 2]],
    ['no record', 'request.updated', { other: 1 }],
    ['no id', 'example.updated', { example: { name: 'x' } }],
  ])('ignores a payload that cannot be read: %s', (_n, event, payload) => {
    const before = tree();
    applyWorkspaceEvent(qc, 7, event, payload);
    expect(tree()).toBe(before);
  });

  it('changes nothing for a workspace whose tree is not cached', () => {
    applyWorkspaceEvent(qc, 8, 'request.created', { request: { id: 4, folder_id: 12, name: 'r4' } });
    expect(requestNames(12)).toEqual([]);
  });

  it('tells the tabs about request and example changes', () => {
    const requests = vi.fn();
    const examplesSeen = vi.fn();
    const off = [subscribeRequestChanges(requests), subscribeExampleChanges(examplesSeen)];
    applyWorkspaceEvent(qc, 7, 'request.updated', { request: { id: 2, folder_id: 10, name: 'x' } });
    applyWorkspaceEvent(qc, 7, 'request.created', { request: { id: 4, folder_id: 12, name: 'y' } });
    applyWorkspaceEvent(qc, 7, 'example.updated', { example: { id: 100, request_id: 2, name: 'z' } });
    off.forEach((f) => f());
    expect(requests.mock.calls.map(([n]) => [n.event, n.requestId])).toEqual([
      ['request.updated', 2],
      ['request.created', 4],
    ]);
    expect(examplesSeen.mock.calls.map(([n]) => [n.event, n.requestId, n.exampleId])).toEqual([
      ['example.updated', 2, 100],
    ]);
  });

  it('leaves a folder with a pending local reorder alone and cancels it on a new request there', () => {
    const cancelPending = vi.fn();
    setReorderBroadcastGuard({ cancelPending, shouldSkipBroadcast: (f) => Number(f) === 10 });
    applyWorkspaceEvent(qc, 7, 'requests.reordered', { reorder: { folder_id: 10, order: [2, 1] } });
    expect(requestNames(10)).toEqual(['r1', 'r2']);
    applyWorkspaceEvent(qc, 7, 'request.created', { request: { id: 4, folder_id: 10, name: 'r4', order: 5 } });
    expect(cancelPending).toHaveBeenCalledWith(10);
    setReorderBroadcastGuard(null);
    applyWorkspaceEvent(qc, 7, 'requests.reordered', { reorder: { folder_id: 10, order: [2, 1] } });
    expect(requestNames(10)).toEqual(['r2', 'r1', 'r4']);
  });
});

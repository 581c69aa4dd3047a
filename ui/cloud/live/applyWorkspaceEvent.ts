// Applies one change event of a workspace channel to the cached list and tree, with the same
// edits as local saves, then tells the open tabs about request and example changes.
import type { QueryClient } from '@tanstack/react-query';
import type { WorkspaceList, WorkspaceListEntry } from '../api/endpoints';
import { normalizeExample, normalizeProject } from '../api/normalizers';
import {
  addChildFolderToCache,
  addRootFolderToCache,
  applyRequestOrderInCache,
  applyRequestUpdateInCache,
  findProjectOfEnvironment,
  findRequestLocation,
  locateFolder,
  mergeExampleRecord,
  moveExampleInCache,
  moveFolderInCache,
  removeExampleFromCache,
  removeFolderFromCache,
  removeRequestFromCache,
  renameFolderInCache,
  setWorkspacesCache,
  updateCachedWorkspace,
  updateProjectEnvironments,
  upsertExampleInCache,
  upsertRequestInCache,
} from '../query/cacheEdits';
import { exampleQueryKey, workspaceQueryKey } from '../query/queryKeys';
import { idsEqual, toNumericId } from '../../model/ids';
import type { EnvironmentVariable, ExampleRecord, Folder, Workspace } from '../../model/types';
import { isPlainObject as isObject } from '../../base/values';
import { emitExampleChange, emitRequestChange } from './changeBuses';
import { broadcastRecord, readBroadcastRecord, readParentId, unwrapDataDeep } from './payloadReaders';
import { cancelPendingReorder, shouldSkipReorderBroadcast } from './reorderGuard';

type Obj = Record<string, unknown>;
type Wid = number | string;

export const workspaceEventNames = [
  'workspace.created',
  'workspace.updated',
  'workspace.deleted',
  'project.imported',
  'project.created',
  'project.updated',
  'project.deleted',
  'folder.created',
  'folder.updated',
  'folder.deleted',
  'request.created',
  'request.updated',
  'request.deleted',
  'requests.reordered',
  'example.created',
  'example.updated',
  'example.deleted',
  'environment.created',
  'environment.updated',
  'environment.deleted',
] as const;

export type WorkspaceEventName = (typeof workspaceEventNames)[number];

const FOLDER_KEYS = ['folder_id', 'folderId'];
const PROJECT_KEYS = ['project_id', 'projectId'];
const PARENT_KEYS = ['parent_id', 'parentId'];
const REQUEST_KEYS = ['request_id', 'requestId'];

function keyId(workspaceId: Wid): Wid {
  return toNumericId(workspaceId) ?? workspaceId;
}

function textValue(v: unknown): string {
  if (v === undefined || v === null) return '';
  return typeof v === 'string' ? v : String(v);
}

function cachedTree(qc: QueryClient, workspaceId: Wid): Workspace | undefined {
  const tree = qc.getQueryData<Workspace | null>(workspaceQueryKey(keyId(workspaceId)));
  return tree && idsEqual(tree.id, workspaceId) ? tree : undefined;
}

export function normalizeEnvironmentRecord(raw: unknown): EnvironmentVariable {
  const o = isObject(raw) ? raw : {};
  const value = typeof o.value === 'string' ? o.value : typeof o.color === 'string' ? o.color : '';
  return { ...o, id: toNumericId(o.id) ?? 0, name: textValue(o.name), value };
}

function firstList(o: Obj, names: string[]): unknown[] {
  for (const n of names) if (o[n] !== undefined && o[n] !== null) return Array.isArray(o[n]) ? (o[n] as unknown[]) : [];
  return [];
}

type FolderEntry = { id: number; parent: number | null | undefined; project: number | null | undefined; name?: string };

function collectFolderEntries(value: unknown, meta: Obj, out: FolderEntry[]): void {
  if (!isObject(value)) return;
  const id = toNumericId(value.id);
  if (id === undefined) return;
  out.push({
    id,
    parent: readParentId(value, meta, PARENT_KEYS),
    project: readParentId(value, meta, PROJECT_KEYS),
    name: typeof value.name === 'string' ? value.name : undefined,
  });
  // A nested folder sits under the one that lists it, unless it names another parent itself.
  const childMeta: Obj = { parent_id: id, project_id: meta.project_id ?? meta.projectId };
  for (const child of firstList(value, ['children', 'subfolders', 'sub_folders'])) {
    collectFolderEntries(child, childMeta, out);
  }
}

function applyFolderMoveFromEvent(qc: QueryClient, wid: Wid, entry: FolderEntry): boolean {
  if (entry.parent === undefined) return false;
  const place = locateFolder(cachedTree(qc, wid), entry.id);
  if (entry.parent === null) {
    const projectId = entry.project ?? place?.projectId;
    if (projectId === undefined || projectId === null) return false;
    if (place && idsEqual(place.projectId, projectId) && place.parentFolderId === undefined) return false;
    moveFolderInCache(qc, wid, entry.id, { projectId });
  } else {
    if (place && place.parentFolderId !== undefined && idsEqual(place.parentFolderId, entry.parent)) return false;
    moveFolderInCache(qc, wid, entry.id, { parentFolderId: entry.parent });
  }
  if (entry.name !== undefined) renameFolderInCache(qc, wid, entry.id, entry.name);
  return true;
}

function findExampleHolder(tree: Workspace | undefined, exampleId: unknown): number | undefined {
  if (!tree) return undefined;
  const walk = (folders: Folder[]): number | undefined => {
    for (const f of folders) {
      for (const r of f.requests ?? []) {
        if ((r.examples ?? []).some((e) => idsEqual(e.id, exampleId))) return toNumericId(r.id);
      }
      const inner = walk(f.children ?? []);
      if (inner !== undefined) return inner;
    }
    return undefined;
  };
  for (const p of tree.projects) {
    const found = walk(p.folders ?? []);
    if (found !== undefined) return found;
  }
  return undefined;
}

function applyExampleToRequest(qc: QueryClient, wid: Wid, requestId: number, exampleId: number, record: Obj): void {
  upsertExampleInCache(qc, wid, requestId, record);
  const key = exampleQueryKey(requestId, exampleId);
  const cached = qc.getQueryData<ExampleRecord>(key);
  qc.setQueryData(key, cached ? mergeExampleRecord(cached, record) : normalizeExample(record));
}

function workspaceEntry(record: Obj, id: number): WorkspaceListEntry {
  return {
    id,
    slug: textValue(record.slug),
    name: textValue(record.name),
    created_at: typeof record.created_at === 'string' ? record.created_at : new Date().toISOString(),
  };
}

function laidText(old: unknown, v: unknown): unknown {
  if (v === undefined || v === null) return old;
  return typeof v === 'string' ? v : String(v);
}

// How many events were applied, and the last one's name: the end-to-end tests wait on them, since
// an event often changes nothing that shows.
let applied = { count: 0, last: '' };
export const appliedWorkspaceEvents = (): { count: number; last: string } => applied;

export function applyWorkspaceEvent(qc: QueryClient, workspaceId: Wid, eventName: string, rawPayload: unknown): void {
  const event = eventName.startsWith('.') ? eventName.slice(1) : eventName;
  applied = { count: applied.count + 1, last: event };
  const payload = unwrapDataDeep(rawPayload);
  const p: Obj = isObject(payload) ? payload : {};
  const wid = workspaceId;
  switch (event) {
    case 'workspace.created': {
      const record = broadcastRecord(payload, 'workspace');
      const id = toNumericId(record?.id);
      if (!record || id === undefined) return;
      const entry = workspaceEntry(record, id);
      setWorkspacesCache(qc, (old) => {
        if (!old) return { workspaces: [entry], invited_workspaces: [] };
        if ((old.workspaces ?? []).some((w) => idsEqual(w.id, id))) return old;
        return { ...old, workspaces: [...(old.workspaces ?? []), entry] };
      });
      return;
    }
    case 'workspace.updated': {
      const record = broadcastRecord(payload, 'workspace');
      if (!record) return;
      updateCachedWorkspace(qc, wid, (tree) => ({
        ...tree,
        name: laidText(tree.name, record.name) as string,
        slug: laidText(tree.slug, record.slug) as string,
      }));
      setWorkspacesCache(qc, (old) => {
        if (!old) return old;
        return {
          ...old,
          workspaces: (old.workspaces ?? []).map((w) =>
            idsEqual(w.id, wid)
              ? { ...w, name: laidText(w.name, record.name) as string, slug: laidText(w.slug, record.slug) as string }
              : w,
          ),
          invited_workspaces: (old.invited_workspaces ?? []).map((w) =>
            idsEqual(w.id, wid) ? { ...w, name: laidText(w.name, record.name) as string } : w,
          ),
        };
      });
      return;
    }
    case 'workspace.deleted': {
      setWorkspacesCache(qc, (old: WorkspaceList | undefined) =>
        old
          ? {
              ...old,
              workspaces: (old.workspaces ?? []).filter((w) => !idsEqual(w.id, wid)),
              invited_workspaces: (old.invited_workspaces ?? []).filter((w) => !idsEqual(w.id, wid)),
            }
          : old,
      );
      qc.removeQueries({ queryKey: workspaceQueryKey(keyId(wid)) });
      return;
    }
    case 'project.imported':
      void qc.invalidateQueries({ queryKey: workspaceQueryKey(keyId(wid)) });
      return;
    case 'project.created': {
      const record = broadcastRecord(payload, 'project');
      if (!record) return;
      const project = normalizeProject({ ...record, folders: record.folders ?? [] });
      updateCachedWorkspace(qc, wid, (tree) =>
        tree.projects.some((x) => idsEqual(x.id, project.id))
          ? tree
          : { ...tree, projects: [...tree.projects, project] },
      );
      return;
    }
    case 'project.updated': {
      const record = broadcastRecord(payload, 'project');
      const id = toNumericId(record?.id);
      if (!record || id === undefined) return;
      updateCachedWorkspace(qc, wid, (tree) => ({
        ...tree,
        projects: tree.projects.map((x) =>
          idsEqual(x.id, id) ? normalizeProject({ ...x, ...record, folders: x.folders }) : x,
        ),
      }));
      return;
    }
    case 'project.deleted': {
      const id = toNumericId(broadcastRecord(payload, 'project')?.id) ?? toNumericId(p.id);
      if (id === undefined) return;
      updateCachedWorkspace(qc, wid, (tree) => ({
        ...tree,
        projects: tree.projects.filter((x) => !idsEqual(x.id, id)),
      }));
      return;
    }
    case 'folder.created': {
      const read = readBroadcastRecord(payload, 'folder');
      if (!read || toNumericId(read.record.id) === undefined) return;
      const parent = readParentId(read.record, read.meta, PARENT_KEYS);
      const project = readParentId(read.record, read.meta, PROJECT_KEYS);
      if (typeof parent === 'number') addChildFolderToCache(qc, wid, parent, read.record);
      else if (typeof project === 'number') addRootFolderToCache(qc, wid, project, read.record);
      return;
    }
    case 'folder.updated': {
      const read = readBroadcastRecord(payload, 'folder');
      if (!read) return;
      const entries: FolderEntry[] = [];
      collectFolderEntries(read.record, read.meta, entries);
      if (entries.length === 0) return;
      let moved = false;
      for (const entry of entries) if (applyFolderMoveFromEvent(qc, wid, entry)) moved = true;
      if (!moved && entries[0].name !== undefined) renameFolderInCache(qc, wid, entries[0].id, entries[0].name);
      return;
    }
    case 'folder.deleted': {
      const id = toNumericId(broadcastRecord(payload, 'folder')?.id) ?? toNumericId(p.id);
      if (id !== undefined) removeFolderFromCache(qc, wid, id);
      return;
    }
    case 'request.created': {
      const read = readBroadcastRecord(payload, 'request');
      if (!read) return;
      const folder = readParentId(read.record, read.meta, FOLDER_KEYS);
      if (typeof folder !== 'number') return;
      cancelPendingReorder(folder);
      upsertRequestInCache(qc, wid, folder, read.record);
      const id = toNumericId(read.record.id);
      if (id !== undefined) emitRequestChange({ workspaceId: wid, requestId: id, event: 'request.created' });
      return;
    }
    case 'request.updated': {
      const read = readBroadcastRecord(payload, 'request');
      const id = toNumericId(read?.record.id);
      if (!read || id === undefined) return;
      const folder = readParentId(read.record, read.meta, FOLDER_KEYS);
      const target = typeof folder === 'number' ? folder : (read.record.folder_id ?? read.record.folderId);
      applyRequestUpdateInCache(qc, wid, id, read.record, target);
      emitRequestChange({ workspaceId: wid, requestId: id, event: 'request.updated' });
      return;
    }
    case 'request.deleted': {
      const record = broadcastRecord(payload, 'request');
      const id = toNumericId(record?.id) ?? toNumericId(p.request_id) ?? toNumericId(p.requestId);
      if (id === undefined) return;
      const folder = toNumericId(p.folder_id) ?? toNumericId(p.folderId) ?? toNumericId(record?.folder_id);
      if (folder !== undefined) {
        removeRequestFromCache(qc, wid, folder, id);
      } else {
        const at = findRequestLocation(cachedTree(qc, wid), id);
        if (at) removeRequestFromCache(qc, wid, at.folder.id, id);
      }
      return;
    }
    case 'requests.reordered': {
      let reorder: unknown = broadcastRecord(payload, 'reorder') ?? p.reorder;
      if (isObject(reorder) && isObject(reorder.data)) reorder = reorder.data;
      if (!isObject(reorder)) return;
      const folder = toNumericId(reorder.folder_id) ?? toNumericId(reorder.folderId);
      const order = (Array.isArray(reorder.order) ? reorder.order : [])
        .map((x) => toNumericId(x))
        .filter((x): x is number => x !== undefined);
      if (folder === undefined || order.length === 0 || shouldSkipReorderBroadcast(folder)) return;
      applyRequestOrderInCache(qc, wid, folder, order);
      return;
    }
    case 'example.created': {
      const read = readBroadcastRecord(payload, 'example');
      if (!read) return;
      const request = readParentId(read.record, read.meta, REQUEST_KEYS);
      if (typeof request !== 'number') return;
      upsertExampleInCache(qc, wid, request, read.record);
      const id = toNumericId(read.record.id);
      if (id !== undefined) {
        emitExampleChange({ workspaceId: wid, requestId: request, exampleId: id, event: 'example.created' });
      }
      return;
    }
    case 'example.updated': {
      const read = readBroadcastRecord(payload, 'example');
      const id = toNumericId(read?.record.id);
      if (!read || id === undefined) return;
      const requestParent = readParentId(read.record, read.meta, REQUEST_KEYS);
      const target = typeof requestParent === 'number' ? requestParent : undefined;
      const holder = findExampleHolder(cachedTree(qc, wid), id);
      if (holder !== undefined && target !== undefined && !idsEqual(holder, target)) {
        moveExampleInCache(qc, wid, id, holder, target);
        applyExampleToRequest(qc, wid, target, id, read.record);
      } else if (target !== undefined) {
        applyExampleToRequest(qc, wid, target, id, read.record);
      } else if (holder !== undefined) {
        applyExampleToRequest(qc, wid, holder, id, read.record);
      }
      const notified = target ?? holder;
      if (notified !== undefined) {
        emitExampleChange({ workspaceId: wid, requestId: notified, exampleId: id, event: 'example.updated' });
      }
      return;
    }
    case 'example.deleted': {
      const read = readBroadcastRecord(payload, 'example');
      const id = toNumericId(read?.record.id) ?? toNumericId(p.example_id) ?? toNumericId(p.exampleId);
      if (id === undefined) return;
      const fromRecord = readParentId(read?.record ?? {}, read?.meta ?? {}, REQUEST_KEYS);
      const request =
        (typeof fromRecord === 'number' ? fromRecord : undefined) ??
        toNumericId(p.request_id) ??
        toNumericId(p.requestId);
      const holder = request ?? findExampleHolder(cachedTree(qc, wid), id);
      if (holder !== undefined) removeExampleFromCache(qc, wid, holder, id);
      return;
    }
    case 'environment.created':
    case 'environment.updated': {
      const read = readBroadcastRecord(payload, 'environment');
      if (!read) return;
      const variable = normalizeEnvironmentRecord(read.record);
      if (!variable.id) return;
      const tree = cachedTree(qc, wid);
      const given = readParentId(read.record, read.meta, PROJECT_KEYS);
      const project = typeof given === 'number' ? given : findProjectOfEnvironment(tree?.projects ?? [], variable.id);
      if (project === undefined) return;
      updateProjectEnvironments(qc, wid, project, (list) => {
        const index = list.findIndex((v) => idsEqual(v.id, variable.id));
        if (event === 'environment.updated') {
          return index < 0 ? list : list.map((v, i) => (i === index ? { ...v, ...variable } : v));
        }
        if (index < 0) return [...list, variable];
        return list.map((v, i) => (i === index ? variable : v));
      });
      return;
    }
    case 'environment.deleted': {
      const read = readBroadcastRecord(payload, 'environment');
      const id = toNumericId(read?.record.id) ?? toNumericId(p.id);
      if (id === undefined) return;
      const given = read ? readParentId(read.record, read.meta, PROJECT_KEYS) : undefined;
      const project =
        typeof given === 'number' ? given : findProjectOfEnvironment(cachedTree(qc, wid)?.projects ?? [], id);
      if (project === undefined) return;
      updateProjectEnvironments(qc, wid, project, (list) => list.filter((v) => !idsEqual(v.id, id)));
      return;
    }
    default:
      return;
  }
}

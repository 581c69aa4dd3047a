// Edits of the cached workspace tree. Local mutations and live sync both go through these, and
// every edit re-normalises the tree, so a save, its broadcast and a reload converge.
import type { QueryClient } from '@tanstack/react-query';
import { keepCommentedJson } from '../../model/relaxedJson';
import { statusTextFor } from '../../model/httpStatus';
import { exampleStatusCode, responseFromStored, responseToStored } from '../../model/storedResponse';
import type { ExampleRecord, Folder, Project, RequestRecord, Workspace } from '../../model/types';
import { hasUsableAuth } from '../../model/tree/hasUsableAuth';
import type { WorkspaceList } from '../api/endpoints';
import { findFolder, folderLocation } from '../../model/tree/findInTree';
import { idsEqual, toNumericId } from '../../model/ids';
import { isPlainObject as isObject } from '../../base/values';
import {
  normalizeExample,
  normalizeFolder,
  normalizeRequestRecord,
  normalizeWorkspace,
  sortByOrder,
} from '../api/normalizers';
import { type Id, workspaceQueryKey, workspacesQueryKey } from './queryKeys';

type Obj = Record<string, unknown>;

export function hasContent(value: unknown): boolean {
  if (value === undefined || value === null) return false;
  if (typeof value === 'string') return value.trim() !== '';
  if (Array.isArray(value)) return value.length > 0;
  if (typeof value === 'object') return Object.keys(value).length > 0;
  return true;
}

function exampleHasContent(e: Obj): boolean {
  return ['body', 'response', 'response_info', 'params', 'headers'].some((k) => hasContent(e[k]));
}

export function authTypeIsNone(authType: unknown): boolean {
  if (authType === null) return true;
  if (typeof authType !== 'string') return false;
  return ['', 'none', 'no_auth', 'noauth', 'null'].includes(authType.trim().toLowerCase());
}

// ---- tree walking --------------------------------------------------------------------------

function mapFolderList(folders: Folder[], fn: (f: Folder) => Folder): Folder[] {
  return folders.map((f) => fn({ ...f, children: mapFolderList(f.children ?? [], fn) }));
}

function mapAllFolders(tree: Workspace, fn: (f: Folder) => Folder): Workspace {
  return { ...tree, projects: tree.projects.map((p) => ({ ...p, folders: mapFolderList(p.folders ?? [], fn) })) };
}

function mapAllRequests(tree: Workspace, fn: (r: RequestRecord) => RequestRecord): Workspace {
  return mapAllFolders(tree, (f) => ({ ...f, requests: (f.requests ?? []).map(fn) }));
}

function* walkFolders(folders: Folder[], path: Folder[] = []): Generator<{ folder: Folder; path: Folder[] }> {
  for (const f of folders) {
    yield { folder: f, path };
    yield* walkFolders(f.children ?? [], [...path, f]);
  }
}

function withoutFolder(folders: Folder[], folderId: unknown): Folder[] {
  return folders
    .filter((f) => !idsEqual(f.id, folderId))
    .map((f) => ({ ...f, children: withoutFolder(f.children ?? [], folderId) }));
}

/** Whether a folder's subtree (itself included) holds the id. */
function subtreeHolds(folder: Folder, id: unknown): boolean {
  for (const { folder: f } of walkFolders([folder])) if (idsEqual(f.id, id)) return true;
  return false;
}

/**
 * Lays a normalised incoming record over the cached one. A member the normaliser fills in by
 * default (children, requests, examples, order, url, name) comes from the record only where the
 * record brings it under one of its spellings; otherwise the cached member stays.
 */
function overlay(cached: Obj, normalized: Obj, raw: Obj, spellings: Record<string, string[]>): Obj {
  const out: Obj = { ...cached, ...raw };
  for (const [key, value] of Object.entries(normalized)) {
    const brought = key in spellings ? spellings[key].some((k) => raw[k] !== undefined && raw[k] !== null) : key in raw;
    out[key] = brought || !(key in cached) ? value : cached[key];
  }
  return out;
}

const FOLDER_SPELLINGS = {
  children: ['children', 'subfolders', 'sub_folders'],
  requests: ['requests', 'folder_requests', 'items'],
};
const REQUEST_SPELLINGS = { folder_id: ['folder_id', 'folderId'], examples: ['examples'] };

/** Inserts a folder into a list: laid over an entry with its id, else appended. */
function insertFolder(list: Folder[], record: unknown): Folder[] {
  const raw = isObject(record) ? record : {};
  const incoming = normalizeFolder(raw);
  const index = list.findIndex((f) => idsEqual(f.id, incoming.id));
  if (index < 0) return [...list, incoming];
  const next = [...list];
  next[index] = normalizeFolder(overlay(list[index], incoming, raw, FOLDER_SPELLINGS));
  return next;
}

function insertRequest(folder: Folder, record: unknown): Folder {
  const raw = isObject(record) ? record : {};
  const incoming = normalizeRequestRecord(raw);
  const requests = folder.requests ?? [];
  const index = requests.findIndex((r) => idsEqual(r.id, incoming.id));
  const next = [...requests];
  if (index < 0) next.push(incoming);
  else next[index] = normalizeRequestRecord(overlay(requests[index], incoming, raw, REQUEST_SPELLINGS));
  return { ...folder, requests: sortByOrder(next) };
}

// ---- the one way into the cached tree ------------------------------------------------------

export function updateCachedWorkspace(
  queryClient: QueryClient,
  workspaceId: Id,
  updater: (tree: Workspace) => Workspace,
): void {
  queryClient.setQueryData<Workspace | null>(workspaceQueryKey(workspaceId), (old) => {
    if (!old || !idsEqual(old.id, workspaceId)) return old;
    return normalizeWorkspace(updater(old));
  });
}

export function setWorkspacesCache(
  queryClient: QueryClient,
  updater: (old: WorkspaceList | undefined) => WorkspaceList | undefined,
): void {
  queryClient.setQueryData<WorkspaceList>(workspacesQueryKey(), updater);
}

function cachedTree(queryClient: QueryClient, workspaceId: Id): Workspace | undefined {
  const tree = queryClient.getQueryData<Workspace | null>(workspaceQueryKey(workspaceId));
  return tree && idsEqual(tree.id, workspaceId) ? tree : undefined;
}

// ---- inserts and removals ------------------------------------------------------------------

export function upsertRequestInCache(qc: QueryClient, workspaceId: Id, folderId: unknown, record: unknown): void {
  updateCachedWorkspace(qc, workspaceId, (tree) =>
    mapAllFolders(tree, (f) => (idsEqual(f.id, folderId) ? insertRequest(f, record) : f)),
  );
}

export function addRootFolderToCache(qc: QueryClient, workspaceId: Id, projectId: unknown, record: unknown): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => ({
    ...tree,
    projects: tree.projects.map((p) =>
      idsEqual(p.id, projectId) ? { ...p, folders: insertFolder(p.folders ?? [], record) } : p,
    ),
  }));
}

export function addChildFolderToCache(
  qc: QueryClient,
  workspaceId: Id,
  parentFolderId: unknown,
  record: unknown,
): void {
  updateCachedWorkspace(qc, workspaceId, (tree) =>
    mapAllFolders(tree, (f) =>
      idsEqual(f.id, parentFolderId) ? { ...f, children: insertFolder(f.children ?? [], record) } : f,
    ),
  );
}

export function removeExampleFromCache(qc: QueryClient, workspaceId: Id, requestId: unknown, exampleId: unknown): void {
  updateCachedWorkspace(qc, workspaceId, (tree) =>
    mapAllRequests(tree, (r) =>
      idsEqual(r.id, requestId) ? { ...r, examples: (r.examples ?? []).filter((e) => !idsEqual(e.id, exampleId)) } : r,
    ),
  );
}

export function removeRequestFromCache(qc: QueryClient, workspaceId: Id, folderId: unknown, requestId: unknown): void {
  updateCachedWorkspace(qc, workspaceId, (tree) =>
    mapAllFolders(tree, (f) =>
      idsEqual(f.id, folderId) ? { ...f, requests: (f.requests ?? []).filter((r) => !idsEqual(r.id, requestId)) } : f,
    ),
  );
}

export function removeFolderFromCache(qc: QueryClient, workspaceId: Id, folderId: unknown): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => ({
    ...tree,
    projects: tree.projects.map((p) => ({ ...p, folders: withoutFolder(p.folders ?? [], folderId) })),
  }));
}

export function upsertExampleInCache(qc: QueryClient, workspaceId: Id, requestId: unknown, record: unknown): void {
  const incoming = normalizeExample(record);
  updateCachedWorkspace(qc, workspaceId, (tree) =>
    mapAllRequests(tree, (r) => {
      if (!idsEqual(r.id, requestId)) return r;
      const examples = r.examples ?? [];
      const index = examples.findIndex((e) => idsEqual(e.id, incoming.id));
      if (index < 0) return { ...r, examples: [...examples, incoming] };
      const next = [...examples];
      next[index] = mergeExampleRecord(examples[index], incoming);
      return { ...r, examples: next };
    }),
  );
}

// ---- example merges ------------------------------------------------------------------------

export function withExampleStatus(example: ExampleRecord): ExampleRecord {
  const code = exampleStatusCode(example);
  return code === undefined ? example : { ...example, status: String(code) };
}

/** Merges a newer copy of an example into the cached one without losing a stored response. */
export function mergeExampleRecord(cached: ExampleRecord, record: unknown): ExampleRecord {
  const incoming = normalizeExample(record);
  // 1. The stored response pair.
  let pair = { response: cached.response, response_info: cached.response_info };
  if (hasContent(incoming.response) || hasContent(incoming.response_info)) {
    pair = {
      response: hasContent(incoming.response) ? incoming.response : cached.response,
      response_info: hasContent(incoming.response_info) ? incoming.response_info : cached.response_info,
    };
  } else {
    const status = Number(incoming.status);
    const stored = responseFromStored(cached.response, cached.response_info);
    if (stored && Number.isFinite(status) && status > 0 && status !== stored.status) {
      const rewritten = responseToStored({
        ...stored,
        status,
        statusText: statusTextFor(status) || stored.statusText,
        ok: status >= 200 && status <= 299,
      });
      pair = { response: rewritten.response, response_info: rewritten.response_info };
    }
  }
  // 2. The head.
  const chosen = responseFromStored(pair.response, pair.response_info);
  const head: Obj = { url: incoming.url ?? '' };
  if (incoming.name !== undefined) head.name = incoming.name;
  if (incoming.method !== undefined) head.method = incoming.method;
  if (chosen && chosen.status > 0) head.status = String(chosen.status);
  else if (hasContent(incoming.status)) head.status = incoming.status;
  else head.status = cached.status;
  if (head.status === undefined) delete head.status;

  const inHas = exampleHasContent(incoming);
  const cachedHas = exampleHasContent(cached);
  let merged: Obj;
  if (inHas && cachedHas) {
    merged = {
      ...cached,
      ...incoming,
      ...head,
      body: hasContent(incoming.body) ? keepCommentedJson(cached.body, incoming.body) : cached.body,
      response: hasContent(incoming.response) ? incoming.response : pair.response,
      response_info: hasContent(incoming.response_info) ? incoming.response_info : pair.response_info,
      params: hasContent(incoming.params) ? incoming.params : cached.params,
      headers: hasContent(incoming.headers) ? incoming.headers : cached.headers,
      body_type: hasContent(incoming.body_type) ? incoming.body_type : cached.body_type,
    };
  } else if (inHas) {
    merged = { ...incoming, ...pair };
  } else if (cachedHas) {
    merged = {
      ...cached,
      ...head,
      body: cached.body,
      params: cached.params,
      headers: cached.headers,
      body_type: hasContent(cached.body_type) ? cached.body_type : incoming.body_type,
      ...pair,
    };
  } else {
    merged = { ...cached, ...head };
  }
  return withExampleStatus(merged as ExampleRecord);
}

/** The example a tab shows: the loaded detail merged with the tree's copy. */
export function resolveActiveExample(
  _exampleId: unknown,
  treeExample: ExampleRecord | undefined | null,
  detail: ExampleRecord | undefined | null,
): ExampleRecord | undefined {
  if (treeExample && detail) return mergeExampleRecord(detail, treeExample);
  if (treeExample) return withExampleStatus(treeExample);
  if (detail) return withExampleStatus(detail);
  return undefined;
}

// ---- moves and orders ----------------------------------------------------------------------

export type FolderTarget = { projectId: unknown } | { parentFolderId: unknown };

export function moveFolderInCache(qc: QueryClient, workspaceId: Id, folderId: unknown, target: FolderTarget): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => {
    const moving = findFolder(tree, folderId);
    if (!moving) return tree;
    // A target the tree does not hold, or one inside the moving folder, would lose the folder.
    if ('projectId' in target) {
      if (!tree.projects.some((p) => idsEqual(p.id, target.projectId))) return tree;
    } else if (!findFolder(tree, target.parentFolderId) || subtreeHolds(moving, target.parentFolderId)) {
      return tree;
    }
    const taken: Workspace = {
      ...tree,
      projects: tree.projects.map((p) => ({ ...p, folders: withoutFolder(p.folders ?? [], folderId) })),
    };
    if ('projectId' in target) {
      return {
        ...taken,
        projects: taken.projects.map((p) =>
          idsEqual(p.id, target.projectId) ? { ...p, folders: insertFolder(p.folders ?? [], moving) } : p,
        ),
      };
    }
    return mapAllFolders(taken, (f) =>
      idsEqual(f.id, target.parentFolderId) ? { ...f, children: insertFolder(f.children ?? [], moving) } : f,
    );
  });
}

export type RequestLocation = { projectIndex: number; path: Folder[]; folder: Folder; request: RequestRecord };

export function findRequestLocation(
  tree: Workspace | null | undefined,
  requestId: unknown,
): RequestLocation | undefined {
  if (!tree) return undefined;
  for (let i = 0; i < tree.projects.length; i++) {
    for (const { folder, path } of walkFolders(tree.projects[i].folders ?? [])) {
      const request = (folder.requests ?? []).find((r) => idsEqual(r.id, requestId));
      if (request) return { projectIndex: i, path, folder, request };
    }
  }
  return undefined;
}

function moveRequestInTree(tree: Workspace, requestId: unknown, targetFolderId: unknown): Workspace {
  const at = findRequestLocation(tree, requestId);
  if (!at || !findFolder(tree, targetFolderId)) return tree;
  const moved = { ...at.request, folder_id: toNumericId(targetFolderId) ?? at.request.folder_id };
  return mapAllFolders(tree, (f) => {
    const next = idsEqual(f.id, at.folder.id)
      ? { ...f, requests: (f.requests ?? []).filter((r) => !idsEqual(r.id, requestId)) }
      : f;
    return idsEqual(next.id, targetFolderId) ? insertRequest(next, moved) : next;
  });
}

export function moveRequestInCache(
  qc: QueryClient,
  workspaceId: Id,
  requestId: unknown,
  targetFolderId: unknown,
): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => moveRequestInTree(tree, requestId, targetFolderId));
}

function idNumber(id: unknown): number {
  return Number(id);
}

/** Applies a new request order to a folder; gives the previous order, for a rollback. */
export function applyRequestOrderInCache(
  qc: QueryClient,
  workspaceId: Id,
  folderId: unknown,
  orderedIds: unknown[],
): number[] | undefined {
  const tree = cachedTree(qc, workspaceId);
  const folder = tree && findFolder(tree, folderId);
  if (!folder) return undefined;
  const previous = sortByOrder(folder.requests ?? []).map((r) => idNumber(r.id));
  updateCachedWorkspace(qc, workspaceId, (t) =>
    mapAllFolders(t, (f) => {
      if (!idsEqual(f.id, folderId)) return f;
      const sorted = sortByOrder(f.requests ?? []);
      const taken = new Set<RequestRecord>();
      const next: RequestRecord[] = [];
      for (const id of orderedIds) {
        const r = sorted.find((x) => idsEqual(x.id, id) && !taken.has(x));
        if (r) {
          taken.add(r);
          next.push(r);
        }
      }
      for (const r of sorted) if (!taken.has(r)) next.push(r);
      return { ...f, requests: next.map((r, i) => ({ ...r, order: i })) };
    }),
  );
  return previous;
}

/** The new id order of a folder when one request is dragged onto another. */
export function reorderRequestIds(requests: RequestRecord[], movedId: unknown, targetId: unknown): number[] {
  const ids = sortByOrder(requests).map((r) => idNumber(r.id));
  const from = ids.findIndex((id) => idsEqual(id, movedId));
  const to = ids.findIndex((id) => idsEqual(id, targetId));
  if (from < 0 || to < 0 || from === to) return ids;
  const next = [...ids];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

export function moveExampleInCache(
  qc: QueryClient,
  workspaceId: Id,
  exampleId: unknown,
  fromRequestId: unknown,
  toRequestId: unknown,
): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => {
    let found: ExampleRecord | undefined;
    const taken = mapAllRequests(tree, (r) => {
      if (!idsEqual(r.id, fromRequestId)) return r;
      const ex = (r.examples ?? []).find((e) => idsEqual(e.id, exampleId));
      if (!ex) return r;
      found = ex;
      return { ...r, examples: (r.examples ?? []).filter((e) => !idsEqual(e.id, exampleId)) };
    });
    if (!found) return tree;
    const moved = { ...found, request_id: toNumericId(toRequestId) ?? found.request_id };
    return mapAllRequests(taken, (r) =>
      idsEqual(r.id, toRequestId) ? { ...r, examples: [...(r.examples ?? []), moved] } : r,
    );
  });
}

// ---- request merges ------------------------------------------------------------------------

/** Lays a newer copy of a request over the cached one, keeping what the copy does not bring. */
export function mergeCachedRequest(cached: RequestRecord, record: Obj): RequestRecord {
  const merged: Obj = { ...cached, ...record };
  const incomingExamples = Array.isArray(record.examples) ? record.examples : [];
  merged.examples = incomingExamples.length > 0 ? incomingExamples : (cached.examples ?? []);
  merged.body = record.body !== undefined ? keepCommentedJson(cached.body, record.body) : cached.body;
  if (authTypeIsNone(record.auth_type)) {
    merged.auth_type = null;
    merged.auth = null;
    merged.auth_send = null;
  } else if (!hasUsableAuth(record) && hasUsableAuth(cached)) {
    merged.auth_type = cached.auth_type;
    merged.auth = cached.auth;
    merged.auth_send = cached.auth_send;
  }
  merged.headers = record.headers !== undefined ? record.headers : cached.headers;
  merged.params = record.params !== undefined ? record.params : cached.params;
  return normalizeRequestRecord(merged);
}

export function applyRequestUpdateInCache(
  qc: QueryClient,
  workspaceId: Id,
  requestId: unknown,
  record: Obj,
  targetFolderId?: unknown,
): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => {
    const target = toNumericId(targetFolderId) ?? toNumericId(record.folder_id) ?? toNumericId(record.folderId);
    let next = tree;
    if (target !== undefined) {
      // A move to a folder this tree does not hold leaves the tree as it is, fields included:
      // the request would otherwise claim a folder it does not sit in.
      if (!findFolder(tree, target)) return tree;
      const at = findRequestLocation(tree, requestId);
      if (at && !idsEqual(at.folder.id, target)) next = moveRequestInTree(tree, requestId, target);
    }
    return mapAllRequests(next, (r) => (idsEqual(r.id, requestId) ? mergeCachedRequest(r, record) : r));
  });
}

/** Keeps the user's commented JSON and credential when the server echoes them in another form. */
export function reconcileSavedRequest(sent: Obj, record: Obj): Obj {
  const out: Obj = { ...record };
  if (typeof sent.body === 'string' && sent.body.trim() !== '') {
    out.body =
      record.body === undefined || record.body === null ? sent.body : keepCommentedJson(sent.body, record.body);
  }
  if (hasUsableAuth(sent) && !hasUsableAuth(record)) {
    out.auth_type = sent.auth_type;
    out.auth = sent.auth;
    out.auth_send = sent.auth_send !== undefined ? sent.auth_send : record.auth_send;
  }
  return out;
}

// ---- environments and lookups --------------------------------------------------------------

export function updateProjectEnvironments(
  qc: QueryClient,
  workspaceId: Id,
  projectId: unknown,
  fn: (old: Project['environments']) => Project['environments'],
): void {
  updateCachedWorkspace(qc, workspaceId, (tree) => ({
    ...tree,
    projects: tree.projects.map((p) =>
      idsEqual(p.id, projectId) ? { ...p, environments: fn(p.environments ?? []) } : p,
    ),
  }));
}

export type FolderPlace = { projectId: number; parentFolderId?: number };

export function locateFolder(tree: Workspace | null | undefined, folderId: unknown): FolderPlace | undefined {
  const at = folderLocation(tree, folderId);
  if (!at) return undefined;
  const projectId = idNumber(at.project.id);
  const parent = at.path.length > 1 ? at.path[at.path.length - 2] : undefined;
  return parent ? { projectId, parentFolderId: idNumber(parent.id) } : { projectId };
}

export function renameFolderInCache(qc: QueryClient, workspaceId: Id, folderId: unknown, name: string): void {
  updateCachedWorkspace(qc, workspaceId, (tree) =>
    mapAllFolders(tree, (f) => (idsEqual(f.id, folderId) ? { ...f, name } : f)),
  );
}

export function findProjectOfEnvironment(projects: Project[], environmentId: unknown): number | undefined {
  const p = projects.find((x) => (x.environments ?? []).some((v) => idsEqual(v.id, environmentId)));
  return p ? toNumericId(p.id) : undefined;
}

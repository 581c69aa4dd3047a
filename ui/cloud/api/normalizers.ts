// Server records as the interface relies on them. Every normaliser keeps the members it does not
// know and never fails: wrong types fall back to the documented defaults.

import type {
  EnvironmentVariable,
  ExampleRecord,
  Folder,
  RecordId,
  Project,
  RequestRecord,
  Workspace,
} from '../../model/types';
import { isPlainObject as isObject } from '../../base/values';

// Ids: one rule for the whole interface (see ids.ts); the normalisers' callers read it from here.
export { toNumericId } from '../../model/ids';

type Obj = Record<string, unknown>;

function present(v: unknown): boolean {
  return v !== undefined && v !== null;
}

/** The id rule: numeric text becomes its number unless that is 0 or NaN. */
export function normalizeId(id: unknown): unknown {
  const n = Number(id);
  if (typeof id === 'boolean' || id === null || id === undefined || (typeof id === 'string' && id.trim() === ''))
    return id;
  return !Number.isNaN(n) && n !== 0 ? n : id;
}

function firstPresent(o: Obj, names: string[]): unknown {
  for (const n of names) if (present(o[n])) return o[n];
  return undefined;
}

function listOf(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}

function textOr(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

function nameText(v: unknown): string {
  if (!present(v)) return '';
  return typeof v === 'string' ? v : String(v);
}

export function unescapeUrlBraces(url: unknown): string {
  if (!present(url)) return '';
  return String(url).replace(/\\([{}])/g, '$1');
}

function orderKey(r: unknown): number {
  const o = isObject(r) ? r.order : undefined;
  const n = typeof o === 'number' ? o : Number(o ?? 0);
  return Number.isNaN(n) ? 0 : n;
}

function idKey(r: unknown): number {
  const n = Number(isObject(r) ? r.id : NaN);
  return Number.isNaN(n) ? 0 : n;
}

export function sortByOrder<T>(requests: T[]): T[] {
  return requests
    .map((r, i) => ({ r, i }))
    .sort((a, b) => orderKey(a.r) - orderKey(b.r) || idKey(a.r) - idKey(b.r) || a.i - b.i)
    .map((x) => x.r);
}

export function normalizeEnvironmentVariable(v: unknown): EnvironmentVariable {
  const o = isObject(v) ? v : {};
  return { ...o, id: normalizeId(o.id) as RecordId, name: textOr(o.name), value: textOr(o.value) };
}

export function normalizeExample(raw: unknown): ExampleRecord {
  const o = isObject(raw) ? raw : {};
  const out: Obj = { ...o, id: normalizeId(o.id), url: unescapeUrlBraces(o.url) };
  if (!present(o.status) || o.status === '') delete out.status;
  return out as ExampleRecord;
}

function folderIdOf(v: unknown): number | undefined {
  const n = Number(v);
  return Number.isNaN(n) || n === 0 ? undefined : n;
}

export function normalizeRequestRecord(raw: unknown): RequestRecord {
  const o = isObject(raw) ? raw : {};
  const out: Obj = { ...o, id: normalizeId(o.id) };
  if (present(o.folder_id)) {
    const f = folderIdOf(o.folder_id);
    if (f === undefined) delete out.folder_id;
    else out.folder_id = f;
  } else if (present(o.folderId)) {
    const f = folderIdOf(o.folderId);
    if (f === undefined) delete out.folder_id;
    else out.folder_id = f;
  }
  const order = o.order;
  if (typeof order === 'number' && !Number.isNaN(order)) out.order = order;
  else if (present(order) && order !== '') {
    const n = Number(order);
    out.order = Number.isNaN(n) ? 0 : n;
  } else if (order === '') out.order = '';
  else out.order = 0;
  out.url = unescapeUrlBraces(o.url);
  out.examples = listOf(o.examples).map(normalizeExample);
  return out as RequestRecord;
}

export function normalizeFolder(raw: unknown): Folder {
  const o = isObject(raw) ? raw : {};
  return {
    ...o,
    id: normalizeId(o.id) as RecordId,
    name: nameText(o.name),
    children: listOf(firstPresent(o, ['children', 'subfolders', 'sub_folders'])).map(normalizeFolder),
    requests: sortByOrder(
      listOf(firstPresent(o, ['requests', 'folder_requests', 'items'])).map(normalizeRequestRecord),
    ),
  };
}

export function normalizeProject(raw: unknown): Project {
  const o = isObject(raw) ? raw : {};
  return {
    ...o,
    id: normalizeId(o.id) as RecordId,
    name: nameText(o.name),
    color: present(o.color) ? o.color : '',
    environments: listOf(firstPresent(o, ['environments', 'environment'])).map(normalizeEnvironmentVariable),
    folders: listOf(firstPresent(o, ['folders', 'folder', 'collections'])).map(normalizeFolder),
  };
}

export function normalizeWorkspace(raw: unknown): Workspace {
  const o = isObject(raw) ? raw : {};
  return {
    ...o,
    id: normalizeId(o.id) as RecordId,
    slug: textOr(o.slug),
    name: textOr(o.name),
    environments: listOf(o.environments).map(normalizeEnvironmentVariable),
    projects: listOf(firstPresent(o, ['projects', 'collections'])).map(normalizeProject),
  };
}

/** Finds the tree inside a workspace answer. */
export function unwrapWorkspacePayload(value: unknown): unknown {
  let current = value;
  for (;;) {
    if (!isObject(current)) return current;
    if ('projects' in current || 'collections' in current) return current;
    if (isObject(current.data)) current = current.data;
    else if (isObject(current.workspace)) current = current.workspace;
    else return current;
  }
}

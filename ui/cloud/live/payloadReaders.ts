// Tolerant readers of live-sync payloads: outer data wrappers (objects or JSON text) are peeled,
// the record is found under its kind or a generic member, and parent ids may sit anywhere.
import { toNumericId } from '../../model/ids';
import { isPlainObject as isObject } from '../../base/values';
import { unwrapRecordPayload } from '../query/records';

type Obj = Record<string, unknown>;

export const parentIdKeys = [
  'folder_id',
  'folderId',
  'project_id',
  'projectId',
  'parent_id',
  'parentId',
  'request_id',
  'requestId',
] as const;

export function unwrapDataDeep(value: unknown): unknown {
  let current = value;
  for (;;) {
    if (typeof current === 'string') {
      try {
        current = JSON.parse(current);
      } catch {
        return current;
      }
      continue;
    }
    if (!isObject(current)) return current;
    if (typeof current.data === 'string') {
      try {
        current = JSON.parse(current.data);
      } catch {
        return current;
      }
      continue;
    }
    if (isObject(current.data)) {
      current = current.data;
      continue;
    }
    return current;
  }
}

const absent = (v: unknown) => v === undefined || v === null;

export function collectParentIds(value: unknown, meta: Obj): void {
  if (!isObject(value)) return;
  for (const key of parentIdKeys) {
    if (!absent(value[key]) && absent(meta[key])) meta[key] = value[key];
  }
  if (isObject(value.original)) {
    if (isObject(value.original.data)) collectParentIds(value.original.data, meta);
    collectParentIds(value.original, meta);
  }
}

const ORIGINAL_FIELDS = [
  'headers',
  'params',
  'body',
  'auth',
  'auth_type',
  'auth_send',
  'body_type',
  'method',
  'url',
  'name',
];

export function mergeOriginalFields(record: Obj, wrapper: unknown): Obj {
  const out: Obj = { ...record };
  if (!isObject(wrapper)) return out;
  for (const key of ORIGINAL_FIELDS) {
    if (!(key in wrapper) || wrapper[key] === undefined) continue;
    if (!absent(out[key])) continue;
    const v = wrapper[key];
    if (key === 'headers' && isObject(v) && Object.keys(v).length === 0) continue;
    out[key] = v;
  }
  return out;
}

export type BroadcastRecord = { record: Obj; meta: Obj };

export function readBroadcastRecord(payload: unknown, kind: string): BroadcastRecord | null {
  const result = unwrapDataDeep(payload);
  if (!isObject(result)) return null;
  const meta: Obj = {};
  collectParentIds(result, meta);
  let candidate: unknown = result[kind];
  if (absent(candidate)) {
    if (isObject(result.data)) candidate = result.data;
    else if (isObject(result.model)) candidate = result.model;
    else if (isObject(result.item)) candidate = result.item;
    else if ('id' in result && !absent(result.id)) candidate = result;
    else candidate = undefined;
  }
  collectParentIds(candidate, meta);
  if (isObject(candidate)) collectParentIds(candidate.original, meta);
  const unwrapped = unwrapRecordPayload(candidate);
  if (!isObject(unwrapped)) return null;
  const record = mergeOriginalFields(unwrapped, candidate);
  collectParentIds(record, meta);
  return { record, meta };
}

export function broadcastRecord(payload: unknown, kind: string): Obj | null {
  return readBroadcastRecord(payload, kind)?.record ?? null;
}

/** A number, null for an explicit "no parent", undefined when nothing says. */
export function readParentId(record: unknown, meta: Obj, names: readonly string[]): number | null | undefined {
  for (const source of [record, meta]) {
    if (!isObject(source)) continue;
    for (const name of names) {
      if (!(name in source)) continue;
      const v = source[name];
      if (v === null || v === 'null') return null;
      const id = toNumericId(v);
      if (id !== undefined) return id;
    }
  }
  return undefined;
}

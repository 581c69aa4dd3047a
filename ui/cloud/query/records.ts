import { toNumericId } from '../../model/ids';
import { isPlainObject as isObject } from '../../base/values';

type Obj = Record<string, unknown>;

/** Peels `data` wrappers (and JSON text) off a server answer. */
export function unwrapRecordPayload(value: unknown): unknown {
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
    if (isObject(current.original) && 'data' in current.original && current.original.data !== null) {
      return current.original.data;
    }
    if (isObject(current.data) && !('original' in current)) {
      current = current.data;
      continue;
    }
    return current;
  }
}

const RECORD_MEMBERS = ['folder', 'request', 'example', 'project', 'environment', 'workspace', 'collection'];

/** The record inside a create or update answer, or undefined. */
export function extractServerRecord(answer: unknown): Obj | undefined {
  const value = unwrapRecordPayload(answer);
  if (!isObject(value)) return undefined;
  if (toNumericId(value.id) !== undefined) return value;
  for (const name of RECORD_MEMBERS) {
    const member = value[name];
    if (isObject(member) && toNumericId(member.id) !== undefined) return member;
  }
  return undefined;
}

/** The id of a newly created record, when the answer names one above 0. */
export function readCreatedRecordId(answer: unknown): number | undefined {
  const id = toNumericId(extractServerRecord(answer)?.id);
  return id !== undefined && id > 0 ? id : undefined;
}

// Parameter, header and form-body rows: tolerant readers of every stored spelling, and writers of
// the one canonical `KeyValueRecord` form.

import { newClientId } from './clientId';
import { jsonTreeValueText, writeJsonTree, type JsonNode } from './jsonTree';
import { readRelaxedJson, type RelaxedJsonRead } from './relaxedJson';
import type { BodyFieldRow, KeyValueRecord, KeyValueRow } from './types';
import { hasMember, isBlank, isPlainObject, storedText, type PlainObject } from '../base/values';

const flagMembers = ['disabled', 'isDisabled', 'is_disabled'] as const;
const rowMetaMembers = new Set(['order', 'status', ...flagMembers, 'comment', 'description']);

export function isOnFlag(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true';
}

/** Whether a stored row is on: an explicit disabled flag turns it off, else a `status` of 0. */
export function storedRowEnabled(row: PlainObject): boolean {
  const flag = flagMembers.map((name) => row[name]).find((v) => v !== undefined && v !== null);
  if (flag !== undefined && isOnFlag(flag)) return false;
  const status = row.status;
  return !(status === 0 || status === false || status === '0');
}

function storedComment(row: PlainObject): string | undefined {
  for (const name of ['description', 'comment']) {
    const text = storedText(row[name]).trim();
    if (text !== '') return text;
  }
  return undefined;
}

/** The list of stored rows: a list as it is, a text holding a JSON list, else nothing. */
function storedRowList(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  if (typeof value !== 'string') return [];
  const trimmed = value.trim();
  if (trimmed === '') return [];
  try {
    const parsed: unknown = JSON.parse(trimmed);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

function isKeyValueElement(row: PlainObject): boolean {
  return hasMember(row, 'key') && hasMember(row, 'value');
}

interface ReadRow {
  key: string;
  value: string;
  enabled: boolean;
  comment?: string;
  type?: unknown;
}

function readRows(value: unknown, skip: Set<string>): ReadRow[] {
  const rows: ReadRow[] = [];
  for (const element of storedRowList(value)) {
    if (!isPlainObject(element)) continue;
    const enabled = storedRowEnabled(element);
    if (isKeyValueElement(element)) {
      const row: ReadRow = { key: storedText(element.key), value: storedText(element.value), enabled };
      const comment = storedComment(element);
      if (comment !== undefined) row.comment = comment;
      row.type = element.type;
      rows.push(row);
      continue;
    }
    // A plain object of name and value pairs: one row per member.
    for (const [name, member] of Object.entries(element)) {
      if (skip.has(name)) continue;
      rows.push({ key: name, value: storedText(member), enabled });
    }
  }
  return rows;
}

export function readKeyValueRows(value: unknown): KeyValueRow[] {
  return readRows(value, rowMetaMembers).map((r) => {
    const row: KeyValueRow = { id: newClientId(), key: r.key, value: r.value, enabled: r.enabled };
    if (r.comment !== undefined) row.comment = r.comment;
    return row;
  });
}

const bodyFieldMetaMembers = new Set([...rowMetaMembers, 'type']);

export function readBodyFieldRows(value: unknown): BodyFieldRow[] {
  return readRows(value, bodyFieldMetaMembers).map((r) => {
    const type = r.type === undefined || r.type === null ? 'text' : storedText(r.type);
    const row: BodyFieldRow = {
      id: newClientId(),
      key: r.key,
      value: r.value,
      enabled: r.enabled,
      fieldType: type.toLowerCase() === 'file' ? 'file' : 'text',
    };
    if (r.comment !== undefined) row.comment = r.comment;
    return row;
  });
}

function recordOf(row: KeyValueRow, index: number, value: string, type?: 'text' | 'file'): KeyValueRecord {
  const comment = (row.comment ?? '').trim();
  return {
    key: row.key,
    value,
    ...(type !== undefined ? { type } : {}),
    disabled: !row.enabled,
    order: index + 1,
    status: row.enabled ? 1 : 0,
    ...(comment !== '' ? { description: comment } : {}),
  };
}

/** The stored form of parameter or header rows; rows with nothing in them are dropped. */
export function writeKeyValueRows(rows: readonly KeyValueRow[]): KeyValueRecord[] {
  return rows
    .filter((r) => !(isBlank(r.key) && isBlank(r.value) && isBlank(r.comment)))
    .map((r, i) => recordOf(r, i, r.value));
}

export function writeBodyFieldRows(rows: readonly BodyFieldRow[]): KeyValueRecord[] {
  return rows
    .filter((r) => !(isBlank(r.key) && isBlank(r.value) && isBlank(r.filePath) && isBlank(r.comment)))
    .map((r, i) => recordOf(r, i, r.fieldType === 'file' ? bodyFieldFileName(r) : r.value, r.fieldType));
}

/** The name under which a file row is stored and sent: its value, else the picked file's name. */
export function bodyFieldFileName(row: Pick<BodyFieldRow, 'value' | 'filePath'>): string {
  const value = (row.value ?? '').trim();
  if (value !== '') return value;
  const path = (row.filePath ?? '').trim();
  if (path === '') return '';
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name === '' ? 'file' : name;
}

/** A JSON object text of the enabled rows with a key; a repeated key takes the later value. */
export function formRowsToJsonText(rows: readonly KeyValueRow[], pretty: boolean): string {
  const members = new Map<string, JsonNode>();
  for (const row of rows) {
    if (!row.enabled || isBlank(row.key)) continue;
    members.set(row.key, { kind: 'string', value: row.value });
  }
  return writeJsonTree({ kind: 'object', members }, pretty ? 2 : 0);
}

/** Form rows of a typed JSON text: a list of stored rows, or one text row per object member. */
export function jsonTextToFormRows(text: string): BodyFieldRow[] {
  if (text.trim() === '') return [];
  return formRowsOfJson(readRelaxedJson(text));
}

/** The same for a text already read: a list's rows from its value, an object's from its lossless tree. */
export function formRowsOfJson(read: RelaxedJsonRead | undefined): BodyFieldRow[] {
  if (read === undefined) return [];
  if (Array.isArray(read.value)) return readBodyFieldRows(read.value);
  if (!isPlainObject(read.value)) return [];
  const node = read.tree();
  if (node?.kind !== 'object') return [];
  return [...node.members].map(([name, member]) => ({
    id: newClientId(),
    key: name,
    value: jsonTreeValueText(member),
    enabled: true,
    fieldType: 'text' as const,
  }));
}

/** A new enabled text row for a form body. */
export function createBodyFieldRow(): BodyFieldRow {
  return { id: newClientId(), key: '', value: '', enabled: true, comment: '', fieldType: 'text' };
}

/** A new enabled parameter or header row. */
export function createKeyValueRow(): KeyValueRow {
  return { id: newClientId(), key: '', value: '', enabled: true, comment: '' };
}

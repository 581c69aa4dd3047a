// The stored `body` of a request or example, read into the editor's body text and form rows.

import { isFormBodyType } from './bodyType';
import { prettyJsonOfValue, readRelaxedJson } from './relaxedJson';
import { formRowsOfJson, formRowsToJsonText, jsonTextToFormRows, readBodyFieldRows, writeBodyFieldRows } from './rows';
import type { BodyFieldRow, BodyType, RequestModel } from './types';
import { hasMember, isPlainObject } from '../base/values';

export interface RequestBodyFields {
  body: string;
  bodyFields: BodyFieldRow[];
}

const empty = (): RequestBodyFields => ({ body: '', bodyFields: [] });

/** Undoes bodies stored as the JSON string of a JSON text, at most five levels deep. */
function unwrapJsonStrings(text: string): string {
  let current = text;
  for (let i = 0; i < 5; i++) {
    const trimmed = current.trim();
    if (trimmed.length < 2 || !trimmed.startsWith('"') || !trimmed.endsWith('"')) break;
    let inner: unknown;
    try {
      inner = JSON.parse(trimmed);
    } catch {
      break;
    }
    if (typeof inner !== 'string') break;
    current = inner;
  }
  return current.trim();
}

function isStoredFormRowList(value: unknown): value is unknown[] {
  return (
    Array.isArray(value) &&
    value.length > 0 &&
    value.every((el) => isPlainObject(el) && hasMember(el, 'key') && hasMember(el, 'value'))
  );
}

function fromRows(rows: BodyFieldRow[]): RequestBodyFields {
  return { body: formRowsToJsonText(rows, true), bodyFields: rows };
}

function fromTextBody(text: string, bodyType: BodyType): RequestBodyFields {
  const unwrapped = unwrapJsonStrings(text);
  if (unwrapped === '') return empty();
  // Read once: the form-row test and the shadow rows of a JSON body share the reading.
  const read = readRelaxedJson(unwrapped);
  const value = read?.value;
  if (bodyType === 'json') {
    // Older saves kept a JSON body as form rows.
    if (isStoredFormRowList(value)) return fromRows(readBodyFieldRows(value));
    return { body: unwrapped, bodyFields: formRowsOfJson(read) };
  }
  return Array.isArray(value) ? { body: '', bodyFields: readBodyFieldRows(value) } : empty();
}

function fromStructuredBody(value: object, bodyType: BodyType): RequestBodyFields {
  if (bodyType === 'json') {
    if (Array.isArray(value)) {
      const rows = readBodyFieldRows(value);
      if (rows.length > 0) return fromRows(rows);
    }
    const body = prettyJsonOfValue(value);
    return { body, bodyFields: jsonTextToFormRows(body) };
  }
  return { body: '', bodyFields: readBodyFieldRows(value) };
}

/** The editor's `body` and `bodyFields` for a stored body of the given type. */
export function readRequestBody(stored: unknown, bodyType: BodyType): RequestBodyFields {
  if (bodyType === 'none') return empty();
  if (typeof stored === 'string') {
    return stored.trim() === '' ? empty() : fromTextBody(stored, bodyType);
  }
  if (typeof stored === 'object' && stored !== null) return fromStructuredBody(stored, bodyType);
  return empty();
}

/** The service's `body` text: the JSON text as kept (comments included), or the form rows. */
export function writeRequestBody(model: Pick<RequestModel, 'bodyType' | 'body' | 'bodyFields'>): string {
  if (model.bodyType === 'none') return '';
  if (isFormBodyType(model.bodyType)) return JSON.stringify(writeBodyFieldRows(model.bodyFields));
  return model.body;
}

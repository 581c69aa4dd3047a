// The editor form of a request and its codecs to and from the service's `RequestRecord`.

import { toClientBodyType, toServerBodyType } from './bodyType';
import { newClientId } from './clientId';
import { normalizeMethod } from './methods';
import { compactJsonText, hasJsonComments } from './relaxedJson';
import { readRequestAuth, writeRequestAuth } from './requestAuth';
import { readRequestBody, writeRequestBody } from './requestBody';
import { readKeyValueRows, writeKeyValueRows } from './rows';
import type { BodyFieldRow, KeyValueRow, RequestModel, RequestPayload, RequestRecord } from './types';
import { storedText } from '../base/values';

export function createBlankRequest(name = 'New Request', method = 'GET'): RequestModel {
  return {
    id: newClientId(),
    type: 'request',
    name,
    method,
    url: '',
    params: [],
    headers: [],
    body: '',
    bodyFields: [],
    bodyType: 'none',
    authType: 'none',
    authToken: '',
  };
}

/** The stored `body_type` as the readers take it: a record without one reads as "none". */
export function storedBodyType(value: unknown): string {
  return value === undefined || value === null ? 'none' : storedText(value);
}

export function requestFromServer(record: RequestRecord, id?: string): RequestModel {
  const auth = readRequestAuth(record.auth_type, record.auth);
  const bodyType = toClientBodyType(storedBodyType(record.body_type));
  const { body, bodyFields } = readRequestBody(record.body, bodyType);
  return {
    id: id ?? `srv:${storedText(record.id)}`,
    type: 'request',
    name: storedText(record.name),
    method: normalizeMethod(record.method),
    url: storedText(record.url),
    params: readKeyValueRows(record.params),
    headers: readKeyValueRows(record.headers),
    body,
    bodyFields,
    bodyType,
    ...auth,
    authToken: auth.authToken ?? '',
  };
}

export function requestToServerPayload(model: RequestModel): RequestPayload {
  const auth = writeRequestAuth(model);
  return {
    name: model.name,
    method: model.method,
    url: model.url,
    params: JSON.stringify(writeKeyValueRows(model.params)),
    body_type: toServerBodyType(model.bodyType),
    body: writeRequestBody(model),
    headers: JSON.stringify(writeKeyValueRows(model.headers)),
    auth_type: auth.auth_type,
    auth: auth.auth,
    auth_send: auth.auth_send,
  };
}

export function cloneRequest(model: RequestModel): RequestModel {
  return {
    ...model,
    params: model.params.map((r) => ({ ...r })),
    headers: model.headers.map((r) => ({ ...r })),
    bodyFields: model.bodyFields.map((r) => ({ ...r })),
  };
}

// Row lists are replaced, never changed in place, and an edit of the body keeps the same lists:
// their comparable text is made once per list (a JSON array body can bring tens of thousands of
// form rows along, and every key typed would otherwise write them all out twice).
const comparableLists = new WeakMap<readonly object[], string>();

function comparableList<R extends object>(rows: readonly R[], fields: (r: R) => unknown[]): string {
  let text = comparableLists.get(rows);
  if (text === undefined) {
    text = JSON.stringify(rows.map(fields));
    comparableLists.set(rows, text);
  }
  return text;
}

const comparableRows = (rows: readonly KeyValueRow[]) =>
  comparableList(rows, (r) => [r.key, r.value, r.enabled, r.comment ?? '']);

const comparableFields = (rows: readonly BodyFieldRow[]) =>
  comparableList(rows, (r) => [r.key, r.value, r.enabled, r.fieldType, r.filePath ?? '', r.comment ?? '']);

// Dirty checks run on every edit and compare against the same baseline body each time; the last
// few compacted bodies are kept so a large body is read once per change, not twice.
const compactedBodies = new Map<string, string>();

function compactedBody(trimmed: string): string {
  const known = compactedBodies.get(trimmed);
  if (known !== undefined) return known;
  const compact = compactJsonText(trimmed);
  if (compactedBodies.size >= 4) compactedBodies.delete(compactedBodies.keys().next().value as string);
  compactedBodies.set(trimmed, compact);
  return compact;
}

/** A JSON body compared by what it says, unless it carries comments, which count as content. */
function comparableBody(model: Pick<RequestModel, 'bodyType' | 'body'>): string {
  if (model.bodyType !== 'json') return model.body;
  const trimmed = model.body.trim();
  if (trimmed === '' || hasJsonComments(trimmed)) return trimmed;
  return compactedBody(trimmed);
}

function comparableScalars(model: RequestModel): string {
  return JSON.stringify([
    model.name.trim(),
    model.method,
    model.url,
    model.bodyType,
    model.authType,
    model.authToken,
    model.authUsername ?? '',
    model.authPassword ?? '',
    model.authApiKeyName ?? '',
    model.authApiKey ?? '',
  ]);
}

/** Whether the two agree in everything but the body text. */
function sameOutsideBody(a: RequestModel, b: RequestModel): boolean {
  return (
    comparableScalars(a) === comparableScalars(b) &&
    (a.params === b.params || comparableRows(a.params) === comparableRows(b.params)) &&
    (a.headers === b.headers || comparableRows(a.headers) === comparableRows(b.headers)) &&
    (a.bodyFields === b.bodyFields || comparableFields(a.bodyFields) === comparableFields(b.bodyFields))
  );
}

/** The bodies' half of `requestsEqual`, for models whose other members agree. */
export function requestBodiesEqual(
  a: Pick<RequestModel, 'bodyType' | 'body'>,
  b: Pick<RequestModel, 'bodyType' | 'body'>,
): boolean {
  if (a.bodyType === b.bodyType && a.body === b.body) return true;
  return comparableBody(a) === comparableBody(b);
}

/** Bodies from this size on take long enough to compare that the window would notice. */
export const LARGE_BODY_CHARS = 200_000;

/**
 * Whether `requestsEqual` of the two hangs only on comparing large JSON bodies that differ as
 * texts: everything else agrees, so the answer is what the bodies say.
 */
export function onlyLargeBodiesDiffer(a: RequestModel, b: RequestModel): boolean {
  return (
    a.bodyType === 'json' &&
    b.bodyType === 'json' &&
    a.body !== b.body &&
    Math.max(a.body.length, b.body.length) >= LARGE_BODY_CHARS &&
    sameOutsideBody(a, b)
  );
}

/** The equality behind every unsaved-changes flag; ids are left out. */
export function requestsEqual(a: RequestModel, b: RequestModel): boolean {
  // The body, possibly megabytes, is compared on its own and only when the rest agrees.
  if (!sameOutsideBody(a, b)) return false;
  return requestBodiesEqual(a, b);
}

// The two stored members of an example's response (`response`, the body text, and
// `response_info`, the rest as JSON text) and their conversion to and from `StoredResponseInfo`.
// Stored data of every age is read without failing; unreadable data gives no response.

import { isOkStatus } from './httpStatus';
import { writeJsonTree, type JsonNode } from './jsonTree';
import {
  compactJsonText,
  parseRelaxedJson,
  prettyJsonOfValue,
  prettyJsonUnlessCommented,
  readRelaxedJsonTree,
  safeJsonStringify,
} from './relaxedJson';
import type { ExampleRecord, ExampleResponseInfo, StoredResponseInfo, StoredResponsePair } from './types';
import { hasMember, isPlainObject, utf8ByteLength, type PlainObject } from '../base/values';

/** A stored value as read, with the lossless tree of the text it came from (numbers as written). */
interface ReadValue {
  value: unknown;
  node?: JsonNode;
}

function readStoredValue(stored: unknown): ReadValue | undefined {
  if (stored === undefined || stored === null) return undefined;
  if (typeof stored !== 'string') return { value: stored };
  const trimmed = stored.trim();
  if (trimmed === '') return undefined;
  const value = parseRelaxedJson(trimmed);
  if (value === undefined) return { value: stored };
  return { value, node: readRelaxedJsonTree(trimmed) };
}

function childOf(read: ReadValue, key: string | number): ReadValue {
  const parent = read.value as Record<string | number, unknown>;
  let node: JsonNode | undefined;
  if (read.node?.kind === 'object' && typeof key === 'string') node = read.node.members.get(key);
  if (read.node?.kind === 'array' && typeof key === 'number') node = read.node.items[key];
  return { value: parent[key], node };
}

function prettyOf(read: ReadValue): string {
  return read.node ? writeJsonTree(read.node, 2) : prettyJsonOfValue(read.value);
}

/** How a read value is shown: texts as display JSON, everything else as 2-space JSON. */
function displayText(read: ReadValue | undefined): string {
  if (!read) return '';
  if (typeof read.value === 'string') return prettyJsonUnlessCommented(read.value);
  return prettyOf(read);
}

function numberOrZero(value: unknown): number {
  return typeof value === 'number' && !Number.isNaN(value) ? value : 0;
}

/** A number, or numeric text; 0 for anything else. */
function statusNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isNaN(value) ? 0 : value;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isNaN(n) ? 0 : n;
  }
  return 0;
}

function statusTextOf(obj: PlainObject): string {
  if (typeof obj.message === 'string') return obj.message;
  if (typeof obj.statusText === 'string') return obj.statusText;
  return '';
}

function headersOf(obj: PlainObject): Record<string, string> {
  return isPlainObject(obj.headers) ? (obj.headers as Record<string, string>) : {};
}

function contentTypeOf(obj: PlainObject, headers: Record<string, unknown>): string {
  if (typeof obj.contentType === 'string') return obj.contentType;
  for (const name of ['content-type', 'Content-Type']) {
    if (typeof headers[name] === 'string') return headers[name] as string;
  }
  return 'application/json';
}

export type ResponseHead = Omit<StoredResponseInfo, 'body' | 'ok'>;

/** Reads a stored `response_info` value; undefined unless it holds an object. */
export function readResponseInfo(stored: unknown): ResponseHead | undefined {
  const read = readStoredValue(stored);
  if (!read || !isPlainObject(read.value)) return undefined;
  const info = read.value;
  const headers = headersOf(info);
  return {
    status: statusNumber(info.status),
    statusText: statusTextOf(info),
    headers,
    contentType: contentTypeOf(info, headers),
    timeMs: numberOrZero(info.timeMs),
    sizeBytes: numberOrZero(info.sizeBytes),
  };
}

function isEnvelopeStatus(value: unknown): boolean {
  if (typeof value === 'number') return value >= 100 && value <= 599;
  if (typeof value !== 'string') return false;
  const trimmed = value.trim();
  return /^\d{3}$/.test(trimmed) && Number(trimmed) >= 100 && Number(trimmed) <= 599;
}

/** Whether a stored value is a whole response object rather than a bare body. */
export function isResponseEnvelope(value: unknown): value is PlainObject {
  if (!isPlainObject(value) || !isEnvelopeStatus(value.status)) return false;
  return (
    isPlainObject(value.headers) ||
    typeof value.timeMs === 'number' ||
    typeof value.sizeBytes === 'number' ||
    typeof value.contentType === 'string' ||
    typeof value.statusText === 'string' ||
    ((hasMember(value, 'data') || hasMember(value, 'body')) && hasMember(value, 'message'))
  );
}

function envelopeBody(read: ReadValue): string {
  const env = read.value as PlainObject;
  if (typeof env.data === 'string') return prettyJsonUnlessCommented(env.data);
  if (typeof env.body === 'string') return prettyJsonUnlessCommented(env.body);
  for (const name of ['data', 'body']) {
    if (env[name] !== undefined && env[name] !== null) return prettyOf(childOf(read, name));
  }
  return '';
}

function fromEnvelope(read: ReadValue): StoredResponseInfo {
  const env = read.value as PlainObject;
  const status = statusNumber(env.status);
  const headers = headersOf(env);
  const body = envelopeBody(read);
  return {
    status,
    statusText: statusTextOf(env),
    ok: isOkStatus(status),
    timeMs: numberOrZero(env.timeMs),
    sizeBytes: typeof env.sizeBytes === 'number' ? env.sizeBytes : utf8ByteLength(body),
    headers,
    body,
    contentType: contentTypeOf(env, headers),
  };
}

/** Reads a response envelope (an object with a status and response members). */
export function responseFromEnvelope(envelope: unknown): StoredResponseInfo {
  return fromEnvelope({ value: isPlainObject(envelope) ? envelope : {} });
}

/** A response made from a body alone. */
export function syntheticResponse(body: string, status = 200, statusText = 'OK'): StoredResponseInfo {
  return {
    status,
    statusText,
    ok: isOkStatus(status),
    timeMs: 0,
    sizeBytes: utf8ByteLength(body),
    headers: {},
    body,
    contentType: 'application/json',
  };
}

function fromBodyAlone(response: unknown): StoredResponseInfo | undefined {
  const read = readStoredValue(response);
  if (!read) return undefined;
  const { value } = read;
  if (Array.isArray(value)) {
    if (value.length === 0) return undefined;
    if (value.length === 1 && isResponseEnvelope(value[0])) return fromEnvelope(childOf(read, 0));
    return syntheticResponse(prettyOf(read));
  }
  if (typeof value === 'string') return syntheticResponse(value);
  if (isPlainObject(value)) {
    return isResponseEnvelope(value) ? fromEnvelope(read) : syntheticResponse(prettyOf(read));
  }
  if (typeof value === 'number' || typeof value === 'boolean') {
    return syntheticResponse(read.node ? writeJsonTree(read.node) : String(value));
  }
  return undefined;
}

/** The response an example stores, or undefined when nothing readable is stored. */
export function responseFromStored(response: unknown, responseInfo: unknown): StoredResponseInfo | undefined {
  try {
    if (responseInfo === undefined || responseInfo === null) return fromBodyAlone(response);
    const info = readResponseInfo(responseInfo);
    const body = displayText(readStoredValue(response));
    if (!info && body === '' && (response === undefined || response === null)) return undefined;
    if (!info) return syntheticResponse(body);
    return { ...info, ok: isOkStatus(info.status), body };
  } catch {
    return undefined;
  }
}

/** The stored pair of a response: the body (compact when it is JSON) and the head as JSON text. */
export function responseToStored(info: StoredResponseInfo): StoredResponsePair {
  const head: ExampleResponseInfo = {
    status: info.status,
    message: info.statusText,
    headers: info.headers,
    timeMs: info.timeMs,
    sizeBytes: info.sizeBytes,
    contentType: info.contentType,
  };
  return {
    response: info.body.trim() === '' ? '' : compactJsonText(info.body),
    response_info: JSON.stringify(head),
  };
}

/** A stored member as the save flow sends it, or undefined when there is nothing to send. */
export function storedValueText(value: unknown): string | undefined {
  if (value === undefined || value === null) return undefined;
  if (typeof value === 'string') return value.trim() === '' ? undefined : value;
  return safeJsonStringify(value);
}

/** A text that is equal for two responses exactly when they would be stored alike. */
export function responseSnapshot(info: StoredResponseInfo): string {
  return JSON.stringify(responseToStored(info));
}

export function storedResponseSnapshot(response: unknown, responseInfo: unknown): string | undefined {
  const info = responseFromStored(response, responseInfo);
  return info ? responseSnapshot(info) : undefined;
}

function present(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

/** The status code an example shows beside its name, or undefined. */
export function exampleStatusCode(
  record: Pick<ExampleRecord, 'status' | 'response' | 'response_info'>,
): number | undefined {
  try {
    if (present(record.status)) {
      const n = statusNumber(record.status);
      if (Number.isFinite(n) && n > 0) return n;
    }
    if (present(record.response_info)) {
      const info = readResponseInfo(record.response_info);
      if (info && info.status > 0) return info.status;
    }
    if (record.response === undefined || record.response === null || record.response === '') return undefined;
    const stored = responseFromStored(record.response, record.response_info);
    return stored && stored.status > 0 ? stored.status : undefined;
  } catch {
    return undefined;
  }
}

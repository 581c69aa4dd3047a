// What the response panel shows for one tab, and the one rule by which a change lands in the
// store: the patch over the stored entry, the JSON body indented and cut for storage, the key
// made the most recent, the oldest keys evicted beyond 50.

import type { StoredResponseInfo } from '../../model';
import { FORMAT_LIMIT } from './formatResponseBody';
import { largeBodyOf } from './largeBody';
import { prettyJson } from './prettyJson';

export interface StoredFailedRequest {
  method: string;
  url: string;
}

export interface ResponseDisplayEntry {
  response: StoredResponseInfo | null;
  errorMessage: string | null;
  failedRequest: StoredFailedRequest | null;
  cancelled: boolean;
}

export type ResponseDisplayPatch = Partial<ResponseDisplayEntry>;

export interface DisplayState {
  order: string[];
  entries: Record<string, ResponseDisplayEntry>;
}

export const MAX_DISPLAY_ENTRIES = 50;
export const STORED_BODY_LIMIT = 48000;
export const TRUNCATION_MARKER = '\n… [truncated for storage]';

export const emptyDisplayEntry = (): ResponseDisplayEntry => ({
  response: null,
  errorMessage: null,
  failedRequest: null,
  cancelled: false,
});

/** The tab fields a key is made of. */
export interface DisplayKeySource {
  id: string;
  requestId?: number | string | null;
  exampleId?: number | string | null;
}

export function responseDisplayKeyFor(tab: DisplayKeySource): string {
  if (tab.exampleId !== undefined && tab.exampleId !== null) return `example:${String(tab.exampleId)}`;
  if (tab.requestId !== undefined && tab.requestId !== null) return `request:${String(tab.requestId)}`;
  return `tab:${tab.id}`;
}

/** A failed request alone is no content; an error text, even empty, is. */
export function hasDisplayContent(entry: ResponseDisplayEntry): boolean {
  return entry.response !== null || entry.errorMessage !== null || entry.cancelled;
}

/**
 * The body as the store keeps it: JSON indented, then cut after 48000 characters. A body too big
 * to format in time is judged by its head, which is all that is kept of it anyway.
 */
export function storedDisplayBody(body: string, isHead = false): string {
  if (body === '') return body;
  // Only the head is kept, so only the head is written out; a body of a size the viewer formats is
  // still read whole, because only a body that is JSON throughout counts as JSON.
  const checkRest = !isHead && body.length <= FORMAT_LIMIT;
  const pretty = prettyJson(body, { limit: STORED_BODY_LIMIT, checkRest });
  const text = pretty ? pretty.text : body;
  return text.length > STORED_BODY_LIMIT ? text.slice(0, STORED_BODY_LIMIT) + TRUNCATION_MARKER : text;
}

function normalise(entry: Partial<ResponseDisplayEntry> | null | undefined): ResponseDisplayEntry {
  return {
    response: entry?.response ?? null,
    errorMessage: entry?.errorMessage ?? null,
    failedRequest: entry?.failedRequest ?? null,
    cancelled: entry?.cancelled === true,
  };
}

// Stored responses (with the body as the store keeps it) and the responses they were made from.
const storedForms = new WeakMap<StoredResponseInfo, StoredResponseInfo>();

/** Whether `stored` is what the store made of `original`. */
export function isStoredFormOf(stored: StoredResponseInfo | null, original: StoredResponseInfo | null): boolean {
  if (stored === original) return true;
  return stored !== null && original !== null && storedForms.get(stored) === original;
}

export interface AppliedDisplayEntry {
  state: DisplayState;
  /** The stored entry, or null when the key no longer holds one. */
  entry: ResponseDisplayEntry | null;
}

export function applyDisplayEntry(state: DisplayState, key: string, patch: ResponseDisplayPatch): AppliedDisplayEntry {
  const merged: ResponseDisplayEntry = { ...(state.entries[key] ?? emptyDisplayEntry()) };
  for (const member of ['response', 'errorMessage', 'failedRequest', 'cancelled'] as const) {
    if (member in patch && patch[member] !== undefined)
      (merged as unknown as Record<string, unknown>)[member] = patch[member];
  }
  const entry = normalise(merged);
  const large = largeBodyOf(entry.response);
  if (entry.response && large) {
    // Judged and cut by its head: the whole text of a large body is never made for the store.
    const original = entry.response;
    const { status, statusText, ok, timeMs, sizeBytes, headers, contentType } = original;
    const body = storedDisplayBody(large.head, true);
    entry.response = { status, statusText, ok, timeMs, sizeBytes, headers, body, contentType };
    storedForms.set(entry.response, original);
  } else if (entry.response && entry.response.body !== '') {
    const body = storedDisplayBody(entry.response.body);
    if (body !== entry.response.body) {
      const original = entry.response;
      entry.response = { ...original, body };
      storedForms.set(entry.response, original);
    }
  }
  const order = state.order.filter((k) => k !== key);
  const entries = { ...state.entries };
  if (!hasDisplayContent(entry)) {
    delete entries[key];
    return { state: { order, entries }, entry: null };
  }
  order.push(key);
  entries[key] = entry;
  while (order.length > MAX_DISPLAY_ENTRIES) {
    const oldest = order.shift() as string;
    delete entries[oldest];
  }
  return { state: { order, entries }, entry };
}

/** The last 50 keys of a loaded store, with their entries. */
export function keepNewestEntries(order: unknown, entries: unknown): DisplayState {
  const keys = Array.isArray(order) ? order.filter((k): k is string => typeof k === 'string') : [];
  const all = typeof entries === 'object' && entries !== null ? (entries as Record<string, unknown>) : {};
  const kept = keys.slice(Math.max(0, keys.length - MAX_DISPLAY_ENTRIES));
  const out: Record<string, ResponseDisplayEntry> = {};
  for (const k of kept) {
    if (all[k] && typeof all[k] === 'object') out[k] = normalise(all[k] as Partial<ResponseDisplayEntry>);
  }
  return { order: kept.filter((k) => k in out), entries: out };
}

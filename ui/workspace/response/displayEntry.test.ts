import { describe, expect, it, vi } from 'vitest';
import type { StoredResponseInfo } from '../../model';
import {
  applyDisplayEntry,
  isStoredFormOf,
  keepNewestEntries,
  responseDisplayKeyFor,
  STORED_BODY_LIMIT,
  TRUNCATION_MARKER,
  type DisplayState,
} from './displayEntry';
import { ChunkedText, LargeBody, responseWithLargeBody } from './largeBody';

const response = (body: string): StoredResponseInfo => ({
  status: 200,
  statusText: 'OK',
  ok: true,
  timeMs: 1,
  sizeBytes: body.length,
  headers: {},
  body,
  contentType: 'application/json',
});
const empty = (): DisplayState => ({ order: [], entries: {} });

describe('responseDisplayKeyFor', () => {
  it.each([
    [{ id: 't1', requestId: 4, exampleId: 9 }, 'example:9'],
    [{ id: 't1', requestId: 4 }, 'request:4'],
    [{ id: 't1' }, 'tab:t1'],
  ])('%o gives %s', (tab, key) => expect(responseDisplayKeyFor(tab)).toBe(key));
});

describe('applyDisplayEntry', () => {
  it('the empty entry removes the key; a failed request alone stores nothing', () => {
    let s = applyDisplayEntry(empty(), 'a', { cancelled: true }).state;
    expect(s.order).toEqual(['a']);
    s = applyDisplayEntry(s, 'a', { cancelled: false }).state;
    expect(s).toEqual(empty());
    const r = applyDisplayEntry(empty(), 'b', { failedRequest: { method: 'GET', url: '' } });
    expect(r.entry).toBeNull();
    expect(r.state).toEqual(empty());
  });

  it('an error text alone is content', () => {
    expect(applyDisplayEntry(empty(), 'a', { errorMessage: '' }).entry).toMatchObject({ errorMessage: '' });
  });

  it('keeps the 50 most recent keys; a write makes a key the newest', () => {
    let s = empty();
    for (let i = 0; i < 50; i++) s = applyDisplayEntry(s, `k${i}`, { cancelled: true }).state;
    s = applyDisplayEntry(s, 'k0', { errorMessage: 'again' }).state;
    s = applyDisplayEntry(s, 'k50', { cancelled: true }).state;
    expect(s.order).toHaveLength(50);
    expect(s.order[0]).toBe('k2');
    expect(s.order.slice(-2)).toEqual(['k0', 'k50']);
    expect(s.entries.k1).toBeUndefined();
    expect(s.entries.k0).toMatchObject({ cancelled: true, errorMessage: 'again' });
  });

  it('indents a JSON body before cutting it, keeping the size of the real body', () => {
    const items = Array.from({ length: 1500 }, (_, i) => ({ id: i, v: 'x' }));
    const compact = JSON.stringify(items);
    const pretty = JSON.stringify(items, null, 2);
    expect(compact.length).toBeLessThan(STORED_BODY_LIMIT);
    expect(pretty.length).toBeGreaterThan(STORED_BODY_LIMIT);
    const { entry } = applyDisplayEntry(empty(), 'a', { response: response(compact) });
    expect(entry?.response?.body).toBe(pretty.slice(0, STORED_BODY_LIMIT) + TRUNCATION_MARKER);
    expect(entry?.response?.sizeBytes).toBe(compact.length);
  });

  it.each([
    ['exactly the limit is kept whole', 'a'.repeat(STORED_BODY_LIMIT), 'a'.repeat(STORED_BODY_LIMIT)],
    ['one more is cut', 'a'.repeat(STORED_BODY_LIMIT + 1), 'a'.repeat(STORED_BODY_LIMIT) + TRUNCATION_MARKER],
    [
      'text is cut without reformatting',
      'b c\n'.repeat(15000),
      'b c\n'.repeat(15000).slice(0, STORED_BODY_LIMIT) + TRUNCATION_MARKER,
    ],
    ['comments and trailing commas', '{ // c\n "n": 12345678901234567890,}', '{\n  "n": 12345678901234567890\n}'],
  ])('%s', (_label, body, stored) => {
    expect(applyDisplayEntry(empty(), 'a', { response: response(body) }).entry?.response?.body).toBe(stored);
  });

  it('a body too large to read whole is judged by its head', () => {
    const big = '[' + '{"id":1},'.repeat(200_000) + '{"id":2}]';
    const body = applyDisplayEntry(empty(), 'a', { response: response(big) }).entry?.response?.body ?? '';
    expect(body.startsWith('[\n  {\n    "id": 1\n  },')).toBe(true);
    expect(body.endsWith(TRUNCATION_MARKER)).toBe(true);
  });

  it('keepNewestEntries keeps the last 50 keys of a loaded store', () => {
    const order = Array.from({ length: 60 }, (_, i) => `k${i}`);
    const entries = Object.fromEntries(order.map((k) => [k, { cancelled: true }]));
    const kept = keepNewestEntries(order, entries);
    expect(kept.order).toEqual(order.slice(10));
    expect(Object.keys(kept.entries)).toHaveLength(50);
  });
});

describe('applyDisplayEntry with a body kept in pieces', () => {
  it('stores the cut head, never the joined text', () => {
    const text = '[' + '{"id":1},'.repeat(600_000) + '{"id":2}]';
    const pieces = new ChunkedText([text.slice(0, 3_000_000), text.slice(3_000_000)]);
    const large = new LargeBody(pieces, text.slice(0, 1_000_000));
    const joins = vi.spyOn(large, 'text');
    const { body: _body, ...info } = response('');
    const original = responseWithLargeBody({ ...info, sizeBytes: text.length }, large);
    const { entry } = applyDisplayEntry(empty(), 'k', { response: original });
    expect(joins).not.toHaveBeenCalled();
    expect(entry?.response?.body.startsWith('[\n  {\n    "id": 1\n  },')).toBe(true);
    expect(entry?.response?.body.endsWith(TRUNCATION_MARKER)).toBe(true);
    expect(entry?.response?.sizeBytes).toBe(text.length);
    expect(isStoredFormOf(entry?.response ?? null, original)).toBe(true);
    // The response itself still gives the whole text when asked.
    expect(original.body).toBe(text);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { WAIT_TIMEOUT_MS } from '../../testTiming';
import { LARGE_BODY_CHARS, largeBodyOf, type LargeBody } from '../response/largeBody';
import { executeRequest, FIRST_PART_CHARS } from './executeRequest';
import { readReplyBody, replyBodyUrl } from './readReplyBody';

const encoder = new TextEncoder();

/** A body answer whose stream yields `pieces` one read at a time, then ends or fails. */
function streamedAnswer(pieces: Uint8Array[], end: 'close' | Error = 'close') {
  let cancelled = false;
  let index = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (index < pieces.length) controller.enqueue(pieces[index++]);
      else if (end === 'close') controller.close();
      else controller.error(end);
    },
    cancel() {
      cancelled = true;
    },
  });
  return { response: new Response(body, { status: 200 }), wasCancelled: () => cancelled };
}

/** Splits UTF-8 bytes at the given offsets, so characters can fall across pieces. */
function split(text: string, at: number[]): Uint8Array[] {
  const bytes = encoder.encode(text);
  const bounds = [0, ...at, bytes.length];
  return bounds.slice(1).map((end, i) => bytes.slice(bounds[i], end));
}

afterEach(() => {
  delete window.__KELU__;
  vi.restoreAllMocks();
});

describe('readReplyBody', () => {
  it.each([
    ['one piece', '{"a":1}', []],
    ['ASCII in many pieces', '[1,2,3,4,5,6,7,8,9]', [1, 2, 5, 9, 10]],
    ['a two-byte character split', '{"name":"é"}', [10]],
    ['a four-byte character split twice', '["😀😀"]', [3, 4, 8]],
    ['an empty body', '', []],
  ])('joins the pieces in order: %s', async (_label, text, at) => {
    const { response } = streamedAnswer(split(text, at));
    const fetchMock = vi.spyOn(globalThis, 'fetch').mockResolvedValue(response);
    await expect(readReplyBody('abc')).resolves.toBe(text);
    expect(String(fetchMock.mock.calls[0][0])).toBe(replyBodyUrl('abc'));
    expect(new URL(replyBodyUrl('abc')).pathname).toBe('/__reply/abc');
  });

  it.each([
    ['ASCII', 'abcdefghij', [3, 6, 8], 'abcdef'],
    ['a character split at the end of the head', 'abcdé!', [3, 5], 'abcd'],
  ])('tells the head once, when enough of the body is in: %s', async (_label, text, at, head) => {
    const { response } = streamedAnswer(split(text, at));
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(response);
    const heads: string[] = [];
    const onHead = (h: LargeBody) => heads.push(h.head);
    await expect(readReplyBody('t', undefined, { headChars: 4, onHead })).resolves.toBe(text);
    expect(heads).toEqual([head]);
  });

  it('keeps a body over the large size in pieces, joined only when asked', async () => {
    const text = 'é' + 'x'.repeat(LARGE_BODY_CHARS);
    const { response } = streamedAnswer(split(text, [1, 1000, 70000]));
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(response);
    const body = await readReplyBody('t');
    if (typeof body === 'string') throw new Error('expected pieces');
    expect(body.length).toBe(text.length);
    expect(body.head.startsWith('éxxx')).toBe(true);
    expect(body.pieces.slice(995, 1005)).toBe(text.slice(995, 1005));
    expect(body.text()).toBe(text);
  });

  it('fails with the abort failure when cancelled midway, and stops reading', async () => {
    const controller = new AbortController();
    const pieces = split('x'.repeat(100), [10, 20, 30]);
    let reads = 0;
    const body = new ReadableStream<Uint8Array>({
      pull(c) {
        reads += 1;
        if (reads === 2) controller.abort();
        c.enqueue(pieces[Math.min(reads - 1, pieces.length - 1)]);
      },
    });
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(body));
    await expect(readReplyBody('t', controller.signal)).rejects.toMatchObject({ name: 'AbortError' });
    expect(reads).toBeLessThan(4);
  });

  it.each([
    ['the stream fails midway', () => streamedAnswer(split('abcdef', [2]), new Error('connection lost')).response],
    ['the body is gone', () => new Response('no such reply body', { status: 404 })],
  ])('reports a network error when %s', async (_label, answer) => {
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(answer());
    await expect(readReplyBody('t')).rejects.toMatch(/^NetworkError: the response body could not be read/);
  });
});

describe('executeRequest with a held body', () => {
  const head = {
    body: '',
    contentType: 'application/json',
    status: 200,
    statusText: 'OK',
    timeMs: 3,
    sizeBytes: 14,
    headers: { 'content-type': 'application/json' },
    bodyStream: 'tok',
  };

  /** The host's side of a held body: its blocks, then the empty text. */
  function blocksOf(text: string, at: number[]) {
    const bounds = [0, ...at, text.length];
    const blocks = [...bounds.slice(1).map((end, i) => text.slice(bounds[i], end)), ''];
    return async (cmd: string) => (cmd === 'send_http_request' ? head : blocks.shift());
  }

  function fakeBridge(answer: (cmd: string) => Promise<unknown>) {
    const calls: { cmd: string; args: Record<string, unknown> }[] = [];
    window.__KELU__ = {
      invoke: (cmd, args) => {
        calls.push({ cmd, args: args as Record<string, unknown> });
        return answer(cmd);
      },
      registerCallback: () => 1,
      unregisterCallback: () => {},
    };
    return calls;
  }

  it('asks for it and gives the response with the whole body', async () => {
    const calls = fakeBridge(blocksOf('{"big":"body"}', [3, 7]));
    const res = await executeRequest({ method: 'GET', url: 'http://a.test/', headers: {}, body: '' });
    expect(calls[0].args.streamLargeBody).toBe(true);
    expect(calls.slice(1)).toEqual(Array(4).fill({ cmd: 'read_reply_body', args: { token: 'tok' } }));
    expect(res).toEqual({
      body: '{"big":"body"}',
      contentType: 'application/json',
      status: 200,
      statusText: 'OK',
      ok: true,
      timeMs: 3,
      sizeBytes: 14,
      headers: { 'content-type': 'application/json' },
    });
  });

  it.each([
    ['a body of a size that becomes one string', FIRST_PART_CHARS + 10, false],
    ['a body kept in pieces', LARGE_BODY_CHARS + 10, true],
  ])('gives the first part ahead of the whole: %s', async (_label, size, inPieces) => {
    const big = 'x'.repeat(size);
    fakeBridge(blocksOf(big, [FIRST_PART_CHARS + 1]));
    const parts: string[] = [];
    const res = await executeRequest({ method: 'GET', url: 'http://a.test/', headers: {}, body: '' }, undefined, {
      onFirstPart: (first) => {
        expect(first).toMatchObject({ status: 200, sizeBytes: 14, ok: true });
        parts.push(first.body);
      },
    });
    expect(parts).toEqual([big.slice(0, FIRST_PART_CHARS + 1)]);
    expect(largeBodyOf(res) !== undefined).toBe(inPieces);
    // The whole text, however it is kept, and in every copy of the response.
    expect(res.body).toBe(big);
    expect({ ...res }.body).toBe(big);
    expect(Object.keys(res)).toEqual([
      'status',
      'statusText',
      'ok',
      'timeMs',
      'sizeBytes',
      'headers',
      'body',
      'contentType',
    ]);
  });

  it('a cancel while the body arrives cancels the send and lets the host drop the body', async () => {
    const controller = new AbortController();
    let reads = 0;
    const calls = fakeBridge(async (cmd) => {
      if (cmd === 'send_http_request') return head;
      if (cmd !== 'read_reply_body') return null;
      reads += 1;
      if (reads === 1) return '{"big":';
      controller.abort();
      return new Promise(() => {}); // the rest never comes
    });
    const sending = executeRequest({ method: 'GET', url: 'http://a.test/', headers: {}, body: '' }, controller.signal);
    await expect(sending).rejects.toMatchObject({ name: 'AbortError' });
    await vi.waitFor(
      () =>
        expect(calls.slice(3)).toEqual(
          expect.arrayContaining([
            { cmd: 'read_reply_body', args: { token: 'tok', close: true } },
            { cmd: 'cancel_http_request', args: expect.anything() },
          ]),
        ),
      { timeout: WAIT_TIMEOUT_MS },
    );
  });
});

// A large reply body that the host holds instead of putting it into the command's answer: read in
// blocks of text over the bridge, asked for one at a time, so the window handles a few short
// tasks and paints between them. (Through the page's own origin WebKit feeds the body in 8 KB
// reads and paints nothing until the end; that route is kept for pages without the bridge.) The
// pieces are kept as they are: one string of tens of megabytes is a long task of its own.

import { ChunkedText, LARGE_BODY_CHARS, LargeBody } from '../response/largeBody';
import { nextFrame } from '../../base/common/nextFrame';
import { invoke, isDesktopShell } from '../../base/native';
import { abortError } from './abortError';

/** Where the host serves a held body, followed by its token. */
export const REPLY_BODY_PATH = '/__reply/';

/** Characters of a large body kept as its head (more than the store keeps of it). */
export const HEAD_TEXT_CHARS = 1024 * 1024;

export function replyBodyUrl(token: string): string {
  return new URL(REPLY_BODY_PATH + encodeURIComponent(token), window.location.href).toString();
}

export interface ReadReplyOptions {
  /** Told once, with the text so far, when at least `headChars` characters have arrived. */
  onHead?: (head: LargeBody) => void;
  headChars?: number;
}

/** Reading pauses this often for a frame: while pieces keep coming WebKit does not paint. */
const FRAME_EVERY_MS = 250;

function largeBody(pieces: string[]): LargeBody {
  const text = new ChunkedText(pieces);
  return new LargeBody(text, text.slice(0, HEAD_TEXT_CHARS));
}

interface PieceReader {
  read(): Promise<string | null>;
  cancel(): void;
}

/** Blocks asked of the host one at a time: the page sets the pace, and the host's loop stays free. */
function bridgeReader(token: string): PieceReader {
  let closed = false;
  return {
    async read() {
      if (closed) return null;
      let block: unknown;
      try {
        block = await invoke<string>('read_reply_body', { token });
      } catch (e) {
        throw new Error(String(e), { cause: e });
      }
      if (closed) return null;
      if (typeof block !== 'string') throw new Error('unexpected reply block');
      if (block === '') closed = true;
      return block === '' ? null : block;
    },
    cancel() {
      if (closed) return;
      closed = true;
      void invoke('read_reply_body', { token, close: true }).catch(() => {});
    },
  };
}

async function fetchReader(token: string, signal?: AbortSignal): Promise<PieceReader> {
  let res: Response;
  try {
    res = await fetch(replyBodyUrl(token), { signal, cache: 'no-store' });
  } catch (e) {
    if (signal?.aborted) throw abortError();
    throw `NetworkError: the response body could not be read (${e instanceof Error ? e.message : String(e)})`;
  }
  if (!res.ok || !res.body) {
    throw `NetworkError: the response body could not be read (status ${res.status})`;
  }
  const reader = res.body.getReader();
  const decoder = new TextDecoder('utf-8');
  let ended = false;
  return {
    async read() {
      for (;;) {
        if (ended) return null;
        const { done, value } = await reader.read();
        if (done) {
          ended = true;
          const rest = decoder.decode();
          return rest === '' ? null : rest;
        }
        const text = decoder.decode(value, { stream: true });
        if (text !== '') return text;
      }
    },
    cancel: () => void reader.cancel().catch(() => {}),
  };
}

/**
 * The held body: its text, or for a body over LARGE_BODY_CHARS its pieces. Fails with the abort
 * failure when `signal` fires on the way.
 */
export async function readReplyBody(
  token: string,
  signal?: AbortSignal,
  options: ReadReplyOptions = {},
): Promise<string | LargeBody> {
  const { onHead, headChars = 0 } = options;
  if (signal?.aborted) throw abortError();
  const reader = isDesktopShell() ? bridgeReader(token) : await fetchReader(token, signal);
  const pieces: string[] = [];
  let received = 0;
  let headTold = false;
  let framed = performance.now();
  // Stop the transfer itself, not only the wait for it.
  const stop = () => reader.cancel();
  signal?.addEventListener('abort', stop, { once: true });
  try {
    for (;;) {
      const value = await reader.read();
      if (value === null) break;
      if (signal?.aborted) throw abortError();
      pieces.push(value);
      received += value.length;
      if (!headTold && onHead && received >= headChars) {
        headTold = true;
        onHead(largeBody(pieces.slice()));
        // Let the first screen show before the rest comes in.
        await nextFrame();
        framed = performance.now();
      } else if (performance.now() - framed > FRAME_EVERY_MS) {
        await nextFrame();
        framed = performance.now();
      }
    }
  } catch (e) {
    reader.cancel();
    if (signal?.aborted || (e instanceof Error && e.name === 'AbortError')) throw abortError();
    throw `NetworkError: the response body could not be read (${e instanceof Error ? e.message : String(e)})`;
  } finally {
    signal?.removeEventListener('abort', stop);
  }
  if (signal?.aborted) throw abortError();
  return received <= LARGE_BODY_CHARS ? pieces.join('') : largeBody(pieces);
}

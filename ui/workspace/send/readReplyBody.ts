// A large reply body that the host holds instead of putting it into the command's answer: read
// through the page's own origin in pieces, so the window handles many small tasks rather than one
// answer of tens of megabytes.

import { abortError } from './abortError';

/** Where the host serves a held body, followed by its token. */
export const REPLY_BODY_PATH = '/__reply/';

export function replyBodyUrl(token: string): string {
  return new URL(REPLY_BODY_PATH + encodeURIComponent(token), window.location.href).toString();
}

export interface ReadReplyOptions {
  /** Told once, with the text so far, when at least `headChars` characters have arrived. */
  onHead?: (text: string) => void;
  headChars?: number;
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 100); // no frames in a hidden page
    requestAnimationFrame(() => setTimeout(() => (clearTimeout(timer), resolve()), 0));
  });
}

/** The text of the held body; fails with the abort failure when `signal` fires on the way. */
export async function readReplyBody(
  token: string,
  signal?: AbortSignal,
  options: ReadReplyOptions = {},
): Promise<string> {
  const { onHead, headChars = 0 } = options;
  if (signal?.aborted) throw abortError();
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
  const pieces: string[] = [];
  let received = 0;
  let headTold = false;
  // Stop the transfer itself, not only the wait for it.
  const stop = () => void reader.cancel().catch(() => {});
  signal?.addEventListener('abort', stop, { once: true });
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (signal?.aborted) throw abortError();
      const piece = decoder.decode(value, { stream: true });
      pieces.push(piece);
      received += piece.length;
      if (!headTold && onHead && received >= headChars) {
        headTold = true;
        onHead(pieces.join(''));
        // While pieces keep coming the page may not get to paint; let the first screen show.
        await nextFrame();
      }
    }
  } catch (e) {
    void reader.cancel().catch(() => {});
    if (signal?.aborted || (e instanceof Error && e.name === 'AbortError')) throw abortError();
    throw `NetworkError: the response body could not be read (${e instanceof Error ? e.message : String(e)})`;
  } finally {
    signal?.removeEventListener('abort', stop);
  }
  if (signal?.aborted) throw abortError();
  pieces.push(decoder.decode());
  return pieces.join('');
}

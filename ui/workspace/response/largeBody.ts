// A response body of many megabytes kept as the pieces of text it arrived in. Joining tens of
// megabytes into one string holds the window for a second or more here (fresh memory is slow to
// touch the first time), so the viewer works on the pieces and the whole text is made only when
// something asks for all of it (a preview, a model, an example saved from the response).
import type { StoredResponseInfo } from '../../model';

/** Held bodies above this many characters stay in pieces; smaller ones are joined at once. */
export const LARGE_BODY_CHARS = 4 * 1024 * 1024;

/** A text made of pieces, read by offset as if it were one. */
export class ChunkedText {
  /** Offset of each piece. */
  private readonly starts: number[] = [];
  readonly length: number;
  private last = 0;

  constructor(readonly chunks: readonly string[]) {
    let at = 0;
    for (const c of chunks) {
      this.starts.push(at);
      at += c.length;
    }
    this.length = at;
  }

  /** The piece holding offset `at` (at < length). */
  private find(at: number): number {
    const { starts } = this;
    let i = this.last;
    if (!(starts[i] <= at && at < starts[i] + this.chunks[i].length)) {
      let lo = 0;
      let hi = starts.length - 1;
      while (lo < hi) {
        const mid = (lo + hi + 1) >> 1;
        if (starts[mid] <= at) lo = mid;
        else hi = mid - 1;
      }
      i = lo;
    }
    this.last = i;
    return i;
  }

  /** The piece holding `at`, with its offset. */
  pieceAt(at: number): { start: number; piece: string } {
    const i = this.find(at);
    return { start: this.starts[i], piece: this.chunks[i] };
  }

  /** The text [start, end); a new string only when it spans pieces. */
  slice(start: number, end: number): string {
    end = Math.min(end, this.length);
    if (start >= end) return '';
    const parts: string[] = [];
    let at = start;
    while (at < end) {
      const i = this.find(at);
      const s = this.starts[i];
      const piece = this.chunks[i].slice(at - s, Math.min(this.chunks[i].length, end - s));
      parts.push(piece);
      at += piece.length;
    }
    return parts.length === 1 ? parts[0] : parts.join('');
  }
}

export class LargeBody {
  private joined: string | undefined;

  /** `head` is the start of the text (at least what the store keeps of a body). */
  constructor(
    readonly pieces: ChunkedText,
    readonly head: string,
  ) {}

  get length(): number {
    return this.pieces.length;
  }

  /** The whole text, joined once on first use. */
  text(): string {
    if (this.joined === undefined) this.joined = this.pieces.chunks.join('');
    return this.joined;
  }
}

const largeBodies = new WeakMap<object, LargeBody>();

/** The pieces behind a response made by `responseWithLargeBody`, if it is one. */
export function largeBodyOf(response: StoredResponseInfo | null | undefined): LargeBody | undefined {
  return response ? largeBodies.get(response) : undefined;
}

/**
 * A response whose `body` is joined from `large` when first asked for. Copies of it (spread,
 * JSON) carry the whole text, so nothing downstream ever sees a cut body.
 */
export function responseWithLargeBody(info: Omit<StoredResponseInfo, 'body'>, large: LargeBody): StoredResponseInfo {
  const response = {} as StoredResponseInfo;
  const define = (name: string, value: unknown) =>
    Object.defineProperty(response, name, { value, writable: true, enumerable: true, configurable: true });
  // Members in their usual order, so copies and stored records read the same as any response.
  define('status', info.status);
  define('statusText', info.statusText);
  define('ok', info.ok);
  define('timeMs', info.timeMs);
  define('sizeBytes', info.sizeBytes);
  define('headers', info.headers);
  Object.defineProperty(response, 'body', {
    enumerable: true,
    configurable: true,
    get: () => large.text(),
    set: (value: string) => {
      largeBodies.delete(response);
      define('body', value);
    },
  });
  define('contentType', info.contentType);
  largeBodies.set(response, large);
  return response;
}

// How body texts travel to the comparison worker. Each side keeps the same few texts by number.
// A text goes over once; a text that differs from one the worker holds only in a stretch (what
// typing makes) goes over as that stretch, so a pause in typing in a body of megabytes costs the
// window a few comparisons of memory, not an encoding of the whole text.

/** A body as it travels: a number the other side knows, the whole text, or an edit of a known one. */
export type SentText = {
  ref: number;
  /** The whole text as UTF-8 (transferred): the first `byteLength` bytes, or all. */
  bytes?: ArrayBuffer;
  byteLength?: number;
  /** The whole text, when UTF-8 would change it (lone surrogates). */
  text?: string;
  /** An edit of text `base`: its first `head` and last `tail` characters, `middle` between them. */
  edit?: { base: number; head: number; tail: number; middle: string };
};

/** The texts each side keeps, newest last. */
export const KEPT_TEXTS = 4;

/** An edit is sent only while its stretch is at most this share of the text. */
const EDIT_SHARE = 8;

export type KeptText = { ref: number; text: string };

/** Adds a text to a kept list, dropping the oldest beyond the limit (both sides do the same). */
export function keepText(kept: KeptText[], entry: KeptText): void {
  kept.push(entry);
  if (kept.length > KEPT_TEXTS) kept.shift();
}

// The longest m with a.slice(0, m) === b.slice(0, m) (or of the ends, with `fromEnd`). Comparing
// halves of slices is memory comparison, far faster here than a loop over characters.
function commonLength(a: string, b: string, limit: number, fromEnd: boolean): number {
  let low = 0;
  let high = limit;
  const part = (s: string, m: number) => (fromEnd ? s.slice(s.length - m) : s.slice(0, m));
  if (part(a, high) === part(b, high)) return high;
  while (high - low > 1) {
    const mid = (low + high) >>> 1;
    if (part(a, mid) === part(b, mid)) low = mid;
    else high = mid;
  }
  return low;
}

/** The shared start and end of two texts, as lengths that never overlap in either. */
export function sharedEnds(a: string, b: string): { head: number; tail: number } {
  const shorter = Math.min(a.length, b.length);
  const head = commonLength(a, b, shorter, false);
  const tail = commonLength(a, b, shorter - head, true);
  return { head, tail };
}

/** What `textToSend` decides: the text by number, as an edit, or whole (to be encoded). */
export type TextDraft = { ref: number; edit?: SentText['edit']; whole?: string };

/**
 * How `text` goes to the worker, given the texts it already holds; the text is added to `kept`
 * under a new number unless it is one of them.
 */
export function textToSend(text: string, kept: KeptText[], nextRef: () => number): TextDraft {
  const known = kept.find((s) => s.text === text);
  if (known) return { ref: known.ref };
  const ref = nextRef();
  let edit: SentText['edit'];
  for (let i = kept.length - 1; i >= 0 && !edit; i--) {
    const base = kept[i];
    // Only a text of about the same size can be a small edit of it.
    if (Math.abs(base.text.length - text.length) * EDIT_SHARE > text.length) continue;
    const { head, tail } = sharedEnds(base.text, text);
    const middle = text.slice(head, text.length - tail);
    if (middle.length * EDIT_SHARE <= text.length) edit = { base: base.ref, head, tail, middle };
  }
  keepText(kept, { ref, text });
  return edit ? { ref, edit } : { ref, whole: text };
}

const isWellFormed = (text: string) => (text as string & { isWellFormed?: () => boolean }).isWellFormed?.() ?? false;

/** The message form of a draft; a whole text is encoded now. */
export function sentNow(draft: TextDraft, transfer: ArrayBuffer[]): SentText {
  const { whole, ...rest } = draft;
  if (whole === undefined) return rest;
  if (!isWellFormed(whole)) return { ref: draft.ref, text: whole }; // UTF-8 would change a lone surrogate
  const bytes = new TextEncoder().encode(whole).buffer as ArrayBuffer;
  transfer.push(bytes);
  return { ref: draft.ref, bytes };
}

const ENCODE_CHARS = 1 << 18;
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The same, with a whole text of megabytes encoded in slices of about `sliceMs`. */
export async function sentInSlices(draft: TextDraft, transfer: ArrayBuffer[], sliceMs = 8): Promise<SentText> {
  const { whole } = draft;
  if (whole === undefined || whole.length <= ENCODE_CHARS || !isWellFormed(whole)) return sentNow(draft, transfer);
  const encoder = new TextEncoder();
  const buffer = new Uint8Array(whole.length * 3);
  let read = 0;
  let written = 0;
  while (read < whole.length) {
    await nextTask();
    const until = performance.now() + sliceMs;
    do {
      let end = Math.min(whole.length, read + ENCODE_CHARS);
      // A pair of surrogates stays in one piece.
      const last = whole.charCodeAt(end - 1);
      if (end < whole.length && last >= 0xd800 && last <= 0xdbff) end--;
      written += encoder.encodeInto(whole.slice(read, end), buffer.subarray(written)).written;
      read = end;
    } while (read < whole.length && performance.now() < until);
  }
  transfer.push(buffer.buffer);
  return { ref: draft.ref, bytes: buffer.buffer, byteLength: written };
}

/** The worker's side: the text a message stands for (kept for later ones), or none when unknown. */
export function textReceived(sent: SentText, kept: KeptText[], decoder: TextDecoder): string | undefined {
  let text: string | undefined;
  if (sent.text !== undefined) text = sent.text;
  else if (sent.bytes !== undefined) text = decoder.decode(new Uint8Array(sent.bytes, 0, sent.byteLength));
  else if (sent.edit) {
    const { base, head, tail, middle } = sent.edit;
    const from = kept.find((t) => t.ref === base)?.text;
    if (from === undefined) return undefined;
    text = from.slice(0, head) + middle + from.slice(from.length - tail);
  } else return kept.find((t) => t.ref === sent.ref)?.text;
  keepText(kept, { ref: sent.ref, text });
  return text;
}

// The text of an editor document, made once per document version and shared by its users (the
// hand-over to the owner, the JSON check, Beautify). A text given from outside is known without
// being rebuilt. A large document's text is built in slices, with the window free between them.

import type { Text } from '@codemirror/state';

/** Documents from this size on get their text in slices. */
export const SLICED_TEXT_CHARS = 200_000;
const SLICE_LINES = 5_000;

const texts = new WeakMap<Text, string>();
const building = new WeakMap<Text, Promise<string | undefined>>();

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Remembers `text` as the text of `doc`, unless the editor changed its line breaks on the way in. */
export function knowDocText(doc: Text, text: string): void {
  if (text.indexOf('\r') < 0) texts.set(doc, text);
}

// Joining lines gives one flat string; the document's own toString concatenates piece by piece,
// which this web engine pays for again when the string is first read.
function joinLines(doc: Text, from: number, to: number): string {
  const lines: string[] = [];
  for (const it = doc.iterLines(from, to); !it.next().done;) lines.push(it.value);
  return lines.join('\n');
}

/** The document's text, now. */
export function docText(doc: Text): string {
  let text = texts.get(doc);
  if (text === undefined) {
    text = doc.length >= SLICED_TEXT_CHARS ? joinLines(doc, 1, doc.lines + 1) : doc.toString();
    texts.set(doc, text);
  }
  return text;
}

/**
 * The document's text, built in slices of about `sliceMs`; undefined once `stale` says it is no
 * longer wanted. Callers asking for the same document share one build.
 */
export function docTextInSlices(doc: Text, stale: () => boolean, sliceMs = 8): Promise<string | undefined> {
  const known = texts.get(doc);
  if (known !== undefined) return Promise.resolve(known);
  if (doc.length < SLICED_TEXT_CHARS) return Promise.resolve(docText(doc));
  let build = building.get(doc);
  if (!build) {
    build = (async () => {
      const parts: string[] = [];
      for (let line = 1; line <= doc.lines;) {
        await nextTask();
        const done = texts.get(doc);
        if (done !== undefined) return done;
        if (stale()) return undefined;
        const until = performance.now() + sliceMs;
        do {
          const last = Math.min(doc.lines, line + SLICE_LINES - 1);
          parts.push(joinLines(doc, line, last + 1));
          line = last + 1;
        } while (line <= doc.lines && performance.now() < until);
      }
      const text = parts.join('\n');
      texts.set(doc, text);
      return text;
    })().finally(() => building.delete(doc));
    building.set(doc, build);
  }
  return build;
}

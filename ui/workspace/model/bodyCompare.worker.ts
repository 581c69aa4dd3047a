// Compares two request bodies as the unsaved-changes test does, away from the window's thread:
// reading a JSON body of megabytes takes seconds on a slow machine.
import type { SentText } from './bodyCompare';
import { requestBodiesEqual } from './requestModel';

type Question = { id: number; a: SentText & { bodyType: string }; b: SentText & { bodyType: string } };

// The texts the page sent, by number; the page sends each once and keeps track of the same four.
const texts: { ref: number; text: string }[] = [];
const decoder = new TextDecoder();

function textOf(sent: SentText): string | undefined {
  if (sent.bytes !== undefined || sent.text !== undefined) {
    const text = sent.text ?? decoder.decode(sent.bytes);
    texts.push({ ref: sent.ref, text });
    if (texts.length > 4) texts.shift();
    return text;
  }
  return texts.find((t) => t.ref === sent.ref)?.text;
}

self.onmessage = (e: MessageEvent<Question>) => {
  const { id, a, b } = e.data;
  let equal: boolean | null = null;
  try {
    const at = textOf(a);
    const bt = textOf(b);
    // A text this side no longer holds: the page answers itself.
    if (at !== undefined && bt !== undefined)
      equal = requestBodiesEqual(
        { bodyType: a.bodyType, body: at } as never,
        { bodyType: b.bodyType, body: bt } as never,
      );
  } catch {
    equal = null;
  }
  self.postMessage({ id, equal });
};

// Compares two request bodies as the unsaved-changes test does, away from the window's thread:
// reading a JSON body of megabytes takes seconds on a slow machine.
import { textReceived, type KeptText, type SentText } from './bodyCompareWire';
import { requestBodiesEqual } from './requestModel';

type Question = { id: number; a: SentText & { bodyType: string }; b: SentText & { bodyType: string } };

// The texts the page sent, by number; the page keeps track of the same ones.
const texts: KeptText[] = [];
const decoder = new TextDecoder();
const textOf = (sent: SentText) => textReceived(sent, texts, decoder);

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

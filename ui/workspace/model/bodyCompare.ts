// The body comparison of the unsaved-changes test, run in a worker when one can be started. The
// answer is the same as `requestBodiesEqual` gives on this thread; only where it runs differs.
import { requestBodiesEqual } from './requestModel';
import type { RequestModel } from './types';

type Body = Pick<RequestModel, 'bodyType' | 'body'>;
type Answer = { id: number; equal: boolean | null };
/** A body as it travels: its text once (as transferred UTF-8 bytes when that is lossless), then by number. */
export type SentText = { ref: number; bytes?: ArrayBuffer; text?: string };

let worker: Worker | null | undefined;
let nextId = 1;
let nextRef = 1;
const waiting = new Map<number, { a: Body; b: Body; resolve: (equal: boolean) => void }>();
// The texts the worker holds, newest last; it keeps as many (WORKER_TEXTS).
export const WORKER_TEXTS = 4;
const sent: { ref: number; text: string }[] = [];

function settleHere(id: number): void {
  const w = waiting.get(id);
  if (!w) return;
  waiting.delete(id);
  w.resolve(requestBodiesEqual(w.a, w.b));
}

function startWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === 'undefined') return null;
  try {
    const w = new Worker(new URL('./bodyCompare.worker.ts', import.meta.url), { type: 'module' });
    w.onmessage = (e: MessageEvent<Answer>) => {
      const entry = waiting.get(e.data.id);
      if (!entry) return;
      if (e.data.equal === null) settleHere(e.data.id);
      else {
        waiting.delete(e.data.id);
        entry.resolve(e.data.equal);
      }
    };
    // A worker that cannot run answers nothing: everything waiting is settled here instead.
    w.onerror = () => {
      worker = null;
      sent.length = 0;
      for (const id of [...waiting.keys()]) settleHere(id);
    };
    worker = w;
  } catch {
    worker = null;
  }
  return worker;
}

// Copying megabytes of text into a message costs the window hundreds of milliseconds here, while
// encoding it and handing the bytes over is cheap; and the baseline goes over only once.
function textToSend(text: string, transfer: ArrayBuffer[]): SentText {
  const known = sent.find((s) => s.text === text);
  if (known) return { ref: known.ref };
  const ref = nextRef++;
  sent.push({ ref, text });
  if (sent.length > WORKER_TEXTS) sent.shift();
  const wellFormed = (text as string & { isWellFormed?: () => boolean }).isWellFormed?.() ?? false;
  if (!wellFormed) return { ref, text }; // UTF-8 would change a lone surrogate
  const bytes = new TextEncoder().encode(text).buffer as ArrayBuffer;
  transfer.push(bytes);
  return { ref, bytes };
}

/** Whether the bodies say the same, as `requestBodiesEqual` decides it. */
export function compareBodiesOffThread(a: Body, b: Body): Promise<boolean> {
  return new Promise((resolve) => {
    const id = nextId++;
    waiting.set(id, { a: { bodyType: a.bodyType, body: a.body }, b: { bodyType: b.bodyType, body: b.body }, resolve });
    const w = startWorker();
    if (!w) {
      // No worker here (tests, old engines): answer on this thread, but never inside the call.
      setTimeout(() => settleHere(id), 0);
      return;
    }
    const transfer: ArrayBuffer[] = [];
    const message = {
      id,
      a: { bodyType: a.bodyType, ...textToSend(a.body, transfer) },
      b: { bodyType: b.bodyType, ...textToSend(b.body, transfer) },
    };
    w.postMessage(message, transfer);
  });
}

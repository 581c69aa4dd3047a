// The body comparison of the unsaved-changes test, run in a worker when one can be started. The
// answer is the same as `requestBodiesEqual` gives on this thread; only where it runs differs.
import { sentInSlices, textToSend, type KeptText } from './bodyCompareWire';
import { requestBodiesEqual } from './requestModel';
import type { RequestModel } from './types';

type Body = Pick<RequestModel, 'bodyType' | 'body'>;
type Answer = { id: number; equal: boolean | null };

let worker: Worker | null | undefined;
let nextId = 1;
let nextRef = 1;
const waiting = new Map<number, { a: Body; b: Body; resolve: (equal: boolean) => void }>();
// The texts the worker holds, newest last.
const sent: KeptText[] = [];
const takeRef = () => nextRef++;
let posting: Promise<void> = Promise.resolve();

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
    // Decided now, in the order the worker keeps the texts; sent in that order too, once a text
    // that has to go whole is encoded (in slices, when it is large).
    const da = textToSend(a.body, sent, takeRef);
    const db = textToSend(b.body, sent, takeRef);
    posting = posting
      .then(async () => {
        const transfer: ArrayBuffer[] = [];
        const sa = await sentInSlices(da, transfer);
        const sb = await sentInSlices(db, transfer);
        const message = { id, a: { bodyType: a.bodyType, ...sa }, b: { bodyType: b.bodyType, ...sb } };
        // A worker that failed meanwhile has had everything waiting answered here.
        if (worker === w) w.postMessage(message, transfer);
      })
      .catch(() => settleHere(id));
  });
}

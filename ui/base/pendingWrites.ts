// Writes that must not be cut off by the process exit: a deferred save registers a flush, a write
// in flight registers its promise. `closeApp` settles them all, but waits at most `limitMs`.
import { pendingInvokes } from './native';

type Flush = () => unknown;

// Native writes that an exit must not cut off: the display store's changes, and a send that asked
// for a request-log line (the line is appended before the send answers).
const DISPLAY_WRITES = new Set([
  'set_response_display_cmd',
  'touch_response_display_cmd',
  'clear_response_display_cmd',
]);
function isNativeWrite(cmd: string, args: Record<string, unknown>): boolean {
  return DISPLAY_WRITES.has(cmd) || (cmd === 'send_http_request' && args.logRequest === true);
}

const flushes = new Set<Flush>();
const inFlight = new Set<Promise<unknown>>();

/** Registers a flush that runs before the exit (for example the deferred save of open tabs). */
export function registerExitFlush(flush: Flush): () => void {
  flushes.add(flush);
  return () => {
    flushes.delete(flush);
  };
}

/** Keeps the exit waiting for this write; returns the same promise. */
export function trackPendingWrite<T>(write: Promise<T>): Promise<T> {
  inFlight.add(write);
  const done = () => inFlight.delete(write);
  write.then(done, done);
  return write;
}

export const EXIT_WRITE_WAIT_MS = 1000;

export async function settlePendingWrites(limitMs = EXIT_WRITE_WAIT_MS): Promise<void> {
  const work: Promise<unknown>[] = [];
  for (const flush of [...flushes]) {
    try {
      work.push(Promise.resolve(flush()));
    } catch {
      // a failing flush must not keep the window open
    }
  }
  work.push(...inFlight, ...pendingInvokes(isNativeWrite));
  if (work.length === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  await Promise.race([
    Promise.allSettled(work),
    new Promise<void>((resolve) => {
      timer = setTimeout(resolve, limitMs);
    }),
  ]);
  clearTimeout(timer);
}

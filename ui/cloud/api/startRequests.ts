// The start page's server requests, sent before the interface's script has loaded. The requests
// the workspace page made before its first render (the workspace list and tree) are written down
// without their session; at the next start the host sends them with the stored session as the
// program starts, public/start-requests.js takes their answers over as the document starts (or
// sends them itself), and the transport takes an answer over only for a request identical to its
// own. Anything else is left unused.
import { invoke, isDesktopShell } from '../../base/native';
import { onSessionTeardown } from '../session/sessionTeardown';

/** Where the written-down requests live; read by public/start-requests.js. */
export const START_REQUESTS_KEY = 'kelu-start-requests';
/** Stands for the session in a written-down request's Authorization header. */
export const SESSION_MARK = '\u0000session';
/** An early answer left unused this long after the page started is not taken any more. */
export const START_REPLY_LIFETIME_MS = 15000;

type Args = Record<string, unknown>;

/** The page side of public/start-requests.js. */
type StartReplies = {
  ready: Promise<void>;
  take(key: string): Promise<unknown> | null;
};

declare global {
  interface Window {
    __keluStartReplies?: StartReplies;
  }
}

/** A request's arguments as one text, keys sorted, without its id (the same in start-requests.js). */
export function requestKey(args: Args): string {
  const sorted = (v: unknown): unknown => {
    if (Array.isArray(v)) return v.map(sorted);
    if (v === null || typeof v !== 'object') return v;
    const out: Args = {};
    for (const k of Object.keys(v).sort()) if (k !== 'requestId') out[k] = sorted((v as Args)[k]);
    return out;
  };
  return JSON.stringify(sorted(args));
}

/** The early answer to a request with exactly these arguments, once; null when there is none. */
export async function takeStartReply(args: Args): Promise<unknown> {
  const early = typeof window === 'undefined' ? undefined : window.__keluStartReplies;
  if (!early || args.method !== 'GET' || performance.now() > START_REPLY_LIFETIME_MS) return null;
  // The early requests leave once the session is read, as the page's own do; a store that is
  // slow to answer does not hold this request back for long.
  await Promise.race([early.ready, new Promise((resolve) => setTimeout(resolve, 250))]);
  return early.take(requestKey(args));
}

/** Whether the last start wrote its requests down: it was a signed-in start of the workspace page. */
export function hasStartPlan(): boolean {
  try {
    return window.localStorage.getItem(START_REQUESTS_KEY) !== null;
  } catch {
    return false;
  }
}

let recording: Args[] | null = null;

/** From now on, successful GET requests are noted (until `endStartRecording`). */
export function beginStartRecording(): void {
  recording = [];
}

/** A successful request, noted while recording; only one carrying the session is kept. */
export function noteStartRequest(args: Args, status: number): void {
  if (!recording || args.method !== 'GET' || status < 200 || status > 299) return;
  const headers = args.headers as Record<string, string> | undefined;
  if (typeof headers?.Authorization !== 'string' || !/^Bearer \S/.test(headers.Authorization)) return;
  const copy: Args = { ...args, headers: { ...headers, Authorization: SESSION_MARK } };
  delete copy.requestId;
  recording.push(copy);
}

/** Ends the recording and writes the noted requests down for the next start (none: keeps the last). */
export function endStartRecording(): void {
  const requests = recording;
  recording = null;
  if (!requests?.length) return;
  try {
    window.localStorage.setItem(START_REQUESTS_KEY, JSON.stringify({ requests }));
  } catch {
    // Storage refused: the next start sends its requests when its script has loaded.
  }
  // The host sends them as the program starts, before the page exists.
  writeHostPlan(requests);
}

function writeHostPlan(requests: Args[]): void {
  if (!isDesktopShell()) return;
  invoke('set_start_requests_cmd', { requests }).catch(() => {
    // Not written: the next start sends them from the page.
  });
}

// Another member's requests are not sent for the next one.
onSessionTeardown(() => {
  recording = null;
  writeHostPlan([]);
  try {
    window.localStorage.removeItem(START_REQUESTS_KEY);
  } catch {
    // nothing stored
  }
});

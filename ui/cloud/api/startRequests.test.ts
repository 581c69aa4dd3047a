import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runSessionTeardown } from '../session/sessionTeardown';
import {
  START_REQUESTS_KEY,
  beginStartRecording,
  endStartRecording,
  noteStartRequest,
  takeStartReply,
} from './startRequests';

const earlyScript = readFileSync(resolve(import.meta.dirname, '../../public/start-requests.js'), 'utf8');

const get = (url: string, token: string, requestId = 'page-id') => ({
  requestId,
  method: 'GET',
  url,
  headers: { Accept: 'application/json, text/plain, */*', Authorization: `Bearer ${token}` },
  body: null,
  useSystemProxy: false,
  logRequest: false,
});
const LIST = 'http://127.0.0.1:8787/api/users/workspaces';
const TREE = 'http://127.0.0.1:8787/api/users/workspaces/7';

/**
 * A start: the host hands over `fromHost` as its early answers, the bridge answers the session
 * read with `stored` and each request with its URL.
 */
function startPage(stored: unknown, fromHost: unknown[] = []) {
  const invoke = vi.fn((cmd: string, args: { url?: string }) =>
    Promise.resolve(
      cmd === 'take_start_replies_cmd'
        ? { replies: fromHost }
        : cmd === 'read_credential_cmd'
          ? stored
          : { status: 200, body: `early ${args.url}` },
    ),
  );
  (window as unknown as { __KELU__: unknown }).__KELU__ = { invoke };
  window.eval(earlyScript);
  return invoke;
}

function recordStart(token: string) {
  beginStartRecording();
  noteStartRequest(get(LIST, token), 200);
  noteStartRequest(get(TREE, token), 200);
  noteStartRequest({ ...get(TREE, token), method: 'POST' }, 200);
  noteStartRequest(get(`${TREE}/missing`, token), 404);
  noteStartRequest({ ...get(TREE, token), headers: {} }, 200);
  endStartRecording();
}

beforeEach(() => {
  window.localStorage.clear();
  window.history.replaceState(null, '', '/');
  vi.spyOn(performance, 'now').mockReturnValue(300);
});
afterEach(() => {
  vi.restoreAllMocks();
  delete (window as unknown as { __KELU__?: unknown }).__KELU__;
  delete window.__keluStartReplies;
});

describe('start requests', () => {
  it('writes down the successful GETs with the session, sends them early and hands each over once', async () => {
    recordStart('old token');
    const stored = window.localStorage.getItem(START_REQUESTS_KEY)!;
    expect(stored).not.toContain('old token');
    expect(JSON.parse(stored).requests.map((r: { url: string }) => r.url)).toEqual([LIST, TREE]);

    const invoke = startPage('  new token ');
    await window.__keluStartReplies!.ready;
    const sent = invoke.mock.calls.filter(([cmd]) => cmd === 'send_http_request').map(([, a]) => a);
    expect(sent.map((a) => [a.url, (a as { headers: Record<string, string> }).headers.Authorization])).toEqual([
      [LIST, 'Bearer new token'],
      [TREE, 'Bearer new token'],
    ]);
    expect(new Set(sent.map((a) => (a as { requestId: string }).requestId)).size).toBe(2);

    await expect(takeStartReply(get(TREE, 'new token'))).resolves.toEqual({ status: 200, body: `early ${TREE}` });
    await expect(takeStartReply(get(TREE, 'new token'))).resolves.toBeNull();
    // Not the same request: another session, another header, too late.
    await expect(takeStartReply(get(LIST, 'other token'))).resolves.toBeNull();
    await expect(takeStartReply({ ...get(LIST, 'new token'), useSystemProxy: true })).resolves.toBeNull();
    vi.spyOn(performance, 'now').mockReturnValue(16000);
    await expect(takeStartReply(get(LIST, 'new token'))).resolves.toBeNull();
  });

  it("takes the host's early answers over without reading the session, once, for an identical request", async () => {
    recordStart('token');
    const { requestId: _, ...sent } = get(TREE, 'token');
    const invoke = startPage(null, [{ request: sent, reply: { status: 200, body: 'from the host' } }]);
    await window.__keluStartReplies!.ready;
    expect(invoke.mock.calls.map(([cmd]) => cmd)).toEqual(['take_start_replies_cmd']);
    await expect(takeStartReply(get(TREE, 'other token'))).resolves.toBeNull();
    await expect(takeStartReply(get(TREE, 'token', 'another id'))).resolves.toEqual({
      status: 200,
      body: 'from the host',
    });
    await expect(takeStartReply(get(TREE, 'token'))).resolves.toBeNull();
    await expect(takeStartReply(get(LIST, 'token'))).resolves.toBeNull();
  });

  it.each([
    ['no session is stored', null, '/'],
    ['the stored session is blank', '  ', '/'],
    ['another page opens', 'token', '/export-docs'],
  ])('sends nothing when %s', async (_, stored, path) => {
    recordStart('token');
    window.history.replaceState(null, '', path);
    const invoke = startPage(stored);
    await window.__keluStartReplies?.ready;
    expect(invoke.mock.calls.filter(([cmd]) => cmd === 'send_http_request')).toEqual([]);
    await expect(takeStartReply(get(LIST, 'token'))).resolves.toBeNull();
  });

  it('hands the written requests to the host for its next start, and none after signing out', () => {
    const invoke = vi.fn((_cmd: string, _args: unknown) => Promise.resolve(null));
    (window as unknown as { __KELU__: unknown }).__KELU__ = { invoke };
    recordStart('token');
    const plans = () =>
      invoke.mock.calls
        .filter(([cmd]) => cmd === 'set_start_requests_cmd')
        .map(([, a]) => (a as { requests: { url: string }[] }).requests);
    expect(plans().map((p) => p.map((r) => r.url))).toEqual([[LIST, TREE]]);
    expect(JSON.stringify(plans())).not.toContain('token');
    runSessionTeardown();
    expect(plans().at(-1)).toEqual([]);
  });

  it('a start without requests keeps the last ones; signing out forgets them', () => {
    recordStart('token');
    beginStartRecording();
    endStartRecording();
    expect(window.localStorage.getItem(START_REQUESTS_KEY)).not.toBeNull();
    runSessionTeardown();
    expect(window.localStorage.getItem(START_REQUESTS_KEY)).toBeNull();
  });
});

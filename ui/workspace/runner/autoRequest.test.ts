import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Workspace } from '../../model';
import {
  applyAutoRunHistory,
  autoRunExamplePayload,
  autoRunProgress,
  collectProjectRequests,
  idleRow,
  readAutoRunHistory,
  runAutoRequest,
  writeAutoRunHistory,
  type AutoRunRow,
} from './autoRequest';

// A plain function in front of the spy: the spy never sees a rejected promise of its own.
const engine = vi.hoisted(() => ({ calls: [] as unknown[][], answer: (): Promise<unknown> => Promise.resolve() }));
vi.mock('../send/executeRequest', () => ({
  executeRequest: (...args: unknown[]) => {
    engine.calls.push(args);
    return engine.answer();
  },
}));

const r = (id: number, extra: Record<string, unknown> = {}) => ({
  id,
  name: `r${id}`,
  method: 'GET',
  url: `http://h/${id}`,
  ...extra,
});
const workspace = {
  projects: [
    {
      id: '7',
      folders: [
        { id: 1, name: 'A', requests: [r(1), r(2)], children: [{ id: 2, name: 'B', requests: [r(3)], children: [] }] },
        { id: 3, name: 'C', requests: [r(4)], children: [] },
      ],
    },
  ],
} as unknown as Workspace;

const ok = (patch = {}) => ({
  status: 200,
  statusText: 'OK',
  ok: true,
  timeMs: 5,
  sizeBytes: 2,
  headers: {},
  body: '{}',
  contentType: 'application/json',
  ...patch,
});

describe('collectProjectRequests', () => {
  it('walks folders depth first, own requests first, matching the project id as a number', () => {
    expect(collectProjectRequests(workspace, 7).map((t) => [t.requestId, t.folderId, t.projectId])).toEqual([
      [1, 1, 7],
      [2, 1, 7],
      [3, 2, 7],
      [4, 3, 7],
    ]);
    expect(collectProjectRequests(workspace, 8)).toEqual([]);
    expect(collectProjectRequests(null, 7)).toEqual([]);
  });
});

describe('history', () => {
  beforeEach(() => localStorage.clear());
  const targets = collectProjectRequests(workspace, 7);

  it('round-trips the rows in the stored member order and applies them by request id', () => {
    const rows: AutoRunRow[] = targets.map(idleRow);
    rows[1] = { ...rows[1], status: 'success', statusCode: 404, message: 'Not Found', durationMs: 12 };
    writeAutoRunHistory(3, 7, rows);
    const text = localStorage.getItem('kelu-auto-request-history:3:7')!;
    expect(Object.keys(JSON.parse(text)[0])).toEqual([
      'requestId',
      'name',
      'method',
      'url',
      'status',
      'statusCode',
      'message',
      'durationMs',
    ]);
    const applied = applyAutoRunHistory(
      readAutoRunHistory(3, 7),
      [...targets, { ...targets[0], requestId: 99 }].map(idleRow),
    );
    expect(applied.map((a) => a.status)).toEqual(['idle', 'success', 'idle', 'idle', 'idle']);
    expect(applied[1]).toMatchObject({ statusCode: 404, message: 'Not Found', durationMs: 12 });
  });

  it.each(['not json', '{"a":1}', ''])('reads %j as no history', (text) => {
    localStorage.setItem('kelu-auto-request-history:3:7', text);
    expect(readAutoRunHistory(3, 7)).toEqual([]);
  });

  it('counts completed rows and rounds the percentage', () => {
    const rows = targets.map(idleRow);
    rows[0].status = 'success';
    rows[1].status = 'error';
    rows[2].status = 'skipped';
    expect(autoRunProgress(rows)).toEqual({ completed: 3, percent: 75 });
    expect(autoRunProgress([])).toEqual({ completed: 0, percent: 0 });
  });
});

describe('runAutoRequest', () => {
  beforeEach(() => {
    engine.calls = [];
    engine.answer = () => Promise.resolve();
  });
  const target = (extra: Record<string, unknown>) => ({
    requestId: 1,
    folderId: 1,
    projectId: 7,
    request: r(1, extra),
  });
  const vars = [{ name: 'host', value: 'api.test' }];

  it('sends the saved record with variables, merged headers, auth and the content type', async () => {
    engine.answer = async () => ok({ timeMs: 0 });
    const outcome = await runAutoRequest(
      target({
        method: 'POST',
        url: '{{host}}/x',
        headers: JSON.stringify([
          { key: 'X-A', value: '1' },
          { key: 'x-a', value: '2' },
          { key: 'Content-Type', value: 'text/plain' },
        ]),
        body_type: 'json',
        body: '{"a":{{n}}}',
        auth_type: 'bearer_token',
        auth: JSON.stringify({ token: '{{host}}' }),
      }),
      vars,
      true,
      'http://proxy:1',
      'u',
      'p',
    );
    const [input] = engine.calls[0];
    expect(input).toMatchObject({
      method: 'POST',
      url: 'http://api.test/x',
      headers: { 'x-a': '1, 2', 'content-type': 'text/plain', authorization: 'Bearer api.test' },
      body: '{"a":{{n}}}',
      useSystemProxy: true,
      customProxyUrl: 'http://proxy:1',
    });
    expect('response' in outcome && outcome.response.timeMs).toBeGreaterThanOrEqual(0);
  });

  it.each([
    ['a missing URL', { url: '' }, undefined, 'Missing URL'],
    ['a native failure text', {}, 'NetworkError: connection refused', 'NetworkError: connection refused'],
    ['an error object', {}, new Error('boom'), 'boom'],
    ['anything else', {}, { odd: true }, 'Request failed'],
  ])('reports %s', async (_name, extra, failure, message) => {
    if (failure !== undefined) engine.answer = () => Promise.reject(failure);
    expect(await runAutoRequest(target(extra), [], false, '', '', '')).toEqual({ error: message });
  });

  it('names the example after the request and the status', () => {
    const payload = autoRunExamplePayload(target({ name: 'List users' }), ok({ status: 404, statusText: 'Not Found' }));
    expect(payload.name).toBe('List users — 404');
    expect(Object.keys(payload)).toEqual([
      'name',
      'method',
      'url',
      'params',
      'body_type',
      'body',
      'headers',
      'response',
      'response_info',
    ]);
  });
});

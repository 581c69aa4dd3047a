import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { workspaceQueryKey } from '../query/queryKeys';
import { clearMemberSession, resetSessionEnd, saveMemberToken } from '../session/memberSession';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { ChannelAuthError, makeChannelAuthorizer, setChannelAuthTransport } from './channelAuth';
import { fakeFactory, setPageHidden, testConfig } from './fakeSocket.testkit';
import { stopHeartbeatMonitor } from './heartbeat';
import {
  disconnectRealtime,
  ensureRealtimeClient,
  reconnectRealtime,
  resetRealtimeModule,
  setRealtimeTestHooks,
} from './realtimeClient';
import { useRealtimeStatusStore } from './realtimeStatusStore';
import { useRealtimeConnection } from './useRealtimeConnection';

const initial = useRealtimeStatusStore.getState();
let fake: ReturnType<typeof fakeFactory>;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-06-01T10:00:00Z'));
  resetRealtimeModule();
  fake = fakeFactory();
  setRealtimeTestHooks({ factory: fake.factory, config: testConfig });
  useRealtimeStatusStore.setState({ ...initial });
  resetSessionEnd();
  await saveMemberToken('token-a');
  setPageHidden(false);
});

afterEach(() => {
  cleanup();
  stopHeartbeatMonitor();
  disconnectRealtime(true);
  setChannelAuthTransport(null);
  resetSessionEnd();
  vi.useRealTimers();
});

const status = () => useRealtimeStatusStore.getState().status;

describe('ensureRealtimeClient', () => {
  it.each([
    ['no session', () => clearMemberSession(), {}],
    ['the session-expired dialog open', () => useSessionExpiredStore.getState().open(), {}],
    ['an empty key', () => {}, { appKey: ' ' }],
    ['an empty host', () => {}, { host: '' }],
    ['an empty REST base', () => {}, { apiBaseUrl: '' }],
  ])('is unconfigured with %s', (_name, arrange, config) => {
    setRealtimeTestHooks({ config: { ...testConfig, ...config } });
    arrange();
    expect(ensureRealtimeClient()).toBeNull();
    expect(status()).toBe('unconfigured');
    expect(fake.made).toHaveLength(0);
  });

  it('keeps one client per token and builds a new one for a new token', async () => {
    const a = ensureRealtimeClient();
    expect(ensureRealtimeClient()).toBe(a);
    expect(fake.last().options).toMatchObject({ appKey: 'key', host: '127.0.0.1', port: 1, useTls: false });
    await saveMemberToken('token-b');
    const b = ensureRealtimeClient();
    expect(b).not.toBe(a);
    expect(fake.made[0].disconnected).toBe(true);
  });

  it('follows the socket states and records the loss', () => {
    ensureRealtimeClient();
    expect(status()).toBe('connecting');
    act(() => fake.last().setState('connected'));
    expect(status()).toBe('connected');
    act(() => fake.last().fire('disconnected'));
    const s = useRealtimeStatusStore.getState();
    expect([s.status, s.lastDisconnectReason, s.heartbeatHealthy]).toEqual([
      'disconnected',
      'WebSocket disconnected',
      false,
    ]);
    expect(s.lastDisconnectedAt).toBe(Date.now());
  });

  it('counts pongs in both directions and any frame as a sign of life', () => {
    ensureRealtimeClient();
    act(() => fake.last().setState('connected'));
    const socket = fake.last().socket;
    useRealtimeStatusStore.getState().setHeartbeatHealthy(false);
    socket.receive('{"event":"pusher_internal:subscription_succeeded"}');
    expect(useRealtimeStatusStore.getState().heartbeatHealthy).toBe(true);
    expect(useRealtimeStatusStore.getState().lastPongAt).toBeNull();
    vi.advanceTimersByTime(1000);
    socket.send('{"event":"pusher:pong","data":{}}');
    expect(useRealtimeStatusStore.getState().lastPongAt).toBe(Date.now());
    expect(socket.sent).toEqual(['{"event":"pusher:pong","data":{}}']);
  });
});

describe('reconnectRealtime', () => {
  it('builds one new client for two calls 100 ms apart', () => {
    ensureRealtimeClient();
    vi.advanceTimersByTime(1000);
    const first = reconnectRealtime();
    vi.advanceTimersByTime(100);
    expect(reconnectRealtime()).toBe(first);
    expect(fake.made).toHaveLength(2);
    expect(useRealtimeStatusStore.getState().reconnectSession).toBe(1);
    vi.advanceTimersByTime(500);
    reconnectRealtime();
    expect(fake.made).toHaveLength(3);
  });

  it('ends the session when there is none to reconnect', () => {
    clearMemberSession();
    expect(reconnectRealtime()).toBeNull();
    expect(useSessionExpiredStore.getState().isOpen).toBe(true);
    expect(status()).toBe('unconfigured');
  });
});

function renderConnection(qc = new QueryClient()) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={qc}>{children}</QueryClientProvider>
  );
  return renderHook(() => useRealtimeConnection(7), { wrapper });
}

describe('useRealtimeConnection', () => {
  it('retries after 2, 5, 10 and then every 30 s, and starts over after a success', () => {
    renderConnection();
    expect(fake.made).toHaveLength(1);
    const failLatest = () => act(() => fake.last().setState('unavailable'));
    failLatest();
    const waits = [2000, 5000, 10_000, 30_000, 30_000];
    for (const [i, wait] of waits.entries()) {
      act(() => vi.advanceTimersByTime(wait - 1));
      expect(fake.made).toHaveLength(i + 1);
      act(() => vi.advanceTimersByTime(1));
      expect(fake.made).toHaveLength(i + 2);
      failLatest();
    }
    act(() => fake.last().setState('connected'));
    failLatest();
    act(() => vi.advanceTimersByTime(2000));
    expect(fake.made).toHaveLength(waits.length + 2);
  });

  it('rebuilds a connection after 3 s or more hidden, not after less', () => {
    renderConnection();
    act(() => fake.last().setState('connected'));
    act(() => setPageHidden(true));
    act(() => vi.advanceTimersByTime(2000));
    act(() => setPageHidden(false));
    expect(fake.made).toHaveLength(1);
    act(() => setPageHidden(true));
    act(() => vi.advanceTimersByTime(4000));
    act(() => setPageHidden(false));
    expect(fake.made).toHaveLength(2);
  });

  it('rebuilds a client stuck connecting once for two focuses within 5 s after an absence', () => {
    renderConnection();
    act(() => setPageHidden(true));
    act(() => vi.advanceTimersByTime(3000));
    act(() => setPageHidden(false));
    expect(fake.made).toHaveLength(2);
    act(() => vi.advanceTimersByTime(1000));
    act(() => setPageHidden(true));
    act(() => vi.advanceTimersByTime(3000));
    act(() => setPageHidden(false));
    expect(fake.made).toHaveLength(2);
  });

  it('notices a socket that closed while connected, reconnects, and reloads the tree once live again', () => {
    const qc = new QueryClient();
    qc.setQueryData(workspaceQueryKey(7), { id: 7, projects: [] });
    renderConnection(qc);
    act(() => fake.last().setState('connected'));
    fake.last().socket.readyState = 2;
    act(() => vi.advanceTimersByTime(10_000));
    expect(useRealtimeStatusStore.getState().lastDisconnectReason).toBe('WebSocket is not open');
    expect(fake.made).toHaveLength(2);
    expect(qc.getQueryState(workspaceQueryKey(7))?.isInvalidated).toBe(false);
    const before = useRealtimeStatusStore.getState().reconnectSession;
    act(() => fake.last().setState('connected'));
    expect(qc.getQueryState(workspaceQueryKey(7))?.isInvalidated).toBe(true);
    expect(useRealtimeStatusStore.getState().reconnectSession).toBe(before + 1);
  });

  it('stays unconfigured and builds nothing while signed out', () => {
    clearMemberSession();
    renderConnection();
    expect(status()).toBe('unconfigured');
    expect(fake.made).toHaveLength(0);
  });
});

describe('channel authoriser', () => {
  it.each([
    [200, null, { auth: 'key:sig' }],
    [500, 'Auth failed (500)', null],
    [401, 'Unauthorized', null],
  ])('answers %i', async (code, error, data) => {
    const seen: unknown[] = [];
    setChannelAuthTransport(async (url, headers, body) => {
      seen.push({ url, headers, body: JSON.parse(body) });
      return { status: code, data: { auth: 'key:sig' } };
    });
    const done = await new Promise<[Error | null, unknown]>((resolve) =>
      makeChannelAuthorizer(testConfig.authUrl)({ socketId: '1.2', channelName: 'private-workspace.7' }, (e, d) =>
        resolve([e, d]),
      ),
    );
    expect([done[0]?.message ?? null, done[1]]).toEqual([error, data]);
    expect(seen[0]).toEqual({
      url: testConfig.authUrl,
      headers: { Authorization: 'Bearer token-a', Accept: 'application/json', 'Content-Type': 'application/json' },
      body: { socket_id: '1.2', channel_name: 'private-workspace.7' },
    });
    expect(useSessionExpiredStore.getState().isOpen).toBe(code === 401);
  });

  it('gives "Auth failed" for a transport failure that is plain text', async () => {
    setChannelAuthTransport(() => Promise.reject('connection refused'));
    const err = await new Promise<Error | null>((resolve) =>
      makeChannelAuthorizer('x')({ socketId: '1.2', channelName: 'c' }, (e) => resolve(e)),
    );
    expect(err?.message).toBe('Auth failed');
    expect(new ChannelAuthError('x', 401).status).toBe(401);
  });
});

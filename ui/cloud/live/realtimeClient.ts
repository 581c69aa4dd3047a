// The one live-sync connection of the session: built on demand with the member token, replaced
// when the token changes, rebuilt at most once per 500 ms, dropped when the session ends.
import type Pusher from 'pusher-js';
import { endSession } from '../session/endSession';
import { getMemberToken } from '../session/memberSession';
import { isSessionExpiredOpen } from '../session/sessionExpiredStore';
import { onSessionTeardown } from '../session/sessionTeardown';
import { makeChannelAuthorizer } from './channelAuth';
import { deferredSocketClient } from './deferredSocketClient';
import { attachHeartbeatToSocket, detachHeartbeatFromSocket, stopHeartbeatMonitor } from './heartbeat';
import { realtimeConfig, type RealtimeConfig } from './realtimeConfig';
import { type RealtimeStatus, useRealtimeStatusStore } from './realtimeStatusStore';
import type { Handler, SocketClient, SocketClientOptions, SocketConnection } from './socketTypes';

export const RECONNECT_THROTTLE_MS = 500;

export function mapConnectionState(state: unknown): RealtimeStatus {
  switch (state) {
    case 'connected':
      return 'connected';
    case 'connecting':
    case 'initialized':
      return 'connecting';
    case 'failed':
      return 'failed';
    case 'unavailable':
      return 'unavailable';
    default:
      return 'disconnected';
  }
}

// The protocol client comes from its own chunk, so the first screen does not wait for its script.
function createPusherClient(o: SocketClientOptions): SocketClient {
  return deferredSocketClient(() => import('pusher-js').then((m) => startPusher(m.default, o)));
}

function startPusher(PusherClient: typeof Pusher, o: SocketClientOptions): SocketClient {
  const client = new PusherClient(o.appKey, {
    cluster: '',
    wsHost: o.host,
    wsPort: o.port,
    wssPort: o.port,
    // The websocket transport only; with TLS forced it speaks wss on the same transport.
    forceTLS: o.useTls,
    enabledTransports: ['ws'],
    disableStats: true,
    channelAuthorization: {
      customHandler: (params, callback) =>
        o.authorize(params, (e, d) => callback(e, d as Parameters<typeof callback>[1])),
    },
  });
  return client as unknown as SocketClient;
}

let factory: (o: SocketClientOptions) => SocketClient = createPusherClient;
let config: RealtimeConfig = realtimeConfig;

let realtimeClient: SocketClient | null = null;
let clientToken: string | null = null;
let lastReconnectAt = 0;
let handlers: { connection: SocketConnection; stateChange: Handler; error: Handler; disconnected: Handler } | null =
  null;

/** Tests swap the socket client and the settings. */
export function setRealtimeTestHooks(hooks: {
  factory?: (o: SocketClientOptions) => SocketClient;
  config?: RealtimeConfig;
}): void {
  if (hooks.factory) factory = hooks.factory;
  if (hooks.config) config = hooks.config;
}

export function resetRealtimeModule(): void {
  unbindConnectionHandlers();
  realtimeClient = null;
  clientToken = null;
  lastReconnectAt = 0;
  factory = createPusherClient;
  config = realtimeConfig;
}

const status = () => useRealtimeStatusStore.getState();

function unbindConnectionHandlers(): void {
  if (!handlers) return;
  const { connection, stateChange, error, disconnected } = handlers;
  connection.unbind('state_change', stateChange);
  connection.unbind('error', error);
  connection.unbind('disconnected', disconnected);
  handlers = null;
  detachHeartbeatFromSocket();
}

function errorReason(event: unknown): string {
  const e = (event ?? {}) as { error?: { message?: unknown; data?: { message?: unknown } }; message?: unknown };
  const nested = e.error?.message ?? e.error?.data?.message;
  if (typeof nested === 'string' && nested.trim() !== '') return nested;
  if (typeof e.message === 'string' && e.message.trim() !== '') return e.message;
  return 'WebSocket connection error';
}

export function bindConnectionHandlers(client: SocketClient): void {
  unbindConnectionHandlers();
  const connection = client.connection;
  const stateChange: Handler = (change) => {
    const next = mapConnectionState((change as { current?: unknown } | undefined)?.current);
    if (next === 'connected') {
      status().resetHeartbeat();
      status().setStatus('connected');
      attachHeartbeatToSocket(connection);
    } else {
      status().setStatus(next);
      detachHeartbeatFromSocket();
    }
  };
  const error: Handler = (event) => {
    status().markDisconnected(errorReason(event));
    if (connection.state === 'failed') status().setStatus('failed');
  };
  const disconnected: Handler = () => {
    status().markDisconnected('WebSocket disconnected');
    status().setStatus('disconnected');
  };
  const mapped = mapConnectionState(connection.state);
  status().setStatus(mapped);
  connection.bind('state_change', stateChange);
  connection.bind('error', error);
  connection.bind('disconnected', disconnected);
  handlers = { connection, stateChange, error, disconnected };
  if (mapped === 'connected') {
    status().markConnected();
    attachHeartbeatToSocket(connection);
  }
}

export function ensureRealtimeClient(): SocketClient | null {
  if (typeof window === 'undefined') return null;
  if (isSessionExpiredOpen()) {
    status().setStatus('unconfigured');
    return null;
  }
  const token = getMemberToken();
  if (!token) {
    status().setStatus('unconfigured');
    return null;
  }
  if (realtimeClient && clientToken !== token) {
    unbindConnectionHandlers();
    realtimeClient.disconnect();
    realtimeClient = null;
  }
  clientToken = token;
  if (realtimeClient) {
    if (!handlers) bindConnectionHandlers(realtimeClient);
    return realtimeClient;
  }
  if (config.apiBaseUrl.trim() === '' || config.appKey.trim() === '' || config.host.trim() === '') {
    status().setStatus('unconfigured');
    return null;
  }
  status().setStatus('connecting');
  const authUrl = config.authUrl.replace(/\/+$/, '') || `${config.apiBaseUrl.replace(/\/+$/, '')}/broadcasting/auth`;
  realtimeClient = factory({
    appKey: config.appKey,
    host: config.host,
    port: config.port,
    useTls: config.useTls,
    authorize: makeChannelAuthorizer(authUrl),
  });
  bindConnectionHandlers(realtimeClient);
  return realtimeClient;
}

export function disconnectRealtime(stopMonitor: boolean): void {
  if (stopMonitor) stopHeartbeatMonitor();
  status().resetHeartbeat();
  if (realtimeClient) {
    unbindConnectionHandlers();
    realtimeClient.disconnect();
    realtimeClient = null;
    status().setStatus('disconnected');
  }
  clientToken = null;
}

export function reconnectRealtime(): SocketClient | null {
  const expired = isSessionExpiredOpen();
  if (expired || !getMemberToken()) {
    if (!expired) endSession({ reason: 'unauthorized' });
    status().setStatus('unconfigured');
    return null;
  }
  const now = Date.now();
  if (now - lastReconnectAt < RECONNECT_THROTTLE_MS) return realtimeClient;
  lastReconnectAt = now;
  disconnectRealtime(false);
  status().bumpReconnectSession();
  return ensureRealtimeClient();
}

export function realtimeConnection(): SocketConnection | null {
  return realtimeClient?.connection ?? null;
}

export function currentRealtimeClient(): SocketClient | null {
  return realtimeClient;
}

// Ending the session stops live sync with its monitor.
onSessionTeardown(() => {
  disconnectRealtime(true);
  status().setStatus('unconfigured');
});

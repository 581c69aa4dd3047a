// Watches the websocket under the live connection: every incoming frame counts as a sign of
// life, pongs in either direction are timed, and a periodic check notices a socket that closed
// while the status still says connected.
import type { SocketConnection, WatchableSocket } from './socketTypes';
import { useRealtimeStatusStore } from './realtimeStatusStore';

const OPEN = 1;
export const HEARTBEAT_CHECK_MS = 10_000;

let watched: WatchableSocket | null = null;
let listener: ((ev: { data: unknown }) => void) | null = null;
let originalSend: WatchableSocket['send'] | null = null;
let monitor: ReturnType<typeof setInterval> | null = null;
let onStale: ((reason: string) => void) | null = null;

export function frameEventName(data: unknown): string {
  if (typeof data !== 'string') return '';
  try {
    const parsed = JSON.parse(data);
    return parsed && typeof parsed === 'object' && typeof parsed.event === 'string' ? parsed.event : '';
  } catch {
    return '';
  }
}

export function socketOf(connection: SocketConnection | null | undefined): WatchableSocket | null {
  return connection?.connection?.transport?.socket ?? null;
}

export function attachHeartbeatToSocket(connection: SocketConnection | null | undefined): void {
  detachHeartbeatFromSocket();
  const socket = socketOf(connection);
  if (socket) {
    const store = useRealtimeStatusStore.getState;
    listener = (ev) => {
      store().setHeartbeatHealthy(true);
      if (frameEventName(ev.data) === 'pusher:pong') store().recordPong(Date.now());
    };
    socket.addEventListener('message', listener);
    const send = socket.send;
    originalSend = send;
    socket.send = function (this: unknown, data: unknown) {
      if (frameEventName(data) === 'pusher:pong') store().recordPong(Date.now());
      return send.call(socket, data);
    };
    watched = socket;
  }
  if (connection?.state === 'connected') useRealtimeStatusStore.getState().markConnected();
}

export function detachHeartbeatFromSocket(): void {
  if (watched) {
    if (listener) watched.removeEventListener('message', listener);
    if (originalSend) watched.send = originalSend;
  }
  watched = null;
  listener = null;
  originalSend = null;
}

export function isPageHidden(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'hidden';
}

/** The watched socket is known and not open. */
export function isWatchedSocketStale(): boolean {
  return watched !== null && typeof watched.readyState === 'number' && watched.readyState !== OPEN;
}

export function checkHeartbeat(): void {
  if (monitor === null || isPageHidden()) return;
  const store = useRealtimeStatusStore.getState();
  if (store.status !== 'connected') return;
  if (!isWatchedSocketStale()) {
    store.setHeartbeatHealthy(true);
    return;
  }
  const reason = 'WebSocket is not open';
  store.setHeartbeatHealthy(false);
  store.markDisconnected(reason);
  store.setStatus('disconnected');
  onStale?.(reason);
}

export function startHeartbeatMonitor(callback: (reason: string) => void): void {
  stopHeartbeatMonitor();
  onStale = callback;
  monitor = setInterval(checkHeartbeat, HEARTBEAT_CHECK_MS);
  checkHeartbeat();
}

export function stopHeartbeatMonitor(): void {
  if (monitor !== null) clearInterval(monitor);
  monitor = null;
  onStale = null;
}

export const realtimeStatusLabels: Record<string, string> = {
  idle: 'Realtime idle',
  connecting: 'Connecting to realtime…',
  connected: 'Live sync active',
  disconnected: 'Realtime disconnected',
  failed: 'Realtime connection failed',
  unavailable: 'Realtime unavailable',
  unconfigured: 'Realtime not configured',
};

export function realtimeStatusLabel(status: string): string {
  return Object.prototype.hasOwnProperty.call(realtimeStatusLabels, status)
    ? realtimeStatusLabels[status]
    : 'Realtime status unknown';
}

export function timeOfDay(ms: number): string {
  return new Date(ms).toLocaleTimeString();
}

export function realtimeTooltip(
  status: string,
  reason: string | null | undefined,
  lostAt: number | null | undefined,
  lastPongAt: number | null | undefined,
): string {
  const parts = [realtimeStatusLabel(status)];
  if (reason) parts.push(reason);
  if (lastPongAt !== null && lastPongAt !== undefined) parts.push(`Last pong ${timeOfDay(lastPongAt)}`);
  if (lostAt !== null && lostAt !== undefined) parts.push(`Since ${timeOfDay(lostAt)}`);
  return parts.join(' · ');
}

export type ChipForm =
  | { kind: 'none' }
  | { kind: 'offline'; label: 'Offline'; ariaLabel: string; tooltip: string }
  | { kind: 'live'; label: 'Live'; ariaLabel: string; tooltip: string }
  | { kind: 'broken'; label: 'Sync lost'; ariaLabel: string; tooltip: string }
  | { kind: 'syncing'; label: 'Syncing'; ariaLabel: string; tooltip: string };

/** Which chip the header shows; the first matching rule wins. */
export function chipForm(s: {
  sessionExpired: boolean;
  signedIn: boolean;
  status: string;
  heartbeatHealthy: boolean;
  lastDisconnectReason: string | null;
  lastDisconnectedAt: number | null;
  lastPongAt: number | null;
}): ChipForm {
  if (s.sessionExpired) return { kind: 'none' };
  if (s.status === 'unconfigured' && !s.signedIn) return { kind: 'none' };
  if (s.status === 'unconfigured') {
    const text = realtimeStatusLabel('unconfigured');
    return { kind: 'offline', label: 'Offline', ariaLabel: text, tooltip: text };
  }
  const disconnected = s.status === 'disconnected' || s.status === 'failed' || s.status === 'unavailable';
  if (s.status === 'connected' && s.heartbeatHealthy) {
    const pong = s.lastPongAt !== null ? ` · Last pong ${timeOfDay(s.lastPongAt)}` : '';
    return { kind: 'live', label: 'Live', ariaLabel: 'Live sync active', tooltip: `Live sync active${pong}` };
  }
  if (disconnected || s.status === 'connected') {
    return {
      kind: 'broken',
      label: 'Sync lost',
      ariaLabel: 'Reconnect live sync',
      tooltip: realtimeTooltip(s.status, s.lastDisconnectReason, s.lastDisconnectedAt, s.lastPongAt),
    };
  }
  const text = realtimeStatusLabel(s.status);
  return { kind: 'syncing', label: 'Syncing', ariaLabel: text, tooltip: text };
}

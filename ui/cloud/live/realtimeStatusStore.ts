import { create } from 'zustand';

export type RealtimeStatus =
  'idle' | 'connecting' | 'connected' | 'disconnected' | 'failed' | 'unavailable' | 'unconfigured';

type StatusState = {
  status: RealtimeStatus;
  /** Raised on every reconnect and recovery; the channel subscription follows it. */
  reconnectSession: number;
  lastDisconnectedAt: number | null;
  lastDisconnectReason: string | null;
  lastPongAt: number | null;
  heartbeatHealthy: boolean;
  setStatus: (status: RealtimeStatus) => void;
  markConnected: () => void;
  markDisconnected: (reason?: string | null) => void;
  recordPong: (at?: number) => void;
  setHeartbeatHealthy: (healthy: boolean) => void;
  resetHeartbeat: () => void;
  bumpReconnectSession: () => void;
};

export const useRealtimeStatusStore = create<StatusState>((set, get) => ({
  status: 'idle',
  reconnectSession: 0,
  lastDisconnectedAt: null,
  lastDisconnectReason: null,
  lastPongAt: null,
  heartbeatHealthy: true,
  setStatus: (status) => {
    if (status === 'connected') {
      set({ status, lastDisconnectedAt: null, lastDisconnectReason: null, heartbeatHealthy: true });
    } else if (isDisconnectedStatus(status)) {
      // The loss time is the start of the broken period, not its latest step.
      set({ status, heartbeatHealthy: false, lastDisconnectedAt: get().lastDisconnectedAt ?? Date.now() });
    } else {
      set({ status });
    }
  },
  markConnected: () => set({ heartbeatHealthy: true }),
  markDisconnected: (reason) => {
    const text = typeof reason === 'string' ? reason.trim() : '';
    set({ lastDisconnectedAt: Date.now(), lastDisconnectReason: text === '' ? null : text, heartbeatHealthy: false });
  },
  recordPong: (at) => set({ lastPongAt: at ?? Date.now(), heartbeatHealthy: true }),
  setHeartbeatHealthy: (healthy) => set({ heartbeatHealthy: healthy }),
  resetHeartbeat: () => set({ lastPongAt: null, heartbeatHealthy: true }),
  bumpReconnectSession: () => set({ reconnectSession: get().reconnectSession + 1 }),
}));

export function isDisconnectedStatus(status: RealtimeStatus | string): boolean {
  return status === 'disconnected' || status === 'failed' || status === 'unavailable';
}

export function isLiveSync(status: RealtimeStatus | string, heartbeatHealthy: boolean): boolean {
  return status === 'connected' && heartbeatHealthy;
}

/** Disconnected, or connected with a heartbeat that stopped looking healthy. */
export function isBrokenSync(status: RealtimeStatus | string, heartbeatHealthy: boolean): boolean {
  return isDisconnectedStatus(status) || (status === 'connected' && !heartbeatHealthy);
}

// A handle for the end-to-end tests, installed only while WebDriver drives the page: reads the
// live-sync state and can put the displays into a given state for screenshots.
import { appliedWorkspaceEvents } from './applyWorkspaceEvent';
import { useRealtimeLostDialogStore } from './realtimeLostDialog';
import { type RealtimeStatus, useRealtimeStatusStore } from './realtimeStatusStore';

declare global {
  interface Window {
    __keluLive?: {
      state(): { status: string; heartbeatHealthy: boolean; reconnectSession: number; reason: string | null };
      applied(): { count: number; last: string };
      show(status: RealtimeStatus, heartbeatHealthy: boolean, reason?: string | null): void;
      openLostDialog(): void;
    };
  }
}

export function installLiveProbe(): void {
  if (typeof window === 'undefined' || typeof navigator === 'undefined' || navigator.webdriver !== true) return;
  window.__keluLive = {
    state() {
      const s = useRealtimeStatusStore.getState();
      return {
        status: s.status,
        heartbeatHealthy: s.heartbeatHealthy,
        reconnectSession: s.reconnectSession,
        reason: s.lastDisconnectReason,
      };
    },
    applied: appliedWorkspaceEvents,
    show(status, heartbeatHealthy, reason = null) {
      useRealtimeStatusStore.setState({
        status,
        heartbeatHealthy,
        lastDisconnectReason: reason,
        lastDisconnectedAt: reason ? Date.now() : null,
      });
    },
    openLostDialog: () => useRealtimeLostDialogStore.getState().open(),
  };
}

// The life cycle of the live connection while the window is open: connect when signed in, back
// off and retry while broken, re-check on focus, network and visibility, and reload the tree
// once a broken connection is live again.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { useIsSignedIn } from '../session/signIn';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { workspaceQueryKey } from '../query/queryKeys';
import { isPageHidden, isWatchedSocketStale, startHeartbeatMonitor, stopHeartbeatMonitor } from './heartbeat';
import { ensureRealtimeClient, reconnectRealtime } from './realtimeClient';
import { isBrokenSync, isDisconnectedStatus, useRealtimeStatusStore } from './realtimeStatusStore';

export const BACKOFF_STEPS_MS = [2000, 5000, 10_000, 30_000] as const;
export const HIDDEN_REBUILD_MS = 3000;
const FORCED_CONNECTED_GAP_MS = 500;
const FORCED_CONNECTING_GAP_MS = 5000;

export function backoffDelay(attempt: number): number {
  return BACKOFF_STEPS_MS[Math.min(Math.max(attempt, 0), BACKOFF_STEPS_MS.length - 1)];
}

type WorkspaceId = number | string | null | undefined;

export function useRealtimeConnection(workspaceId: WorkspaceId): void {
  const queryClient = useQueryClient();
  const signedIn = useIsSignedIn();
  const expired = useSessionExpiredStore((s) => s.isOpen);
  const status = useRealtimeStatusStore((s) => s.status);
  const heartbeatHealthy = useRealtimeStatusStore((s) => s.heartbeatHealthy);
  const recovering = useRef(false);
  const attempt = useRef(0);
  const backoffTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastForced = useRef(0);
  const active = signedIn && !expired;

  // 1. Connecting.
  useEffect(() => {
    if (!active) {
      stopHeartbeatMonitor();
      recovering.current = false;
      useRealtimeStatusStore.getState().setStatus('unconfigured');
      return;
    }
    ensureRealtimeClient();
    startHeartbeatMonitor(() => {
      attempt.current = 0;
      recovering.current = true;
      reconnectRealtime();
    });
    return () => stopHeartbeatMonitor();
  }, [active]);

  // 2. Back-off while disconnected.
  useEffect(() => {
    if (backoffTimer.current !== null) {
      clearTimeout(backoffTimer.current);
      backoffTimer.current = null;
    }
    if (!active) return;
    if (status === 'connected') {
      attempt.current = 0;
      return;
    }
    if (!isDisconnectedStatus(status)) return;
    backoffTimer.current = setTimeout(() => {
      backoffTimer.current = null;
      attempt.current += 1;
      recovering.current = true;
      reconnectRealtime();
    }, backoffDelay(attempt.current));
    return () => {
      if (backoffTimer.current !== null) clearTimeout(backoffTimer.current);
      backoffTimer.current = null;
    };
  }, [active, status]);

  // 3. Recovery: the first live moment after a break reloads what was missed.
  useEffect(() => {
    if (isBrokenSync(status, heartbeatHealthy)) {
      recovering.current = true;
      return;
    }
    if (status === 'connected' && recovering.current && workspaceId !== null && workspaceId !== undefined) {
      recovering.current = false;
      useRealtimeStatusStore.getState().bumpReconnectSession();
      void queryClient.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    }
  }, [status, heartbeatHealthy, workspaceId, queryClient]);

  // 4. Re-checks on network, focus and visibility.
  useEffect(() => {
    if (!active) return;
    let hiddenSince: number | null = isPageHidden() ? Date.now() : null;
    const rebuild = () => {
      attempt.current = 0;
      recovering.current = true;
      reconnectRealtime();
    };
    const recheck = (forced: boolean) => {
      const current = useRealtimeStatusStore.getState().status;
      const now = Date.now();
      if (current === 'connected') {
        if (forced) {
          if (now - lastForced.current < FORCED_CONNECTED_GAP_MS) return;
          lastForced.current = now;
          rebuild();
        } else if (isWatchedSocketStale()) {
          rebuild();
        }
      } else if (current === 'connecting') {
        if (!forced || now - lastForced.current < FORCED_CONNECTING_GAP_MS) return;
        lastForced.current = now;
        rebuild();
      } else if (isDisconnectedStatus(current)) {
        rebuild();
      }
    };
    const plain = () => recheck(false);
    const onVisibility = () => {
      if (isPageHidden()) {
        hiddenSince = Date.now();
        return;
      }
      const away = hiddenSince === null ? 0 : Date.now() - hiddenSince;
      hiddenSince = null;
      recheck(away >= HIDDEN_REBUILD_MS);
    };
    window.addEventListener('online', plain);
    window.addEventListener('focus', plain);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('online', plain);
      window.removeEventListener('focus', plain);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [active]);
}

export function useRealtimeReconnect() {
  const status = useRealtimeStatusStore((s) => s.status);
  return { status, reconnect: reconnectRealtime, isReconnecting: status === 'connecting' };
}

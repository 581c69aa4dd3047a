import * as Dialog from '@radix-ui/react-dialog';
import { Unplug, WifiOff, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { create } from 'zustand';
import { hasStoredSession } from '../session/memberSession';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { useIsSignedIn } from '../session/signIn';
import { isPageHidden } from './heartbeat';
import { isBrokenSync, isLiveSync, useRealtimeStatusStore } from './realtimeStatusStore';
import { useRealtimeReconnect } from './useRealtimeConnection';
import '../session/signIn.css';
import './liveSync.css';

export const LOST_DIALOG_DELAY_MS = 1500;

type LostDialogState = {
  isOpen: boolean;
  dismissedForSession: boolean;
  open: () => void;
  close: () => void;
  dismiss: () => void;
  resetDismissed: () => void;
};

export const useRealtimeLostDialogStore = create<LostDialogState>((set) => ({
  isOpen: false,
  dismissedForSession: false,
  open: () => set({ isOpen: true }),
  close: () => set({ isOpen: false }),
  dismiss: () => set({ isOpen: false, dismissedForSession: true }),
  resetDismissed: () => set({ dismissedForSession: false }),
}));

/** Opens the dialog 1.5 s after a live connection turns broken, once the window is visible. */
export function useRealtimeLostWatcher(): void {
  const status = useRealtimeStatusStore((s) => s.status);
  const healthy = useRealtimeStatusStore((s) => s.heartbeatHealthy);
  const sessionExpired = useSessionExpiredStore((s) => s.isOpen);
  const signedIn = useIsSignedIn();
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const waitingForVisible = useRef(false);
  const wasLive = useRef(false);

  const mayShow = () => {
    const s = useRealtimeStatusStore.getState().status;
    return (
      !useSessionExpiredStore.getState().isOpen &&
      hasStoredSession() &&
      s !== 'unconfigured' &&
      s !== 'connecting' &&
      s !== 'idle'
    );
  };
  const stillBroken = () => {
    const s = useRealtimeStatusStore.getState();
    return isBrokenSync(s.status, s.heartbeatHealthy);
  };
  const dismissed = () => useRealtimeLostDialogStore.getState().dismissedForSession;
  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const startTimer = () => {
    cancelTimer();
    timer.current = setTimeout(() => {
      timer.current = null;
      if (dismissed() || !mayShow() || !stillBroken()) return;
      if (isPageHidden()) waitingForVisible.current = true;
      else useRealtimeLostDialogStore.getState().open();
    }, LOST_DIALOG_DELAY_MS);
  };

  useEffect(() => {
    const live = isLiveSync(status, healthy);
    const previous = wasLive.current;
    wasLive.current = live;
    if (sessionExpired) {
      cancelTimer();
      waitingForVisible.current = false;
      useRealtimeLostDialogStore.getState().close();
      return;
    }
    if (live) {
      cancelTimer();
      waitingForVisible.current = false;
      useRealtimeLostDialogStore.getState().close();
      useRealtimeLostDialogStore.getState().resetDismissed();
      return;
    }
    if (previous && isBrokenSync(status, healthy) && !dismissed() && mayShow()) startTimer();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [status, healthy, sessionExpired, signedIn]);

  useEffect(() => {
    const onVisibility = () => {
      if (isPageHidden() || !waitingForVisible.current) return;
      waitingForVisible.current = false;
      if (dismissed() || !mayShow() || !stillBroken()) return;
      startTimer();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      cancelTimer();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

export function RealtimeLostModal() {
  const isOpen = useRealtimeLostDialogStore((s) => s.isOpen);
  const dismiss = useRealtimeLostDialogStore((s) => s.dismiss);
  const sessionExpired = useSessionExpiredStore((s) => s.isOpen);
  const reason = useRealtimeStatusStore((s) => s.lastDisconnectReason);
  const { reconnect, isReconnecting } = useRealtimeReconnect();
  if (sessionExpired) return null;
  return (
    <Dialog.Root open={isOpen} onOpenChange={(open) => !open && dismiss()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content className="pm-dialog pm-session-expired pm-realtime-lost" aria-describedby={undefined}>
          <div className="pm-session-expired__header">
            <span className="pm-session-expired__chip">
              <WifiOff size={12} aria-hidden="true" />
              Live sync disconnected
            </span>
            <Dialog.Title className="pm-session-expired__title">Realtime connection lost</Dialog.Title>
            <Dialog.Close className="pm-realtime-lost__close" aria-label="Close">
              <X size={16} aria-hidden />
            </Dialog.Close>
          </div>
          <div className="pm-session-expired__body">
            <p>Workspace changes from other devices may not appear until the connection is restored.</p>
            {reason && <p className="pm-realtime-lost__reason">Reason: {reason}</p>}
          </div>
          <div className="pm-session-expired__footer pm-realtime-lost__footer">
            <button type="button" className="pm-btn pm-btn--ghost" onClick={dismiss}>
              Continue offline
            </button>
            <button
              type="button"
              className="pm-btn pm-btn--primary"
              disabled={isReconnecting}
              aria-busy={isReconnecting || undefined}
              onClick={() => reconnect()}
            >
              {isReconnecting ? <span className="pm-spinner" aria-hidden /> : <Unplug size={14} aria-hidden="true" />}
              {isReconnecting ? 'Reconnecting…' : 'Reconnect now'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export function RealtimeLostDialogHost() {
  useRealtimeLostWatcher();
  return <RealtimeLostModal />;
}

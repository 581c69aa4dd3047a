import * as Tooltip from '@radix-ui/react-tooltip';
import { Activity, RefreshCw, Unplug, WifiOff } from 'lucide-react';
import type { ReactNode } from 'react';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { useIsSignedIn } from '../session/signIn';
import { chipForm } from './realtimeLabels';
import { useRealtimeStatusStore } from './realtimeStatusStore';
import { useRealtimeReconnect } from './useRealtimeConnection';
import './liveSync.css';

function Tip({ text, children }: { text: string; children: ReactNode }) {
  return (
    // Its own provider, so the chip works wherever the header is drawn.
    <Tooltip.Provider delayDuration={400}>
      <Tooltip.Root>
        <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content className="pm-tooltip" side="bottom" sideOffset={6}>
            {text}
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
    </Tooltip.Provider>
  );
}

/** The header's live-sync state; while sync is broken it is the reconnect button. */
export function RealtimeStatusChip() {
  const sessionExpired = useSessionExpiredStore((s) => s.isOpen);
  const signedIn = useIsSignedIn();
  const status = useRealtimeStatusStore((s) => s.status);
  const heartbeatHealthy = useRealtimeStatusStore((s) => s.heartbeatHealthy);
  const lastDisconnectReason = useRealtimeStatusStore((s) => s.lastDisconnectReason);
  const lastDisconnectedAt = useRealtimeStatusStore((s) => s.lastDisconnectedAt);
  const lastPongAt = useRealtimeStatusStore((s) => s.lastPongAt);
  const { reconnect } = useRealtimeReconnect();
  const form = chipForm({
    sessionExpired,
    signedIn,
    status,
    heartbeatHealthy,
    lastDisconnectReason,
    lastDisconnectedAt,
    lastPongAt,
  });
  if (form.kind === 'none') return null;
  if (form.kind === 'broken') {
    return (
      <Tip text={form.tooltip}>
        <button
          type="button"
          className="pm-realtime-chip pm-realtime-chip--broken pm-realtime-chip--button"
          data-tour="realtime-status-btn"
          aria-label={form.ariaLabel}
          onClick={() => reconnect()}
        >
          <Unplug className="pm-realtime-chip__icon" aria-hidden />
          <span className="pm-realtime-chip__label">{form.label}</span>
        </button>
      </Tip>
    );
  }
  const icon =
    form.kind === 'live' ? (
      <>
        <span className="pm-realtime-chip__dot" aria-hidden />
        <Activity className="pm-realtime-chip__icon" aria-hidden />
      </>
    ) : form.kind === 'offline' ? (
      <WifiOff className="pm-realtime-chip__icon" aria-hidden />
    ) : (
      <RefreshCw className="pm-realtime-chip__icon pm-realtime-chip__icon--spin" aria-hidden />
    );
  return (
    <Tip text={form.tooltip}>
      <span
        className={`pm-realtime-chip pm-realtime-chip--${form.kind}`}
        role="status"
        aria-label={form.ariaLabel}
        data-tour="realtime-status-btn"
        tabIndex={0}
      >
        {icon}
        <span className="pm-realtime-chip__label">{form.label}</span>
      </span>
    </Tip>
  );
}

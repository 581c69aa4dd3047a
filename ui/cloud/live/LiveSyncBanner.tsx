import { Unplug, WifiOff } from 'lucide-react';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { isBrokenSync, useRealtimeStatusStore } from './realtimeStatusStore';
import { useRealtimeReconnect } from './useRealtimeConnection';
import './liveSync.css';

export function bannerTitle(status: string): string {
  if (status === 'failed') return 'Live sync failed';
  if (status === 'unavailable') return 'Live sync unavailable';
  return 'Live sync disconnected';
}

/** The strip under the header while live sync is broken. */
export function LiveSyncBanner() {
  const sessionExpired = useSessionExpiredStore((s) => s.isOpen);
  const status = useRealtimeStatusStore((s) => s.status);
  const healthy = useRealtimeStatusStore((s) => s.heartbeatHealthy);
  const { reconnect } = useRealtimeReconnect();
  if (sessionExpired || !isBrokenSync(status, healthy)) return null;
  return (
    <div className="pm-livesync-banner" role="alert">
      <div className="pm-livesync-banner__text">
        <WifiOff className="pm-livesync-banner__icon" aria-hidden />
        <span>
          <strong className="pm-livesync-banner__title">{bannerTitle(status)}.</strong> Changes from other devices may
          not appear until the connection is restored.
        </span>
      </div>
      <button type="button" className="pm-livesync-banner__button" onClick={() => reconnect()}>
        <Unplug size={14} aria-hidden />
        Reconnect now
      </button>
    </div>
  );
}

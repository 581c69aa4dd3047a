import { AlertTriangle, LogOut, RefreshCw, Wifi } from 'lucide-react';
import { useState } from 'react';
import { endSession } from '../../cloud/session/endSession';
import { checkConnection, type ConnectionCheckState } from './connectionCheck';
import './close.css';

export type LoadErrorScreenProps = {
  title?: string;
  message?: string;
  onRetry?: () => void;
};

export function LoadErrorScreen({
  title = 'Something went wrong',
  message = "We couldn't load your data. Please check your connection and try again.",
  onRetry,
}: LoadErrorScreenProps) {
  const [check, setCheck] = useState<ConnectionCheckState>('idle');

  const testConnection = async () => {
    setCheck('checking');
    setCheck(await checkConnection());
  };

  return (
    <div className="pm-load-error" data-testid="load-error">
      <div className="pm-load-error__icon" aria-hidden>
        <AlertTriangle size={22} />
      </div>
      <h1 className="pm-load-error__title">{title}</h1>
      <p className="pm-load-error__message">{message}</p>
      {check === 'connected' && (
        <p className="pm-load-error__check pm-load-error__check--ok" role="status">
          Server is reachable.
        </p>
      )}
      {check === 'failed' && (
        <p className="pm-load-error__check pm-load-error__check--failed" role="status">
          Cannot reach the server.
        </p>
      )}
      <div className="pm-load-error__actions">
        {onRetry && (
          <button type="button" className="pm-btn pm-btn--primary" onClick={onRetry}>
            <RefreshCw size={14} aria-hidden />
            Try again
          </button>
        )}
        <button
          type="button"
          className="pm-btn"
          onClick={() => void testConnection()}
          disabled={check === 'checking'}
          aria-busy={check === 'checking'}
        >
          {check === 'checking' ? <span className="pm-spinner" aria-hidden /> : <Wifi size={14} aria-hidden />}
          Test Connection
        </button>
        <button
          type="button"
          className="pm-btn pm-btn--ghost pm-load-error__logout"
          onClick={() => endSession({ reason: 'manual' })}
        >
          <LogOut size={14} aria-hidden />
          Logout
        </button>
      </div>
    </div>
  );
}

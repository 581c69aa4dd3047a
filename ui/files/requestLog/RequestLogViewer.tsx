import { Download, RefreshCw, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { isDesktopShell } from '../../base/native';
import { redactProxyCredentials } from '../../base/settings/redactProxyCredentials';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import {
  clearRequestLogs,
  exportRequestLogs,
  formatLogTimestamp,
  loadRequestLogs,
  logStatusClass,
  requestLogViewerLimit,
  type RequestLogEntry,
} from './requestLog';
import './requestLog.css';

function LogLine({ entry, zone }: { entry: RequestLogEntry; zone: string }) {
  return (
    <li className="pm-log__entry">
      <div className="pm-log__head">
        <span className="pm-log__time">{formatLogTimestamp(entry.timestampUtc, zone)}</span>
        <span className={`pm-log__status ${logStatusClass(entry.status)}`}>
          {entry.status === 0 ? 'ERR' : entry.status}
        </span>
        <span className="pm-log__method">{entry.method}</span>
        {entry.clientIp ? <span className="pm-log__ip">{entry.clientIp}</span> : null}
        {entry.userLabel ? <span className="pm-log__user">· {entry.userLabel}</span> : null}
      </div>
      <div className="pm-log__url">{entry.url}</div>
      <div className="pm-log__meta">
        {Math.round(entry.timeMs)} ms · {entry.sizeBytes} B{entry.useProxy ? ' · proxy' : ''}
        {entry.error ? ` · ${redactProxyCredentials(entry.error)}` : ''}
      </div>
    </li>
  );
}

function DesktopRequestLogViewer() {
  const zone = useAppSettingsStore((s) => s.logTimezone);
  const [entries, setEntries] = useState<RequestLogEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadFailed, setLoadFailed] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [clearing, setClearing] = useState(false);
  const mounted = useRef(true);

  const fetchEntries = useCallback(async () => {
    const next = await loadRequestLogs(requestLogViewerLimit);
    if (mounted.current) {
      setEntries(next);
      setLoadFailed(false);
    }
  }, []);

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      await fetchEntries();
    } catch {
      if (mounted.current) setLoadFailed(true);
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [fetchEntries]);

  useEffect(() => {
    mounted.current = true;
    void reload();
    return () => {
      mounted.current = false;
    };
  }, [reload]);

  const runExport = async () => {
    setExporting(true);
    try {
      const result = await exportRequestLogs(entries, zone);
      if (result.status === 'saved') toast.success('Request logs exported');
    } catch {
      toast.error('Could not export request logs');
    } finally {
      if (mounted.current) setExporting(false);
    }
  };

  const runClear = async () => {
    setClearing(true);
    try {
      await clearRequestLogs();
    } catch {
      toast.error('Could not clear request logs');
      if (mounted.current) setClearing(false);
      return;
    }
    // The log is gone; a failed reload afterwards shows in the list, not as a failed clear.
    if (mounted.current) setEntries([]);
    try {
      await fetchEntries();
    } catch {
      if (mounted.current) setLoadFailed(true);
    }
    toast.success('Request logs cleared');
    if (mounted.current) setClearing(false);
  };

  const empty = entries.length === 0;

  return (
    <div className="pm-log">
      <div className="pm-log__toolbar">
        <p className="pm-log__hint">
          Only HTTP requests you send are logged: the Send action of a request tab and the auto request runner. App API
          calls are not logged. Timestamps in <code>{zone}</code>.
        </p>
        <div className="pm-log__actions">
          <button
            type="button"
            className="pm-log__icon-btn"
            aria-label="Export logs"
            disabled={empty || exporting}
            onClick={() => void runExport()}
          >
            {exporting ? <span className="pm-spinner" aria-hidden /> : <Download size={14} aria-hidden />}
          </button>
          <button
            type="button"
            className="pm-log__icon-btn"
            aria-label="Refresh logs"
            disabled={loading}
            onClick={() => void reload()}
          >
            {loading ? <span className="pm-spinner" aria-hidden /> : <RefreshCw size={14} aria-hidden />}
          </button>
          <button
            type="button"
            className="pm-log__icon-btn pm-log__icon-btn--danger"
            aria-label="Clear logs"
            disabled={empty}
            onClick={() => setConfirmOpen(true)}
          >
            <Trash2 size={14} aria-hidden />
          </button>
        </div>
      </div>
      <div className="pm-log__list" data-testid="request-log-list">
        {loadFailed ? (
          <p className="pm-log__empty pm-log__empty--error" role="alert">
            Could not load request logs.
          </p>
        ) : null}
        {empty ? (
          loadFailed ? null : (
            <p className="pm-log__empty">No requests logged yet.</p>
          )
        ) : (
          <ul className="pm-log__entries">
            {entries.map((entry, i) => (
              <LogLine key={`${entry.timestampUtc}-${i}`} entry={entry} zone={zone} />
            ))}
          </ul>
        )}
      </div>
      <ConfirmDialog
        isOpen={confirmOpen}
        title="Clear all request logs?"
        description="This permanently removes all saved request logs from this device. This action cannot be undone."
        confirmLabel="Clear all logs"
        cancelLabel="Cancel"
        confirmColor="danger"
        isConfirmLoading={clearing}
        onOpenChange={setConfirmOpen}
        onConfirm={runClear}
      />
    </div>
  );
}

export function RequestLogViewer() {
  if (!isDesktopShell()) {
    return <p className="pm-log__empty">Request logs are available in the desktop app.</p>;
  }
  return <DesktopRequestLogViewer />;
}

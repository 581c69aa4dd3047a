// The interface side of the native request log: thin wrappers of its three commands, the zones
// in which it is shown, and the export file.
import { invoke } from '../../base/native';
import { saveJsonFile, type SaveFileResult } from '../../base/files/saveJsonFile';

export type RequestLogEntry = {
  timestampUtc: string;
  method: string;
  url: string;
  status: number;
  statusText: string;
  timeMs: number;
  sizeBytes: number;
  clientIp: string | null;
  userId: string | null;
  userLabel: string | null;
  useProxy: boolean;
  error: string | null;
};

export type RequestLogExport = {
  exportedAt: string;
  timeZone: string;
  count: number;
  logs: (RequestLogEntry & { timestampLocal: string })[];
};

export const requestLogViewerLimit = 150;

export const logTimezoneOptions: readonly { key: string; label: string }[] = [
  { key: 'UTC', label: 'UTC' },
  { key: 'Asia/Tehran', label: 'Tehran (Asia/Tehran)' },
  { key: 'Europe/London', label: 'London' },
  { key: 'America/New_York', label: 'New York' },
  { key: 'Asia/Tokyo', label: 'Tokyo' },
];

export function loadRequestLogs(limit = 100): Promise<RequestLogEntry[]> {
  return invoke<RequestLogEntry[]>('get_request_logs', { limit });
}

export async function clearRequestLogs(): Promise<void> {
  await invoke('clear_request_logs_cmd');
}

export async function setRequestLogUser(userId: string | null, userLabel: string | null): Promise<void> {
  await invoke('set_request_log_user_cmd', { userId, userLabel });
}

// The native clock writes up to nine fraction digits; engines are only required to read three.
const FRACTION = /^(.*T\d{2}:\d{2}:\d{2})\.(\d+)(.*)$/;

function parseTimestamp(text: string): Date | null {
  const m = FRACTION.exec(text);
  const normalised = m ? `${m[1]}.${m[2].slice(0, 3).padEnd(3, '0')}${m[3]}` : text;
  const date = new Date(normalised);
  return Number.isNaN(date.getTime()) ? null : date;
}

export function formatLogTimestamp(timestamp: string, zone: string): string {
  const date = parseTimestamp(timestamp);
  if (!date) return timestamp;
  try {
    return new Intl.DateTimeFormat(undefined, {
      year: 'numeric',
      month: 'short',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
      // h23, not hour12: false, so that midnight reads 00 in every engine.
      hourCycle: 'h23',
      timeZone: zone,
      timeZoneName: 'short',
    }).format(date);
  } catch {
    return date.toISOString();
  }
}

export function logStatusClass(status: number): string {
  if (status >= 200 && status <= 299) return 'pm-log-status--success';
  if (status >= 400) return 'pm-log-status--danger';
  if (status === 0) return 'pm-log-status--warning';
  return 'pm-log-status--muted';
}

export function requestLogExportFileName(now: Date): string {
  return `kelu-request-logs-${now.toISOString().slice(0, 10)}.json`;
}

export function buildRequestLogExport(entries: RequestLogEntry[], zone: string, now: Date): RequestLogExport {
  return {
    exportedAt: now.toISOString(),
    timeZone: zone,
    count: entries.length,
    logs: entries.map((entry) => ({ ...entry, timestampLocal: formatLogTimestamp(entry.timestampUtc, zone) })),
  };
}

export function exportRequestLogs(entries: RequestLogEntry[], zone: string): Promise<SaveFileResult> {
  const now = new Date();
  return saveJsonFile(requestLogExportFileName(now), buildRequestLogExport(entries, zone, now));
}

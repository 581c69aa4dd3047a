import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  desktop: true,
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));
vi.mock('../../base/native', () => ({ isDesktopShell: () => native.desktop, invoke: native.invoke }));

import {
  buildRequestLogExport,
  exportRequestLogs,
  formatLogTimestamp,
  logStatusClass,
  requestLogExportFileName,
  type RequestLogEntry,
} from './requestLog';

const entry = (over: Partial<RequestLogEntry> = {}): RequestLogEntry => ({
  timestampUtc: '2026-03-09T07:05:03.123456700+00:00',
  method: 'GET',
  url: 'http://x/',
  status: 200,
  statusText: 'OK',
  timeMs: 12.4,
  sizeBytes: 5,
  clientIp: null,
  userId: null,
  userLabel: null,
  useProxy: false,
  error: null,
  ...over,
});

beforeEach(() => {
  native.desktop = true;
  native.invoke.mockReset();
});

describe('formatLogTimestamp', () => {
  // The tests run with the en-US locale of jsdom's Intl.
  it.each([
    ['2026-03-09T07:05:03+00:00', 'UTC', 'Mar 09, 2026, 07:05:03 UTC'],
    ['2026-03-09T07:05:03.123456700+00:00', 'UTC', 'Mar 09, 2026, 07:05:03 UTC'],
    ['2026-03-09T07:05:03.5+00:00', 'Asia/Tokyo', 'Mar 09, 2026, 16:05:03 GMT+9'],
    ['2026-03-09T07:05:03+00:00', 'Asia/Tehran', 'Mar 09, 2026, 10:35:03 GMT+3:30'],
    ['2026-03-09T07:05:03+00:00', 'America/New_York', 'Mar 09, 2026, 03:05:03 EDT'],
    ['2026-01-15T12:00:00+00:00', 'Europe/London', 'Jan 15, 2026, 12:00:00 GMT'],
    ['2026-03-09T00:00:00.000000100+00:00', 'UTC', 'Mar 09, 2026, 00:00:00 UTC'],
    ['2026-03-09T05:00:00+00:00', 'America/New_York', 'Mar 09, 2026, 01:00:00 EDT'],
  ])('%s in %s', (ts, zone, expected) => {
    expect(formatLogTimestamp(ts, zone)).toBe(expected);
  });

  it('shows an unreadable timestamp unchanged', () => {
    expect(formatLogTimestamp('yesterday', 'UTC')).toBe('yesterday');
  });

  it('falls back to ISO UTC text for a zone the formatter rejects', () => {
    expect(formatLogTimestamp('2026-03-09T07:05:03.123456700+00:00', 'Mars/Olympus')).toBe('2026-03-09T07:05:03.123Z');
  });
});

describe('logStatusClass', () => {
  it.each([
    [200, 'success'],
    [299, 'success'],
    [404, 'danger'],
    [500, 'danger'],
    [0, 'warning'],
    [304, 'muted'],
    [101, 'muted'],
  ])('%i is %s', (status, colour) => {
    expect(logStatusClass(status)).toBe(`pm-log-status--${colour}`);
  });
});

describe('export', () => {
  afterEach(() => vi.useRealTimers());

  it('names the file by the UTC date, not the local one', () => {
    // 01:30 in Tokyo on the 10th is still the 9th in UTC.
    expect(requestLogExportFileName(new Date('2026-03-09T16:30:00Z'))).toBe('kelu-request-logs-2026-03-09.json');
    expect(requestLogExportFileName(new Date('2026-03-09T23:59:59.999Z'))).toBe('kelu-request-logs-2026-03-09.json');
    expect(requestLogExportFileName(new Date('2026-03-10T00:00:00Z'))).toBe('kelu-request-logs-2026-03-10.json');
  });

  it('builds the export with each shown time and keeps member order and nulls', () => {
    const doc = buildRequestLogExport(
      [entry(), entry({ status: 0, error: 'x' })],
      'Asia/Tehran',
      new Date(Date.UTC(2026, 2, 9)),
    );
    expect(Object.keys(doc)).toEqual(['exportedAt', 'timeZone', 'count', 'logs']);
    expect(doc.exportedAt).toBe('2026-03-09T00:00:00.000Z');
    expect(doc.count).toBe(2);
    expect(Object.keys(doc.logs[0]).at(-1)).toBe('timestampLocal');
    expect(doc.logs[0].clientIp).toBeNull();
    expect(doc.logs[0].timestampLocal).toBe(formatLogTimestamp(entry().timestampUtc, 'Asia/Tehran'));
  });

  it('saves through the save dialog under the proposed name', async () => {
    vi.useFakeTimers({ now: new Date('2026-03-09T22:30:00Z'), toFake: ['Date'] });
    native.invoke.mockImplementation(async (cmd) => (cmd === 'plugin:dialog|save' ? '/home/u/logs.json' : null));
    expect(await exportRequestLogs([entry()], 'Asia/Tokyo')).toEqual({ status: 'saved', path: '/home/u/logs.json' });
    expect(native.invoke.mock.calls[0]).toEqual([
      'plugin:dialog|save',
      {
        options: {
          defaultPath: 'kelu-request-logs-2026-03-09.json',
          filters: [{ name: 'JSON', extensions: ['json'] }],
        },
      },
    ]);
    const [cmd, args] = native.invoke.mock.calls[1];
    expect(cmd).toBe('plugin:fs|write_text_file');
    const written = JSON.parse(String(args?.contents));
    expect(written.timeZone).toBe('Asia/Tokyo');
    expect(written.logs[0].timestampLocal).toBe('Mar 09, 2026, 16:05:03 GMT+9');
  });

  it('wraps the three commands', async () => {
    const { loadRequestLogs, clearRequestLogs, setRequestLogUser } = await import('./requestLog');
    native.invoke.mockResolvedValue([]);
    await loadRequestLogs(150);
    await loadRequestLogs();
    await clearRequestLogs();
    await setRequestLogUser('7', null);
    expect(native.invoke.mock.calls).toEqual([
      ['get_request_logs', { limit: 150 }],
      ['get_request_logs', { limit: 100 }],
      ['clear_request_logs_cmd'],
      ['set_request_log_user_cmd', { userId: '7', userLabel: null }],
    ]);
    native.invoke.mockRejectedValue('Permission denied');
    await expect(clearRequestLogs()).rejects.toBe('Permission denied');
  });
});

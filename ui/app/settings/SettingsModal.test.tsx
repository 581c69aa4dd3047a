import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const env = vi.hoisted(() => ({
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
  toast: { success: vi.fn(), error: vi.fn() },
  token: 'tok-1' as string | null,
}));
vi.mock('../../base/native', () => ({ isDesktopShell: () => true, invoke: env.invoke }));
vi.mock('sonner', () => ({ toast: env.toast, Toaster: () => null }));
vi.mock('../../cloud/session/memberSession', () => ({ getMemberToken: () => env.token }));

import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import { ThemeProvider } from '../../base/theme/ThemeProvider';
import { SettingsModal } from './SettingsModal';

const onClose = vi.fn();
const onStart = vi.fn();

async function open(tab?: string) {
  render(
    <ThemeProvider>
      <SettingsModal isOpen onClose={onClose} onStartOnboarding={onStart} />
    </ThemeProvider>,
  );
  if (tab) {
    const trigger = screen.getByRole('tab', { name: tab });
    await act(async () => {
      fireEvent.mouseDown(trigger);
      fireEvent.click(trigger);
    });
  }
}

const logEntry = (status: number, extra: object = {}) => ({
  timestampUtc: '2026-03-09T07:05:03+00:00',
  method: 'GET',
  url: `http://h/${status}`,
  status,
  statusText: '',
  timeMs: 411.6,
  sizeBytes: 5120,
  clientIp: null,
  userId: null,
  userLabel: null,
  useProxy: false,
  error: null,
  ...extra,
});

beforeEach(() => {
  env.invoke.mockReset();
  env.toast.success.mockReset();
  env.toast.error.mockReset();
  onClose.mockReset();
  onStart.mockReset();
  useAppSettingsStore.getState().applyCustomProxy({ url: 'http://old:1', username: '', password: '' });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('Network tab', () => {
  const confirm = () => act(async () => fireEvent.click(screen.getByRole('button', { name: 'Confirm' })));
  const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

  it('stores a proxy only when its test is ok', async () => {
    await open('Network');
    expect(screen.getByLabelText('Custom proxy URL for requests')).toHaveValue('http://old:1');
    expect(screen.getByText('Active: http://old:1')).toBeInTheDocument();

    env.invoke.mockResolvedValueOnce({ status: 407, statusText: 'Proxy Authentication Required' });
    type('Custom proxy URL for requests', 'http://new:2');
    await confirm();
    expect(screen.getByText('Proxy authentication failed. Check username and password.')).toBeInTheDocument();
    expect(useAppSettingsStore.getState().customProxyUrl).toBe('http://old:1');
    expect(env.toast.error).toHaveBeenCalled();

    env.invoke.mockResolvedValueOnce({ status: 500, statusText: '' });
    type('Username', ' u ');
    await confirm();
    expect(useAppSettingsStore.getState()).toMatchObject({
      customProxyUrl: 'http://new:2',
      customProxyUsername: 'u',
    });
    expect(env.toast.success).toHaveBeenCalledWith(expect.stringMatching(/responded with HTTP 500\.$/));
  });

  it('an empty address clears the proxy without a request', async () => {
    await open('Network');
    type('Custom proxy URL for requests', '   ');
    await confirm();
    expect(env.invoke).not.toHaveBeenCalled();
    expect(useAppSettingsStore.getState().customProxyUrl).toBe('');
    expect(env.toast.success).toHaveBeenCalledWith('Custom proxy cleared.');
  });

  it('switches write the store at once', async () => {
    await open('Network');
    fireEvent.click(screen.getByRole('switch', { name: 'Use system proxy for app' }));
    expect(useAppSettingsStore.getState().useSystemProxyForApp).toBe(true);
    fireEvent.click(screen.getByRole('switch', { name: 'Use system proxy for app' }));
    expect(useAppSettingsStore.getState().useSystemProxyForApp).toBe(false);
  });
});

describe('Help tab', () => {
  it('closes first and starts the tour 160 ms later', async () => {
    vi.useFakeTimers();
    await open('Help');
    fireEvent.click(screen.getByRole('button', { name: 'Start onboarding' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(159));
    expect(onStart).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onStart).toHaveBeenCalledTimes(1);
  });
});

describe('Request logs tab', () => {
  it('lists entries with their colours and changes zone without reloading', async () => {
    env.invoke.mockResolvedValue([
      logEntry(0, { error: 'NetworkError: via http://u:pw@p:1' }),
      logEntry(304),
      logEntry(404, { userLabel: 'Ann', clientIp: '1.2.3.4', useProxy: true }),
    ]);
    await open('Request logs');
    expect(env.invoke).toHaveBeenCalledWith('get_request_logs', { limit: 150 });
    const list = screen.getByTestId('request-log-list');
    expect(within(list).getByText('ERR')).toHaveClass('pm-log-status--warning');
    expect(within(list).getByText('304')).toHaveClass('pm-log-status--muted');
    expect(within(list).getByText('404')).toHaveClass('pm-log-status--danger');
    expect(within(list).getByText('· Ann')).toBeInTheDocument();
    expect(within(list).getByText('412 ms · 5120 B · proxy')).toBeInTheDocument();
    expect(list.textContent).toContain('http://***@p:1');
    expect(list.textContent).not.toContain('pw');
    expect(within(list).getAllByText('Mar 09, 2026, 07:05:03 UTC')).toHaveLength(3);
    fireEvent.change(screen.getByLabelText('Log timezone'), { target: { value: 'Asia/Tokyo' } });
    expect(within(list).getAllByText('Mar 09, 2026, 16:05:03 GMT+9')).toHaveLength(3);
    expect(env.invoke).toHaveBeenCalledTimes(1);
  });

  it('with no entries says so and disables Export and Clear', async () => {
    env.invoke.mockResolvedValue([]);
    await open('Request logs');
    expect(screen.getByText('No requests logged yet.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Export logs' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Clear logs' })).toBeDisabled();
  });

  it('a clear that worked is reported even when the reload fails', async () => {
    env.invoke.mockImplementation(async (cmd) => (cmd === 'get_request_logs' ? [logEntry(200)] : null));
    await open('Request logs');
    env.invoke.mockImplementation(async (cmd) => {
      if (cmd === 'get_request_logs') throw 'read failed';
      return null;
    });
    fireEvent.click(screen.getByRole('button', { name: 'Clear logs' }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Clear all logs' })));
    expect(env.invoke).toHaveBeenCalledWith('clear_request_logs_cmd');
    expect(env.toast.success).toHaveBeenCalledWith('Request logs cleared');
    expect(screen.getByText('Could not load request logs.')).toBeInTheDocument();
    expect(screen.queryByText('Clear all request logs?')).toBeNull();
  });

  it('a failed clear keeps the entries and says so', async () => {
    env.invoke.mockImplementation(async (cmd) => {
      if (cmd === 'get_request_logs') return [logEntry(200)];
      throw 'Permission denied';
    });
    await open('Request logs');
    fireEvent.click(screen.getByRole('button', { name: 'Clear logs' }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Clear all logs' })));
    expect(env.toast.error).toHaveBeenCalledWith('Could not clear request logs');
    expect(screen.getByText('200')).toBeInTheDocument();
  });
});

describe('MCP Server tab', () => {
  it('masks the token on screen and copies the real one', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await open('MCP Server');
    expect(
      screen.getByText('Turn on the switch above to generate ready-to-paste MCP configs for your AI coding agents.'),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole('switch', { name: 'Enable Kelu MCP Server' }));
    expect(env.toast.success).toHaveBeenCalledWith('Kelu MCP enabled');
    fireEvent.click(screen.getByRole('tab', { name: 'Claude' }));
    const snippet = screen.getByTestId('mcp-snippet').textContent ?? '';
    expect(snippet).toContain(`Authorization: Bearer ${'•'.repeat(28)}`);
    expect(snippet).not.toContain('tok-1');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copy Config' })));
    expect(writeText).toHaveBeenCalledWith(expect.stringContaining('"Authorization: Bearer tok-1"'));
    expect(screen.getByRole('button', { name: 'Copied' })).toBeInTheDocument();
    // Off and on again keeps the agent.
    fireEvent.click(screen.getByRole('switch', { name: 'Enable Kelu MCP Server' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Enable Kelu MCP Server' }));
    expect(screen.getByRole('tab', { name: 'Claude' })).toHaveAttribute('aria-selected', 'true');
    useAppSettingsStore.getState().setMcpEnabled(false);
  });

  it('without a session the two actions stop with their toasts', async () => {
    env.token = null;
    useAppSettingsStore.getState().setMcpEnabled(true);
    await open('MCP Server');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copy Config' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Test MCP' })));
    expect(env.toast.error.mock.calls).toEqual([
      ['Please sign in to your Kelu account first.'],
      ['Please sign in first.'],
    ]);
    env.token = 'tok-1';
    useAppSettingsStore.getState().setMcpEnabled(false);
  });
});

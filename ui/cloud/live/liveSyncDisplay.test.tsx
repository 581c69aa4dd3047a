import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearMemberSession, resetSessionEnd, saveMemberToken } from '../session/memberSession';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { setPageHidden } from './fakeSocket.testkit';
import { LiveSyncBanner } from './LiveSyncBanner';
import { chipForm, realtimeStatusLabel, timeOfDay } from './realtimeLabels';
import { RealtimeStatusChip } from './RealtimeStatusChip';
import { useRealtimeLostDialogStore, useRealtimeLostWatcher } from './realtimeLostDialog';
import { type RealtimeStatus, useRealtimeStatusStore } from './realtimeStatusStore';

const T = Date.UTC(2026, 5, 1, 10, 0, 0);
const base = {
  sessionExpired: false,
  signedIn: true,
  status: 'connected',
  heartbeatHealthy: true,
  lastDisconnectReason: null as string | null,
  lastDisconnectedAt: null as number | null,
  lastPongAt: null as number | null,
};

describe('chipForm', () => {
  it.each([
    ['session expired wins over everything', { sessionExpired: true }, 'none', '', ''],
    ['unconfigured and signed out', { status: 'unconfigured', signedIn: false }, 'none', '', ''],
    ['unconfigured and signed in', { status: 'unconfigured' }, 'offline', 'Offline', 'Realtime not configured'],
    ['live without a pong', {}, 'live', 'Live', 'Live sync active'],
    ['live with a pong', { lastPongAt: T }, 'live', 'Live', `Live sync active · Last pong ${timeOfDay(T)}`],
    ['connected with an unhealthy heartbeat', { heartbeatHealthy: false }, 'broken', 'Sync lost', 'Live sync active'],
    [
      'disconnected with a reason, pong and loss time',
      {
        status: 'disconnected',
        lastDisconnectReason: 'WebSocket disconnected',
        lastPongAt: T,
        lastDisconnectedAt: T + 1000,
      },
      'broken',
      'Sync lost',
      `Realtime disconnected · WebSocket disconnected · Last pong ${timeOfDay(T)} · Since ${timeOfDay(T + 1000)}`,
    ],
    ['failed', { status: 'failed' }, 'broken', 'Sync lost', 'Realtime connection failed'],
    ['unavailable', { status: 'unavailable' }, 'broken', 'Sync lost', 'Realtime unavailable'],
    ['connecting', { status: 'connecting' }, 'syncing', 'Syncing', 'Connecting to realtime…'],
    ['idle', { status: 'idle' }, 'syncing', 'Syncing', 'Realtime idle'],
  ])('%s', (_n, over, kind, label, tooltip) => {
    const form = chipForm({ ...base, ...over });
    expect(form.kind).toBe(kind);
    if (form.kind !== 'none') expect([form.label, form.tooltip]).toEqual([label, tooltip]);
  });

  it('labels an unknown status', () => {
    expect(realtimeStatusLabel('weird')).toBe('Realtime status unknown');
  });
});

const setSync = (status: RealtimeStatus, heartbeatHealthy = status === 'connected') =>
  act(() => useRealtimeStatusStore.setState({ status, heartbeatHealthy }));

beforeEach(async () => {
  vi.useFakeTimers();
  resetSessionEnd();
  await saveMemberToken('token');
  setPageHidden(false);
  useRealtimeLostDialogStore.setState({ isOpen: false, dismissedForSession: false });
  useRealtimeStatusStore.setState({ status: 'connected', heartbeatHealthy: true, lastDisconnectReason: null });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  resetSessionEnd();
});

describe('the chip and the banner', () => {
  it('show the broken state with the reconnect button and the banner title', () => {
    setSync('failed');
    render(
      <>
        <RealtimeStatusChip />
        <LiveSyncBanner />
      </>,
    );
    expect(screen.getByRole('button', { name: 'Reconnect live sync' }).textContent).toBe('Sync lost');
    expect(screen.getByRole('alert').textContent).toContain('Live sync failed.');
    expect(screen.getByRole('button', { name: 'Reconnect now' })).toBeTruthy();
  });

  it.each([
    ['connected', true, 'Live sync disconnected'],
    ['unavailable', false, 'Live sync unavailable'],
  ] as const)('title the banner for %s', (status, _h, title) => {
    act(() => useRealtimeStatusStore.setState({ status, heartbeatHealthy: false }));
    render(<LiveSyncBanner />);
    expect(screen.getByRole('alert').textContent).toContain(`${title}.`);
  });

  it('hide everything while the session-expired dialog is open', () => {
    setSync('failed');
    act(() => useSessionExpiredStore.getState().open());
    const view = render(
      <>
        <RealtimeStatusChip />
        <LiveSyncBanner />
      </>,
    );
    expect(view.container.textContent).toBe('');
  });
});

describe('useRealtimeLostWatcher', () => {
  const isOpen = () => useRealtimeLostDialogStore.getState().isOpen;

  it('opens 1.5 s after live turns broken, and not when it heals sooner', () => {
    renderHook(() => useRealtimeLostWatcher());
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(1499));
    expect(isOpen()).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(isOpen()).toBe(true);
    setSync('connected');
    expect(isOpen()).toBe(false);
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(1000));
    setSync('connected');
    act(() => vi.advanceTimersByTime(2000));
    expect(isOpen()).toBe(false);
  });

  it('does not open for a loss that passes through connecting first', () => {
    renderHook(() => useRealtimeLostWatcher());
    setSync('connecting');
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(5000));
    expect(isOpen()).toBe(false);
  });

  it('waits for the window to be visible, unless sync recovered meanwhile', () => {
    renderHook(() => useRealtimeLostWatcher());
    act(() => setPageHidden(true));
    setSync('connected', false);
    act(() => vi.advanceTimersByTime(5000));
    expect(isOpen()).toBe(false);
    act(() => setPageHidden(false));
    act(() => vi.advanceTimersByTime(1500));
    expect(isOpen()).toBe(true);
  });

  it('stays closed after a dismissal until sync was live again', () => {
    renderHook(() => useRealtimeLostWatcher());
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(1500));
    act(() => useRealtimeLostDialogStore.getState().dismiss());
    setSync('failed');
    act(() => vi.advanceTimersByTime(5000));
    expect(isOpen()).toBe(false);
    setSync('connected');
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(1500));
    expect(isOpen()).toBe(true);
  });

  it('closes when the session-expired dialog opens and never opens without a session', () => {
    renderHook(() => useRealtimeLostWatcher());
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(1500));
    act(() => useSessionExpiredStore.getState().open());
    expect(isOpen()).toBe(false);
    act(() => resetSessionEnd());
    setSync('connected');
    act(() => clearMemberSession());
    setSync('disconnected');
    act(() => vi.advanceTimersByTime(3000));
    expect(isOpen()).toBe(false);
  });
});

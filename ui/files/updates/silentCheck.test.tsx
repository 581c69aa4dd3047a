import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const query = vi.hoisted(() => ({ data: undefined as unknown[] | undefined, refetch: vi.fn() }));
vi.mock('../../cloud/query/queries', () => ({ useAppVersionsQuery: () => query }));
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn(), Channel: class {} }));

import { AppUpdaterProvider } from './AppUpdaterProvider';
import { useApiAppVersionCheck } from './apiVersionCheckState';
import { knownAppVersionKey } from './releases';

function Probe() {
  const s = useApiAppVersionCheck();
  return (
    <div>
      <span data-testid="open">{String(s.isOpen)}</span>
      <span data-testid="offer">{String(s.available?.version ?? '')}</span>
      <button type="button" onClick={s.dismiss}>
        later
      </button>
    </div>
  );
}

const release = (version: string) => [{ version, status: 'latest', linux_url: 'https://x.example/k' }];

function mount() {
  return render(
    <AppUpdaterProvider>
      <Probe />
    </AppUpdaterProvider>,
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  query.data = undefined;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the silent release-list check', () => {
  it('offers a newer release 4 s after the list loads, once per run', () => {
    const view = mount();
    act(() => vi.advanceTimersByTime(10000));
    expect(screen.getByTestId('open').textContent).toBe('false'); // no list, no timer

    query.data = release('2.0.0');
    view.rerender(
      <AppUpdaterProvider>
        <Probe />
      </AppUpdaterProvider>,
    );
    act(() => vi.advanceTimersByTime(3999));
    expect(screen.getByTestId('open').textContent).toBe('false');
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId('open').textContent).toBe('true');
    expect(screen.getByTestId('offer').textContent).toBe('2.0.0');

    act(() => screen.getByText('later').click());
    expect(localStorage.getItem(knownAppVersionKey)).toBe('2.0.0');
    query.data = release('3.0.0');
    view.rerender(
      <AppUpdaterProvider>
        <Probe />
      </AppUpdaterProvider>,
    );
    act(() => vi.advanceTimersByTime(10000));
    expect(screen.getByTestId('open').textContent).toBe('false');
  });

  it('restarts its timer when the list changes and stays quiet about the known version', () => {
    localStorage.setItem(knownAppVersionKey, '2.0.0');
    query.data = release('1.9.0');
    const view = mount();
    act(() => vi.advanceTimersByTime(3000));
    query.data = release('2.0.0');
    view.rerender(
      <AppUpdaterProvider>
        <Probe />
      </AppUpdaterProvider>,
    );
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByTestId('open').textContent).toBe('false');
    act(() => vi.advanceTimersByTime(1000));
    // It ran on the new list, whose release is the known version: nothing is shown.
    expect(screen.getByTestId('open').textContent).toBe('false');
  });

  it('a later run does not offer the version the user closed; a newer one is offered', () => {
    localStorage.setItem(knownAppVersionKey, '2.0.0');
    query.data = release('2.0.1');
    mount();
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.getByTestId('offer').textContent).toBe('2.0.1');
  });
});

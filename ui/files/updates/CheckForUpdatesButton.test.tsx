import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const query = vi.hoisted(() => ({ data: [] as unknown[], refetch: vi.fn() }));
const native = vi.hoisted(() => ({ invoke: vi.fn() }));
const toasts = vi.hoisted(() => ({ success: vi.fn() }));
vi.mock('../../cloud/query/queries', () => ({ useAppVersionsQuery: () => query }));
vi.mock('sonner', () => ({ toast: toasts }));
vi.mock('../../base/native', () => ({
  isDesktopShell: () => true,
  invoke: native.invoke,
  Channel: class {
    close() {}
  },
}));

import { AppUpdaterProvider } from './AppUpdaterProvider';
import { useApiAppVersionCheck } from './apiVersionCheckState';
import { CheckForUpdatesButton } from './CheckForUpdatesButton';
import { useAppUpdater } from './selfUpdateState';

function Probe() {
  const signed = useAppUpdater();
  const list = useApiAppVersionCheck();
  return (
    <span data-testid="state">
      {signed.phase}/{String(signed.errorMessage)}/{String(list.isOpen)}
    </span>
  );
}

function answer(check: () => Promise<unknown>) {
  native.invoke.mockImplementation((cmd: string) => {
    if (cmd === 'plugin:app|version') return Promise.resolve('1.0.7');
    if (cmd === 'plugin:updater|check') return check();
    return Promise.resolve(null);
  });
}

async function press(releases: unknown[]) {
  query.refetch.mockResolvedValue({ data: releases, error: null });
  render(
    <AppUpdaterProvider>
      <CheckForUpdatesButton />
      <Probe />
    </AppUpdaterProvider>,
  );
  await act(async () => {});
  expect(screen.getByRole('button').textContent).toBe('Check for updates (v1.0.7)');
  await act(async () => {
    fireEvent.click(screen.getByRole('button'));
  });
  await act(async () => {});
  return screen.getByTestId('state').textContent;
}

const newer = [{ version: '2.0.0', status: 'latest', linux_url: 'https://x.example/k' }];
const same = [{ version: '1.0.7', status: 'latest' }];
const handle = { rid: 1, currentVersion: '1.0.7', version: '2.0.0', body: 'notes' };

beforeEach(() => {
  localStorage.clear();
  native.invoke.mockReset();
  toasts.success.mockReset();
  query.refetch.mockReset();
});
afterEach(cleanup);

describe('CheckForUpdatesButton', () => {
  it('opens only the self-update dialog when the signed check finds an update', async () => {
    answer(() => Promise.resolve(handle));
    expect(await press(newer)).toBe('available/null/false');
    expect(query.refetch).not.toHaveBeenCalled();
  });

  it('shows the toast and runs the release-list check when the signed check finds none', async () => {
    answer(() => Promise.resolve(null));
    expect(await press(newer)).toBe('idle/null/true');
    expect(toasts.success).toHaveBeenCalledWith("You're on the latest version (v1.0.7).");
  });

  it('lets the release list answer when no signed release is published yet', async () => {
    answer(() => Promise.reject('Update check failed: the update server answered HTTP 404'));
    expect(await press(same)).toBe('idle/null/false');
    expect(toasts.success).toHaveBeenCalledWith("You're on the latest version (v1.0.7).");
  });

  it('shows a failed signed check when the release list offers nothing either', async () => {
    answer(() => Promise.reject('Update signature check failed: the package does not match its signature'));
    expect(await press(same)).toBe(
      'error/The update could not be verified, so it was not installed. Your current version is unchanged./false',
    );
  });
});

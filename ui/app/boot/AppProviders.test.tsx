import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('./sessionWatchers', () => ({
  MyInvitationsPoller: () => <i data-testid="order">poller</i>,
  RequestLogUserSync: () => <i data-testid="order">log user</i>,
}));
vi.mock('../../cloud/session/SessionExpiredModal', () => ({
  SessionExpiredModal: () => <i data-testid="order">session expired</i>,
}));
vi.mock('./RealtimeConnectionHost', () => ({
  RealtimeConnectionHost: () => <i data-testid="order">live sync</i>,
}));
vi.mock('../../cloud/live/realtimeLostDialog', () => ({
  RealtimeLostDialogHost: () => <i data-testid="order">lost dialog</i>,
}));
vi.mock('../../workspace/tabs/SaveConflictDialog', () => ({
  SaveConflictDialog: () => <i data-testid="order">save conflict</i>,
}));
vi.mock('../../files/updates', () => ({
  AppUpdaterProvider: ({ children }: { children: React.ReactNode }) => <div data-testid="updater">{children}</div>,
  UpdateDialogsHost: () => <i data-testid="order">update dialogs</i>,
}));

import { useAppContextMenu } from '../../base/common/AppContextMenu';
import { useAppTheme } from '../../base/theme/ThemeProvider';
import { AppProviders } from './AppProviders';

afterEach(cleanup);

function Page() {
  useAppContextMenu();
  const { resolvedTheme } = useAppTheme();
  return (
    <i data-testid="order">{`routes (${resolvedTheme === 'dark' || resolvedTheme === 'light' ? 'themed' : '?'})`}</i>
  );
}

describe('AppProviders', () => {
  it('stacks theme, menu and updates around the watchers, the routes and the dialog hosts in order', async () => {
    window.matchMedia = (() => ({
      matches: false,
      addEventListener() {},
      removeEventListener() {},
    })) as unknown as typeof window.matchMedia;
    render(
      <MemoryRouter>
        <QueryClientProvider client={new QueryClient()}>
          <AppProviders>
            <Page />
          </AppProviders>
        </QueryClientProvider>
      </MemoryRouter>,
    );
    const inside = screen.getByTestId('updater');
    // The first frame shows the routes alone; the watchers and hosts join after it.
    expect(Array.from(inside.querySelectorAll('[data-testid="order"]')).map((e) => e.textContent)).toEqual([
      'routes (themed)',
    ]);
    await waitFor(() => expect(inside.querySelectorAll('[data-testid="order"]')).toHaveLength(8));
    expect(Array.from(inside.querySelectorAll('[data-testid="order"]')).map((e) => e.textContent)).toEqual([
      'poller',
      'log user',
      'routes (themed)',
      'session expired',
      'live sync',
      'lost dialog',
      'save conflict',
      'update dialogs',
    ]);
    expect(
      document.querySelector('[data-sonner-toaster]') ?? document.querySelector('section[aria-label]'),
    ).not.toBeNull();
  });
});

import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';
import type { WorkspaceListState } from './homeRouteState';

const cloud = vi.hoisted(() => ({
  hasSession: true,
  list: null as unknown as WorkspaceListState,
  refetch: vi.fn(),
}));

const sessionExpired = vi.hoisted(() => ({ store: null as unknown as ReturnType<typeof makeStore> }));
function makeStore() {
  return create<{ isOpen: boolean }>(() => ({ isOpen: false }));
}

vi.mock('../onboarding/OnboardingTour', () => ({ OnboardingTour: () => null }));

vi.mock('./cloudBindings', () => {
  sessionExpired.store = makeStore();
  return {
    useHasStoredSession: () => cloud.hasSession,
    useSessionExpiredStore: (sel: (s: { isOpen: boolean }) => boolean) => sessionExpired.store(sel),
    useWorkspacesQuery: () => ({ ...cloud.list, refetch: cloud.refetch }),
    apiErrorMessage: (e: unknown) => (e instanceof Error ? e.message : 'Unexpected error'),
  };
});

// The page itself has its own tests; here it only shows whether it was asked to bootstrap.
vi.mock('../layout/WorkspacePage', () => ({
  WorkspacePage: ({ isBootstrapping }: { isBootstrapping: boolean }) => (
    <main data-testid="workspace-page">{isBootstrapping ? 'Loading your workspaces…' : 'Workspace'}</main>
  ),
}));

import { HomeRoute } from './HomeRoute';

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

function homeTree() {
  return (
    <MemoryRouter initialEntries={['/']}>
      <Routes>
        <Route path="/" element={<HomeRoute />} />
        <Route path="/login" element={<p>sign in</p>} />
      </Routes>
      <Where />
    </MemoryRouter>
  );
}

function renderHome() {
  return render(homeTree());
}

const loaded = (data: WorkspaceListState['data']): WorkspaceListState => ({
  isFetched: true,
  isPending: false,
  isError: false,
  error: null,
  errorUpdateCount: 0,
  data,
});
const failed = (message: string, errorUpdateCount = 1): WorkspaceListState => ({
  isFetched: true,
  isPending: false,
  isError: true,
  error: new Error(message),
  errorUpdateCount,
  data: undefined,
});
// A list that failed, fetched again: the fetch has cleared the error.
const refetching: WorkspaceListState = {
  isFetched: true,
  isPending: true,
  isError: false,
  error: null,
  errorUpdateCount: 1,
  data: undefined,
};

beforeEach(() => {
  cloud.hasSession = true;
  cloud.list = { isFetched: false, isPending: true, isError: false, error: null, errorUpdateCount: 0, data: undefined };
  cloud.refetch.mockReset();
  sessionExpired.store.setState({ isOpen: false });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('HomeRoute', () => {
  it('goes to the sign-in page without a session', () => {
    cloud.hasSession = false;
    renderHome();
    expect(screen.getByTestId('where')).toHaveTextContent('/login');
  });

  it('waits while the session-expired dialog is open and goes once it closes', () => {
    cloud.hasSession = false;
    sessionExpired.store.setState({ isOpen: true });
    renderHome();
    expect(screen.getByTestId('where')).toHaveTextContent('/');
    act(() => sessionExpired.store.setState({ isOpen: false }));
    expect(screen.getByTestId('where')).toHaveTextContent('/login');
  });

  it('shows the workspace while bootstrapping', () => {
    renderHome();
    expect(screen.getByTestId('workspace-page')).toHaveTextContent('Loading your workspaces');
  });

  it('shows the load-error screen with the error text and retries', async () => {
    cloud.list = failed('Network error');
    renderHome();
    expect(screen.getByTestId('load-error')).toHaveTextContent('Network error');
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(cloud.refetch).toHaveBeenCalled();
  });

  it('keeps the load-error screen through a refetch it did not ask for, and polls no failed list', () => {
    vi.useFakeTimers();
    cloud.list = failed('Network error');
    const view = renderHome();
    const shown = screen.getByTestId('load-error');
    act(() => vi.advanceTimersByTime(20_000));
    expect(cloud.refetch).not.toHaveBeenCalled();
    cloud.list = refetching;
    view.rerender(homeTree());
    expect(screen.getByTestId('load-error')).toBe(shown);
    expect(shown).toHaveTextContent('Network error');
    expect(screen.queryByTestId('workspace-page')).toBeNull();
    cloud.list = failed('Network error', 2);
    view.rerender(homeTree());
    expect(screen.getByTestId('load-error')).toBe(shown);
  });

  it('"Try again" shows the loading state until the list answers again', async () => {
    cloud.list = failed('Network error');
    const view = renderHome();
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByTestId('workspace-page')).toHaveTextContent('Loading your workspaces');
    cloud.list = refetching;
    view.rerender(homeTree());
    expect(screen.getByTestId('workspace-page')).toHaveTextContent('Loading your workspaces');
    cloud.list = failed('Still down', 2);
    view.rerender(homeTree());
    expect(screen.getByTestId('load-error')).toHaveTextContent('Still down');
  });

  it('refetches an empty list every 5 seconds until a workspace is listed', () => {
    vi.useFakeTimers();
    cloud.list = loaded({ workspaces: [], invited_workspaces: [] });
    const view = renderHome();
    act(() => vi.advanceTimersByTime(4999));
    expect(cloud.refetch).toHaveBeenCalledTimes(0);
    act(() => vi.advanceTimersByTime(1));
    expect(cloud.refetch).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(10_000));
    expect(cloud.refetch).toHaveBeenCalledTimes(3);

    cloud.list = loaded({ workspaces: [{ id: 1 }] });
    view.rerender(
      <MemoryRouter initialEntries={['/']}>
        <Routes>
          <Route path="/" element={<HomeRoute />} />
        </Routes>
      </MemoryRouter>,
    );
    act(() => vi.advanceTimersByTime(20_000));
    expect(cloud.refetch).toHaveBeenCalledTimes(3);
  });

  it('drops the timer when the page unmounts', () => {
    vi.useFakeTimers();
    cloud.list = loaded({});
    const view = renderHome();
    view.unmount();
    act(() => vi.advanceTimersByTime(20_000));
    expect(cloud.refetch).not.toHaveBeenCalled();
  });
});

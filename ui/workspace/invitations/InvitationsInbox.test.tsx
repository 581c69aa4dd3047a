import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({
  fetchMyInvitations: vi.fn(),
  respondToInvitation: vi.fn(),
  fetchWorkspaces: vi.fn(),
}));
vi.mock('../../cloud/api/endpoints', () => api);
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast: toasts }));

import { ApiError } from '../../cloud/api/envelope';
import { workspacesQueryKey } from '../../cloud/query/queryKeys';
import { clearMemberSession, saveMemberToken } from '../../cloud/session/memberSession';
import { InvitationsInbox } from './InvitationsInbox';
import { inboxRefreshLockMs, useInboxRefreshLock } from './useInboxRefreshLock';

const inv = (id: number, status: string, workspace = `Space ${id}`) => ({
  id,
  workspace,
  status,
  created_at: '2026-03-04T10:05:00Z',
});

let client: QueryClient;
function mount() {
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <InvitationsInbox triggerClassName="pm-header-btn" />
    </QueryClientProvider>,
  );
}
const trigger = () => screen.getByRole('button', { name: 'Invitations' });
const popover = () => screen.getByRole('dialog', { name: 'Notifications' });
const refreshButton = () => within(popover()).getByRole('button', { name: 'Refresh notifications' });

beforeEach(async () => {
  for (const fn of [...Object.values(api), ...Object.values(toasts)]) fn.mockReset();
  api.fetchWorkspaces.mockResolvedValue({ workspaces: [], invited_workspaces: [] });
  await saveMemberToken('tok');
});
afterEach(() => {
  cleanup();
  clearMemberSession();
  vi.useRealTimers();
});

describe('InvitationsInbox', () => {
  it('badges the pending count (status exactly "pending") and lists every entry', async () => {
    api.fetchMyInvitations.mockResolvedValue([
      inv(1, 'pending'),
      inv(2, 'accepted'),
      inv(3, 'rejected'),
      inv(4, 'Pending'),
      inv(5, 'pending', ''),
    ]);
    mount();
    await waitFor(() => expect(screen.getByTestId('invitations-badge')).toHaveTextContent('2'));
    await userEvent.click(trigger());
    const entries = within(popover()).getAllByRole('listitem');
    expect(entries.map((e) => e.querySelector('.kelu-inbox__entry-title')?.textContent)).toEqual([
      'Invitation to join Space 1',
      'Invitation to join Space 2',
      'Invitation to join Space 3',
      'Invitation to join Space 4',
      'Invitation to join a workspace',
    ]);
    expect(within(entries[0]).getByRole('button', { name: 'Accept' })).toBeEnabled();
    expect(within(entries[1]).getByText('accepted').className).toContain('--success');
    expect(within(entries[2]).getByText('rejected').className).toContain('--danger');
    expect(within(entries[3]).queryByRole('button', { name: 'Accept' })).toBeNull();
  });

  it('no pending invitation: no badge, and the empty text', async () => {
    api.fetchMyInvitations.mockResolvedValue([]);
    mount();
    await userEvent.click(trigger());
    expect(await within(popover()).findByText('All caught up')).toBeInTheDocument();
    expect(screen.queryByTestId('invitations-badge')).toBeNull();
  });

  it('accepting answers the server and reloads the inbox and the workspace list', async () => {
    api.fetchMyInvitations.mockResolvedValueOnce([inv(7, 'pending')]).mockResolvedValue([inv(7, 'accepted')]);
    let answer!: () => void;
    api.respondToInvitation.mockImplementation(() => new Promise<void>((r) => (answer = r)));
    mount();
    client.setQueryData(workspacesQueryKey(), { workspaces: [], invited_workspaces: [] });
    await userEvent.click(trigger());
    const accept = await within(popover()).findByRole('button', { name: 'Accept' });
    await userEvent.click(accept);
    // Both buttons rest while the answer runs.
    expect(within(popover()).getByRole('button', { name: 'Reject' })).toBeDisabled();
    expect(accept).toBeDisabled();
    await act(async () => answer());
    expect(api.respondToInvitation).toHaveBeenCalledWith(7, 'accepted');
    expect(toasts.success).toHaveBeenCalledWith('Invitation accepted');
    expect(await within(popover()).findByText('accepted')).toBeInTheDocument();
    expect(client.getQueryState(workspacesQueryKey())?.isInvalidated).toBe(true);
    expect(screen.queryByTestId('invitations-badge')).toBeNull();
  });

  it('a failed answer shows the cloud error and keeps the entry', async () => {
    api.fetchMyInvitations.mockResolvedValue([inv(8, 'pending')]);
    api.respondToInvitation.mockRejectedValue(
      new ApiError({ status: false, message: 'This invitation was already answered.' }, 422),
    );
    mount();
    await userEvent.click(trigger());
    await userEvent.click(await within(popover()).findByRole('button', { name: 'Reject' }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('This invitation was already answered.'));
    expect(toasts.success).not.toHaveBeenCalled();
    expect(within(popover()).getByRole('button', { name: 'Reject' })).toBeEnabled();
  });

  it('a failed load shows its own line; Retry fetches again', async () => {
    api.fetchMyInvitations.mockRejectedValue(new Error('down'));
    mount();
    await userEvent.click(trigger());
    await within(popover()).findByText('Could not load invitations');
    const calls = api.fetchMyInvitations.mock.calls.length;
    api.fetchMyInvitations.mockResolvedValue([inv(1, 'pending')]);
    await userEvent.click(within(popover()).getByRole('button', { name: 'Retry' }));
    expect(await within(popover()).findByText('Invitation to join')).toBeInTheDocument();
    expect(api.fetchMyInvitations.mock.calls.length).toBe(calls + 1);
  });

  it('the refresh button fetches once, then rests while locked and while a fetch runs', async () => {
    api.fetchMyInvitations.mockResolvedValue([]);
    mount();
    await userEvent.click(trigger());
    await within(popover()).findByText('All caught up');
    expect(api.fetchMyInvitations).toHaveBeenCalledTimes(1);
    let finish!: (v: unknown[]) => void;
    api.fetchMyInvitations.mockImplementationOnce(() => new Promise((r) => (finish = r)));
    await userEvent.click(refreshButton());
    expect(api.fetchMyInvitations).toHaveBeenCalledTimes(2);
    expect(refreshButton()).toBeDisabled();
    expect(refreshButton().querySelector('svg')?.getAttribute('class')).toContain('kelu-inv-spin');
    await act(async () => finish([]));
    // The fetch is over, the lock still holds.
    await waitFor(() =>
      expect(refreshButton().querySelector('svg')?.getAttribute('class') ?? '').not.toContain('kelu-inv-spin'),
    );
    expect(refreshButton()).toBeDisabled();
    await userEvent.click(refreshButton());
    expect(api.fetchMyInvitations).toHaveBeenCalledTimes(2);
  });
});

describe('useInboxRefreshLock', () => {
  it('two presses within the lock fetch once; the lock ends after its time and a new press fetches', () => {
    vi.useFakeTimers();
    const refetch = vi.fn();
    const { result } = renderHook(() => useInboxRefreshLock(refetch));
    act(() => result.current.press());
    act(() => result.current.press());
    expect(refetch).toHaveBeenCalledTimes(1);
    expect(result.current.locked).toBe(true);
    act(() => vi.advanceTimersByTime(inboxRefreshLockMs - 1));
    act(() => result.current.press());
    expect(refetch).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.locked).toBe(false);
    act(() => result.current.press());
    expect(refetch).toHaveBeenCalledTimes(2);
    expect(inboxRefreshLockMs).toBe(5000);
  });

  it('an unmount while locked leaves no timer behind', () => {
    vi.useFakeTimers();
    const { result, unmount } = renderHook(() => useInboxRefreshLock(vi.fn()));
    act(() => result.current.press());
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

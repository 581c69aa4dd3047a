import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const env = vi.hoisted(() => ({ session: true, desktop: true, profile: undefined as unknown, setUser: vi.fn() }));

vi.mock('./cloudBindings', () => ({
  hasStoredSession: () => env.session,
  myInvitationsQueryKey: () => ['my-invitations'],
  useMemberInfoQuery: () => ({ data: env.profile }),
}));
vi.mock('../../base/native', () => ({ isDesktopShell: () => env.desktop }));
vi.mock('../../files/requestLog/requestLog', () => ({
  setRequestLogUser: (...a: unknown[]) => (env.setUser(...a), Promise.resolve()),
}));

import {
  invitationsPollIntervalMs,
  MyInvitationsPoller,
  RequestLogUserSync,
  requestLogUserFromProfile,
} from './sessionWatchers';

beforeEach(() => {
  env.session = true;
  env.desktop = true;
  env.profile = undefined;
  env.setUser.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('request-log user', () => {
  it.each([
    ['no profile', null, { userId: null, userLabel: null }],
    ['a name', { name: ' Sara ', mobile: '0912 ', email: 'a@b.c' }, { userId: '0912 ', userLabel: 'Sara' }],
    ['blank name, mobile', { name: '  ', mobile: ' 0912 ' }, { userId: ' 0912 ', userLabel: '0912' }],
    ['e-mail only', { email: 'a@b.c' }, { userId: 'a@b.c', userLabel: 'a@b.c' }],
    ['nothing usable', { name: '' }, { userId: null, userLabel: 'Member' }],
  ])('%s', (_name, profile, expected) => {
    expect(requestLogUserFromProfile(profile)).toEqual(expected);
  });

  it('is sent at mount and on each profile change, only in the desktop shell', () => {
    const view = render(<RequestLogUserSync />);
    expect(env.setUser).toHaveBeenLastCalledWith(null, null);
    env.profile = { name: 'Sara', mobile: '0912' };
    view.rerender(<RequestLogUserSync />);
    expect(env.setUser).toHaveBeenLastCalledWith('0912', 'Sara');
    view.unmount();
    env.desktop = false;
    env.setUser.mockReset();
    render(<RequestLogUserSync />);
    expect(env.setUser).not.toHaveBeenCalled();
  });
});

describe('invitation refresh', () => {
  function mount(client: QueryClient) {
    return render(
      <QueryClientProvider client={client}>
        <MyInvitationsPoller />
      </QueryClientProvider>,
    );
  }

  it('refetches at once and every 5 minutes while mounted with a session', () => {
    vi.useFakeTimers();
    const client = new QueryClient();
    const refetch = vi.spyOn(client, 'refetchQueries').mockResolvedValue();
    const view = mount(client);
    expect(refetch).toHaveBeenCalledTimes(1);
    expect(refetch).toHaveBeenLastCalledWith({ queryKey: ['my-invitations'] });
    act(() => vi.advanceTimersByTime(invitationsPollIntervalMs));
    expect(refetch).toHaveBeenCalledTimes(2);
    view.unmount();
    act(() => vi.advanceTimersByTime(invitationsPollIntervalMs * 3));
    expect(refetch).toHaveBeenCalledTimes(2);
  });

  it('does not poll when no session was stored at mount', () => {
    vi.useFakeTimers();
    env.session = false;
    const client = new QueryClient();
    const refetch = vi.spyOn(client, 'refetchQueries').mockResolvedValue();
    mount(client);
    env.session = true;
    act(() => vi.advanceTimersByTime(invitationsPollIntervalMs * 2));
    expect(refetch).not.toHaveBeenCalled();
  });
});

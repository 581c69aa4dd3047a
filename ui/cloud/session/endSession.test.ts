import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));

import { queryClient } from '../query/queryClient';
import { endSession, signOut } from './endSession';
import { hasStoredSession, isSessionEndHandled, resetSessionEnd, saveMemberToken } from './memberSession';
import { useSessionExpiredStore } from './sessionExpiredStore';

const replace = vi.fn();

beforeEach(async () => {
  resetSessionEnd();
  queryClient.clear();
  replace.mockReset();
  vi.spyOn(window, 'location', 'get').mockReturnValue({
    ...window.location,
    pathname: '/',
    hostname: 'localhost',
    replace,
  } as Location);
  await saveMemberToken('tok');
});

function setPath(pathname: string) {
  vi.spyOn(window, 'location', 'get').mockReturnValue({
    ...window.location,
    pathname,
    hostname: 'localhost',
    replace,
  } as Location);
}

describe('endSession', () => {
  it('opens one dialog and clears the cache once for a burst of 401 answers', async () => {
    queryClient.setQueryData(['workspaces'], { workspaces: [] });
    const clear = vi.spyOn(queryClient, 'clear');
    endSession();
    endSession({ reason: 'unauthorized' });
    endSession();
    expect(clear).toHaveBeenCalledTimes(1);
    expect(useSessionExpiredStore.getState().isOpen).toBe(true);
    expect(hasStoredSession()).toBe(false);
    expect(queryClient.getQueryData(['workspaces'])).toBeUndefined();
    clear.mockRestore();

    // "Sign in again" clears the guard, so a new 401 opens the dialog again.
    resetSessionEnd();
    expect(useSessionExpiredStore.getState().isOpen).toBe(false);
    await saveMemberToken('tok2');
    endSession();
    expect(useSessionExpiredStore.getState().isOpen).toBe(true);
  });

  it.each([
    ['a sign-in call', { skipRedirect: true }, '/'],
    ['the sign-in page', {}, '/login'],
  ])('ends silently for %s and clears the guard', (_name, options, path) => {
    setPath(path);
    endSession(options);
    expect(useSessionExpiredStore.getState().isOpen).toBe(false);
    expect(isSessionEndHandled()).toBe(false);
    expect(hasStoredSession()).toBe(false);
  });

  it('reloads at /login for a manual sign-out, except on the sign-in page', async () => {
    expect(signOut()).toEqual({ status: true });
    expect(replace).toHaveBeenCalledWith('/login');
    expect(useSessionExpiredStore.getState().isOpen).toBe(false);
    expect(isSessionEndHandled()).toBe(true);

    resetSessionEnd();
    await saveMemberToken('tok');
    replace.mockReset();
    setPath('/login');
    signOut();
    expect(replace).not.toHaveBeenCalled();
    expect(isSessionEndHandled()).toBe(false);
  });
});

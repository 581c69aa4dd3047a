import { queryClient } from '../query/queryClient';
import { clearMemberSession, isSessionEndHandled, setSessionEndHandled } from './memberSession';
import { useSessionExpiredStore } from './sessionExpiredStore';

export type EndSessionOptions = {
  reason?: 'unauthorized' | 'manual';
  skipRedirect?: boolean;
};

function onSignInPage(): boolean {
  return typeof window !== 'undefined' && window.location.pathname.startsWith('/login');
}

/**
 * The one way a session ends. A burst of rejected calls runs it once: the guard stays set until
 * the user saves a new token, opens the sign-in page or signs in again from the dialog.
 */
export function endSession(options: EndSessionOptions = {}): void {
  if (isSessionEndHandled()) return;
  setSessionEndHandled(true);
  const reason = options.reason ?? 'unauthorized';
  const skipRedirect = options.skipRedirect === true;
  const signInPage = onSignInPage();
  if (reason === 'unauthorized' && !skipRedirect && !signInPage) {
    useSessionExpiredStore.getState().open();
  }
  clearMemberSession();
  queryClient.clear();
  if (reason === 'manual' && !skipRedirect && !signInPage) {
    window.location.replace('/login');
    return;
  }
  if (skipRedirect || signInPage) setSessionEndHandled(false);
}

export function signOut(): { status: true } {
  endSession({ reason: 'manual' });
  return { status: true };
}

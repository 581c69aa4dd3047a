import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { LoadErrorScreen } from '../close/LoadErrorScreen';
import { OnboardingTour } from '../onboarding/OnboardingTour';
import { LazyWorkspacePage } from './lazyWorkspacePage';
import { apiErrorMessage, useHasStoredSession, useSessionExpiredStore, useWorkspacesQuery } from './cloudBindings';
import { EMPTY_LIST_POLL_MS, homeRouteState } from './homeRouteState';

/** The page at "/": sign-in redirect, loading, load error or the workspace. */
export function HomeRoute() {
  const navigate = useNavigate();
  const hasSession = useHasStoredSession();
  const sessionExpiredOpen = useSessionExpiredStore((s) => s.isOpen);
  const list = useWorkspacesQuery();
  const [lastFailure, setLastFailure] = useState<unknown>(null);
  const [retriedAt, setRetriedAt] = useState<number | null>(null);
  if (list.isError && list.error !== lastFailure) setLastFailure(list.error);
  const state = homeRouteState({ hasSession, sessionExpiredOpen, list, lastFailure, retriedAt });
  const { refetch } = list;

  useEffect(() => {
    if (state.redirectToLogin) navigate('/login');
  }, [state.redirectToLogin, navigate]);

  useEffect(() => {
    if (!state.pollEmptyList) return;
    const timer = setInterval(() => void refetch(), EMPTY_LIST_POLL_MS);
    return () => clearInterval(timer);
  }, [state.pollEmptyList, refetch]);

  // Signed out: the sign-in page follows at once, so the workspace page is not drawn (or loaded).
  if (state.redirectToLogin) return null;
  if (state.loadError !== null) {
    return (
      <div className="pm-app pm-load-error-page">
        <LoadErrorScreen
          message={apiErrorMessage(state.loadError)}
          onRetry={() => {
            setRetriedAt(list.errorUpdateCount);
            void refetch();
          }}
        />
      </div>
    );
  }
  return (
    <>
      <LazyWorkspacePage isBootstrapping={state.bootstrapping} />
      {!state.bootstrapping && <OnboardingTour />}
    </>
  );
}

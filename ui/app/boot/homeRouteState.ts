import { isUnauthorizedError } from './isUnauthorizedError';

export type WorkspaceListState = {
  isFetched: boolean;
  isPending: boolean;
  isError: boolean;
  error: unknown;
  /** How many times the list has failed so far. */
  errorUpdateCount: number;
  data: { workspaces?: unknown[] | null; invited_workspaces?: unknown[] | null } | null | undefined;
};

export type HomeRouteInput = {
  hasSession: boolean;
  sessionExpiredOpen: boolean;
  list: WorkspaceListState;
  /** The list's last failure, kept while it is fetched again (the fetch clears it). */
  lastFailure?: unknown;
  /** The list's failure count when "Try again" was pressed; null when it was not. */
  retriedAt?: number | null;
};

export type HomeRouteState = {
  redirectToLogin: boolean;
  bootstrapping: boolean;
  /** The failure the load-error screen shows; null when the screen does not show. */
  loadError: unknown;
  pollEmptyList: boolean;
};

export const EMPTY_LIST_POLL_MS = 5000;

function isEmpty(list: unknown[] | null | undefined): boolean {
  return !Array.isArray(list) || list.length === 0;
}

/** What the page at "/" shows and does for one combination of session, dialog and list. */
export function homeRouteState({
  hasSession,
  sessionExpiredOpen,
  list,
  lastFailure = null,
  retriedAt = null,
}: HomeRouteInput): HomeRouteState {
  const settled = hasSession && list.isFetched && !list.isPending;
  // Pending after it was fetched once: a list that never loaded is fetched again. Only "Try again"
  // trades the load-error screen for the loading state; any other refetch leaves the screen be.
  const refetchingFailed = hasSession && list.isFetched && list.isPending;
  const retrying = retriedAt !== null && retriedAt === list.errorUpdateCount && (list.isError || list.isPending);
  const failure = retrying ? null : settled && list.isError ? list.error : refetchingFailed ? lastFailure : null;
  const loadError = failure != null && !isUnauthorizedError(failure) && !sessionExpiredOpen ? failure : null;
  return {
    redirectToLogin: !hasSession && !sessionExpiredOpen,
    bootstrapping: hasSession && loadError === null && (!list.isFetched || list.isPending || retrying),
    loadError,
    // A list that answered with no workspace, not one that failed.
    pollEmptyList: settled && !list.isError && isEmpty(list.data?.workspaces) && isEmpty(list.data?.invited_workspaces),
  };
}

import { isUnauthorizedError } from './isUnauthorizedError';

export type WorkspaceListState = {
  isFetched: boolean;
  isPending: boolean;
  isError: boolean;
  error: unknown;
  data: { workspaces?: unknown[] | null; invited_workspaces?: unknown[] | null } | null | undefined;
};

export type HomeRouteInput = {
  hasSession: boolean;
  sessionExpiredOpen: boolean;
  list: WorkspaceListState;
};

export type HomeRouteState = {
  redirectToLogin: boolean;
  bootstrapping: boolean;
  showLoadError: boolean;
  pollEmptyList: boolean;
};

export const EMPTY_LIST_POLL_MS = 5000;

function isEmpty(list: unknown[] | null | undefined): boolean {
  return !Array.isArray(list) || list.length === 0;
}

/** What the page at "/" shows and does for one combination of session, dialog and list. */
export function homeRouteState({ hasSession, sessionExpiredOpen, list }: HomeRouteInput): HomeRouteState {
  const settled = hasSession && list.isFetched && !list.isPending;
  return {
    redirectToLogin: !hasSession && !sessionExpiredOpen,
    bootstrapping: hasSession && (!list.isFetched || list.isPending),
    showLoadError: settled && list.isError && !isUnauthorizedError(list.error) && !sessionExpiredOpen,
    pollEmptyList: settled && isEmpty(list.data?.workspaces) && isEmpty(list.data?.invited_workspaces),
  };
}

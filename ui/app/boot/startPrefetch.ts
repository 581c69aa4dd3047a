// The first page's server data, asked for as soon as the stored session is known: the workspace
// list and, beside it, the tree of the workspace the page is expected to open (the one in the
// address, else the one the list led to last time). Left to the components, each request would
// wait for the render that mounts its query, one after the other. The list still decides: a
// guess it does not confirm is dropped and the tree of its choice is asked for.
import type { QueryClient } from '@tanstack/react-query';
import { workspaceTreeQueryOptions, workspacesQueryOptions } from '../../cloud/query/queries';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { hasStoredSession } from '../../cloud/session/memberSession';
import { onSessionTeardown } from '../../cloud/session/sessionTeardown';
import {
  chooseActiveId,
  mergeWorkspaceLists,
  parseWorkspaceId,
  workspaceIdFromUrl,
} from '../../workspace/workspaces/useActiveWorkspace';

/** The workspace the list chose at the last start; only a hint for the next start's request. */
export const START_WORKSPACE_KEY = 'kelu-start-workspace';

function readHint(): number | null {
  try {
    return parseWorkspaceId(window.localStorage.getItem(START_WORKSPACE_KEY));
  } catch {
    return null;
  }
}

function writeHint(id: number | null): void {
  try {
    if (id === null) window.localStorage.removeItem(START_WORKSPACE_KEY);
    else window.localStorage.setItem(START_WORKSPACE_KEY, String(id));
  } catch {
    // Storage refused: the next start simply waits for the list.
  }
}

// Another member's workspace is no hint.
onSessionTeardown(() => writeHint(null));

/**
 * Starts the workspace page's list and tree requests into the cache; resolves once both are in
 * (or failed: failures are left to the queries).
 */
export async function prefetchWorkspacePage(client: QueryClient): Promise<void> {
  if (!hasStoredSession() || window.location.pathname !== '/') return;
  const urlId = workspaceIdFromUrl();
  const guess = urlId ?? readHint();
  if (guess !== null) void client.prefetchQuery(workspaceTreeQueryOptions(guess));
  await client.fetchQuery(workspacesQueryOptions()).then(
    (list) => {
      const merged = mergeWorkspaceLists(list.workspaces, list.invited_workspaces);
      const id = chooseActiveId(urlId, merged, true);
      writeHint(id);
      if (guess !== null && guess !== id) {
        const key = workspaceQueryKey(guess);
        if (client.getQueryCache().find({ queryKey: key, exact: true })?.getObserversCount() === 0) {
          client.removeQueries({ queryKey: key, exact: true });
        }
      }
      if (id !== null) return client.prefetchQuery(workspaceTreeQueryOptions(id));
    },
    () => {},
  );
}

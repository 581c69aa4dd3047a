// The first page's server data, asked for as soon as the stored session is known: the workspace
// list, and the moment it answers the tree of the workspace the page will open. Left to the
// components, each request would wait for the render that mounts its query, one after the other.
import type { QueryClient } from '@tanstack/react-query';
import { workspaceTreeQueryOptions, workspacesQueryOptions } from '../../cloud/query/queries';
import { hasStoredSession } from '../../cloud/session/memberSession';
import { chooseActiveId, mergeWorkspaceLists, workspaceIdFromUrl } from '../../workspace/workspaces/useActiveWorkspace';

/** Starts the workspace page's list and tree requests into the cache; failures are left to the queries. */
export function prefetchWorkspacePage(client: QueryClient): void {
  if (!hasStoredSession() || window.location.pathname !== '/') return;
  client.fetchQuery(workspacesQueryOptions()).then(
    (list) => {
      const merged = mergeWorkspaceLists(list.workspaces, list.invited_workspaces);
      const id = chooseActiveId(workspaceIdFromUrl(), merged, true);
      if (id !== null) void client.prefetchQuery(workspaceTreeQueryOptions(id));
    },
    () => {},
  );
}

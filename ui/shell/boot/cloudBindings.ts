// The cloud hooks the boot and the home route read, in one place. The workspace-list query is a
// thin equivalent over the cloud's endpoint and key until its own query module lands.
import { useQuery } from '@tanstack/react-query';
import { fetchWorkspaces, type WorkspaceList } from '../../cloud/api/endpoints';
import { workspacesQueryKey } from '../../cloud/query/queryKeys';
import { useIsSignedIn } from '../../cloud/session/signIn';

export { queryClient } from '../../cloud/query/queryClient';
export { useSessionExpiredStore } from '../../cloud/session/sessionExpiredStore';
export { apiErrorMessage } from '../../cloud/api/envelope';
export { myInvitationsQueryKey } from '../../cloud/query/queryKeys';
export { hasStoredSession } from '../../cloud/session/memberSession';

export { useMemberInfoQuery, type MemberInfo } from '../../cloud/session/signIn';

/** Whether a session is stored, re-read whenever the session changes. */
export const useHasStoredSession = useIsSignedIn;

export function useWorkspacesQuery() {
  const enabled = useHasStoredSession();
  return useQuery<WorkspaceList>({
    queryKey: workspacesQueryKey(),
    queryFn: async () => (await fetchWorkspaces()) ?? { workspaces: [], invited_workspaces: [] },
    enabled,
    staleTime: 30_000,
  });
}

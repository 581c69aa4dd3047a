// The cloud hooks the boot and the home route read. Until the cloud's own query hooks land these
// are thin equivalents over its endpoints and query keys.
import { useQuery } from '@tanstack/react-query';
import { useSyncExternalStore } from 'react';
import { fetchWorkspaces, type WorkspaceList } from '../../cloud/api/endpoints';
import { memberInfoQueryKey, workspacesQueryKey } from '../../cloud/query/queryKeys';
import { hasStoredSession, subscribeSession } from '../../cloud/session/memberSession';

export { queryClient } from '../../cloud/query/queryClient';
export { useSessionExpiredStore } from '../../cloud/session/sessionExpiredStore';
export { apiErrorMessage } from '../../cloud/api/envelope';
export { myInvitationsQueryKey } from '../../cloud/query/queryKeys';
export { hasStoredSession } from '../../cloud/session/memberSession';

export type MemberInfo = { name?: string; mobile?: string; email?: string };

/** Whether a session is stored, re-read whenever the session changes. */
export function useHasStoredSession(): boolean {
  return useSyncExternalStore(subscribeSession, hasStoredSession, () => false);
}

export function useWorkspacesQuery() {
  const enabled = useHasStoredSession();
  return useQuery<WorkspaceList>({
    queryKey: workspacesQueryKey(),
    queryFn: async () => (await fetchWorkspaces()) ?? { workspaces: [], invited_workspaces: [] },
    enabled,
    staleTime: 30_000,
  });
}

export function useMemberInfoQuery() {
  return useQuery<MemberInfo | null>({
    queryKey: memberInfoQueryKey(),
    queryFn: async () => null,
    enabled: false,
  });
}

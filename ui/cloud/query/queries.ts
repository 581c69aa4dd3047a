import { queryOptions, useQuery } from '@tanstack/react-query';
import { hasId } from '../../model/ids';
import type { ExampleRecord, Workspace } from '../../model/types';
import {
  type AppVersionEntry,
  fetchAppVersions,
  fetchExample,
  fetchMyInvitations,
  fetchWorkspace,
  fetchWorkspaceInvitations,
  fetchWorkspaces,
  type Id,
  type InboxInvitation,
  type WorkspaceInvitation,
  type WorkspaceList,
} from '../api/endpoints';
import { normalizeExample } from '../api/normalizers';
import { hasStoredSession } from '../session/memberSession';
import { useIsSignedIn } from '../session/signIn';
import {
  appVersionsQueryKey,
  exampleQueryKey,
  myInvitationsQueryKey,
  workspaceInvitationsQueryKey,
  workspaceQueryKey,
  workspacesQueryKey,
} from './queryKeys';

export { useMemberInfoQuery } from '../session/signIn';

// Every query runs only while a session is stored; the hook re-renders when the session changes.
function useSessionEnabled(): boolean {
  const signedIn = useIsSignedIn();
  return signedIn && hasStoredSession();
}

/** The options of the workspace list query, shared by the hook and by the start-up prefetch. */
export function workspacesQueryOptions() {
  return queryOptions<WorkspaceList>({
    queryKey: workspacesQueryKey(),
    queryFn: async () => (await fetchWorkspaces()) ?? { workspaces: [], invited_workspaces: [] },
    staleTime: 30_000,
    retry: 1,
  });
}

export function useWorkspacesQuery() {
  const enabled = useSessionEnabled();
  return useQuery<WorkspaceList>({ ...workspacesQueryOptions(), enabled });
}

/** The options of the tree query, shared by the hook and by callers outside components. */
export function workspaceTreeQueryOptions(workspaceId: Id) {
  return queryOptions<Workspace | null>({
    queryKey: workspaceQueryKey(workspaceId),
    queryFn: async () => ((await fetchWorkspace(workspaceId)) as Workspace | null) ?? null,
    staleTime: Infinity,
    retry: 1,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

export function useWorkspaceQuery(workspaceId: Id | null | undefined) {
  const enabled = useSessionEnabled() && hasId(workspaceId);
  const options = workspaceTreeQueryOptions(hasId(workspaceId) ? workspaceId : '');
  return useQuery<Workspace | null>({
    ...options,
    queryFn: hasId(workspaceId) ? options.queryFn : async () => null,
    enabled,
  });
}

export function useWorkspaceInvitationsQuery(workspaceId: Id | null | undefined) {
  const enabled = useSessionEnabled() && hasId(workspaceId);
  return useQuery<WorkspaceInvitation[]>({
    queryKey: workspaceInvitationsQueryKey(hasId(workspaceId) ? workspaceId : ''),
    queryFn: async () => (hasId(workspaceId) ? ((await fetchWorkspaceInvitations(workspaceId)) ?? []) : []),
    enabled,
    staleTime: 20_000,
    retry: 1,
  });
}

export function useMyInvitationsQuery() {
  const enabled = useSessionEnabled();
  return useQuery<InboxInvitation[]>({
    queryKey: myInvitationsQueryKey(),
    queryFn: async () => (await fetchMyInvitations()) ?? [],
    enabled,
    staleTime: 5 * 60_000,
    retry: 1,
  });
}

export function useAppVersionsQuery() {
  const enabled = useSessionEnabled();
  return useQuery<AppVersionEntry[]>({
    queryKey: appVersionsQueryKey(),
    queryFn: async () => (await fetchAppVersions()) ?? [],
    enabled,
    staleTime: 5 * 60_000,
    retry: 1,
  });
}

export function useExampleDetail(requestId: Id | null | undefined, exampleId: Id | null | undefined, enabled = true) {
  const on = useSessionEnabled() && hasId(requestId) && hasId(exampleId) && enabled;
  return useQuery<ExampleRecord>({
    queryKey: exampleQueryKey(hasId(requestId) ? requestId : '', hasId(exampleId) ? exampleId : ''),
    queryFn: async () => normalizeExample(await fetchExample(requestId as Id, exampleId as Id)),
    enabled: on,
    staleTime: 60_000,
    retry: 1,
  });
}

// The cloud pieces the boot, the home route and the session watchers read, in one place.
export { queryClient } from '../../cloud/query/queryClient';
export { useWorkspacesQuery } from '../../cloud/query/queries';
export { myInvitationsQueryKey } from '../../cloud/query/queryKeys';
export { useSessionExpiredStore } from '../../cloud/session/sessionExpiredStore';
export { hasStoredSession } from '../../cloud/session/memberSession';
export { useIsSignedIn as useHasStoredSession, useMemberInfoQuery, type MemberInfo } from '../../cloud/session/signIn';
export { apiErrorMessage } from '../../cloud/api/envelope';

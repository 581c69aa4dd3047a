export type Id = number | string;

export const workspacesQueryKey = () => ['workspaces'] as const;
export const workspaceQueryKey = (workspaceId: Id) => ['workspace', workspaceId] as const;
export const workspaceInvitationsQueryKey = (workspaceId: Id) => ['workspace', workspaceId, 'invitations'] as const;
export const myInvitationsQueryKey = () => ['my-invitations'] as const;
export const appVersionsQueryKey = () => ['app-versions'] as const;
export const exampleQueryKey = (requestId: Id, exampleId?: Id) =>
  exampleId === undefined ? (['example', requestId] as const) : (['example', requestId, exampleId] as const);
export const memberInfoQueryKey = () => ['memberInfo'] as const;

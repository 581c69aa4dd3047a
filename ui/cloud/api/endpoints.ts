import { apiClient } from './apiClient';
import { callAndUnwrapData, callApi } from './envelope';
import { normalizeWorkspace, unwrapWorkspacePayload } from './normalizers';

// One function per cloud operation. Ids go into paths as their decimal text.

export type Id = number | string;
type Obj = Record<string, unknown>;

export type WorkspaceListEntry = { id: number | string; slug: string; name: string; created_at: string } & Obj;
export type WorkspaceList = { workspaces?: WorkspaceListEntry[]; invited_workspaces?: WorkspaceListEntry[] } & Obj;
export type WorkspaceInvitation = {
  id: number | string;
  status: 'pending' | 'accepted' | string;
  user?: { name?: string; mobile?: string };
  created_at?: string;
} & Obj;
export type InboxInvitation = {
  id: number | string;
  workspace: string;
  status: 'pending' | 'accepted' | 'rejected' | string;
  created_at?: string;
} & Obj;
export type AppVersionEntry = Obj;

const seg = (id: Id) => encodeURIComponent(String(id));

export const fetchWorkspaces = () => callApi<WorkspaceList | null | undefined>(apiClient.get('/workspaces'));

export async function fetchWorkspace(workspaceId: Id): Promise<Obj | null> {
  const data = await callApi(apiClient.get(`/workspaces/${seg(workspaceId)}`));
  const tree = unwrapWorkspacePayload(data);
  if (typeof tree !== 'object' || tree === null || Array.isArray(tree)) return null;
  return normalizeWorkspace(tree);
}

export const createWorkspace = (name: string) => callApi(apiClient.post('/workspaces', { name }));
export const updateWorkspace = (workspaceId: Id, name: string) =>
  callApi(apiClient.patch(`/workspaces/${seg(workspaceId)}`, { name }));
export const deleteWorkspace = (workspaceId: Id) => callApi(apiClient.delete(`/workspaces/${seg(workspaceId)}`));

export const createProject = (workspaceId: Id, name: string, color: string) =>
  callApi(apiClient.post(`/workspace/${seg(workspaceId)}/projects`, { name, color }));
export const updateProject = (workspaceId: Id, projectId: Id, fields: { name: string } & Obj) =>
  callApi(apiClient.patch(`/workspace/${seg(workspaceId)}/projects/${seg(projectId)}`, fields));
export const deleteProject = (workspaceId: Id, projectId: Id) =>
  callApi(apiClient.delete(`/workspace/${seg(workspaceId)}/projects/${seg(projectId)}`));

export type FolderFields = { name: string } | { parent_id: number | null; project_id: number };

export const createFolder = (projectId: Id, name: string) =>
  callApi(apiClient.post(`/project/${seg(projectId)}/folders`, { name }));
export const updateFolder = (projectId: Id, folderId: Id, fields: FolderFields | Obj) =>
  callApi(apiClient.patch(`/project/${seg(projectId)}/folders/${seg(folderId)}`, fields));
export const deleteFolder = (projectId: Id, folderId: Id) =>
  callApi(apiClient.delete(`/project/${seg(projectId)}/folders/${seg(folderId)}`));
export const duplicateFolder = (projectId: Id, folderId: Id, parentId: number | null) =>
  callApi(apiClient.post(`/project/${seg(projectId)}/folders/${seg(folderId)}/duplicate`, { parent_id: parentId }));

export const createChildFolder = (folderId: Id, name: string) =>
  callApi(apiClient.post(`/folder/${seg(folderId)}/children`, { name }));
export const updateChildFolder = (folderId: Id, childId: Id, fields: FolderFields | Obj) =>
  callApi(apiClient.patch(`/folder/${seg(folderId)}/children/${seg(childId)}`, fields));
export const deleteChildFolder = (folderId: Id, childId: Id) =>
  callApi(apiClient.delete(`/folder/${seg(folderId)}/children/${seg(childId)}`));
export const duplicateChildFolder = (folderId: Id, childId: Id, parentId: number | null) =>
  callApi(apiClient.post(`/folder/${seg(folderId)}/children/${seg(childId)}/duplicate`, { parent_id: parentId }));

export const createRequest = (folderId: Id, payload: Obj) =>
  callApi(apiClient.post(`/folder/${seg(folderId)}/requests`, payload));
export const updateRequest = (folderId: Id, requestId: Id, fields: Obj) =>
  callApi(apiClient.patch(`/folder/${seg(folderId)}/requests/${seg(requestId)}`, fields));
export const deleteRequest = (folderId: Id, requestId: Id) =>
  callApi(apiClient.delete(`/folder/${seg(folderId)}/requests/${seg(requestId)}`));
export const reorderFolderRequests = (folderId: Id, order: number[]) =>
  callApi(apiClient.patch(`/folder/${seg(folderId)}/requests/reorder`, { order }));
/** Without a name the server names the copy (a paste sends none). */
export const duplicateRequest = (folderId: Id, requestId: Id, name: string | undefined, targetFolderId: Id) =>
  callApi(
    apiClient.post(`/folder/${seg(folderId)}/requests/${seg(requestId)}/duplicate`, {
      ...(name === undefined ? {} : { name }),
      folder_id: targetFolderId,
    }),
  );

export const fetchExample = (requestId: Id, exampleId: Id) =>
  callAndUnwrapData<Obj>(apiClient.get(`/request/${seg(requestId)}/examples/${seg(exampleId)}`));
export const createExample = (requestId: Id, payload: Obj) =>
  callAndUnwrapData(apiClient.post(`/request/${seg(requestId)}/examples`, payload));
export const updateExample = (requestId: Id, exampleId: Id, fields: Obj) =>
  callAndUnwrapData(apiClient.patch(`/request/${seg(requestId)}/examples/${seg(exampleId)}`, fields));
export const deleteExample = (requestId: Id, exampleId: Id) =>
  callAndUnwrapData(apiClient.delete(`/request/${seg(requestId)}/examples/${seg(exampleId)}`));
export const duplicateExample = (requestId: Id, exampleId: Id, name: string, targetRequestId: Id) =>
  callAndUnwrapData(
    apiClient.post(`/request/${seg(requestId)}/examples/${seg(exampleId)}/duplicate`, {
      name,
      request_id: targetRequestId,
    }),
  );

export const createEnvironment = (projectId: Id, name: string, value: string) =>
  callApi(apiClient.post(`/project/${seg(projectId)}/environments`, { name, value }));
export const updateEnvironment = (projectId: Id, environmentId: Id, name: string, value: string) =>
  callApi(apiClient.patch(`/project/${seg(projectId)}/environments/${seg(environmentId)}`, { name, value }));
export const deleteEnvironment = (projectId: Id, environmentId: Id) =>
  callApi(apiClient.delete(`/project/${seg(projectId)}/environments/${seg(environmentId)}`));

export const fetchWorkspaceInvitations = (workspaceId: Id) =>
  callApi<WorkspaceInvitation[] | null | undefined>(apiClient.get(`/workspace/${seg(workspaceId)}/invitations`));
export const inviteMember = (workspaceId: Id, mobile: string) =>
  callApi(apiClient.post(`/workspace/${seg(workspaceId)}/invitations`, { mobile }));
export const deleteWorkspaceInvitation = (workspaceId: Id, invitationId: Id) =>
  callApi(apiClient.delete(`/workspace/${seg(workspaceId)}/invitations/${seg(invitationId)}`));
export const fetchMyInvitations = () => callApi<InboxInvitation[] | null | undefined>(apiClient.get('/invitations'));
export const respondToInvitation = (invitationId: Id, status: 'accepted' | 'rejected') =>
  callApi(apiClient.patch(`/invitations/${seg(invitationId)}`, { status }));
export const applyReferral = (mobile: string, referralCode: string) =>
  callApi(apiClient.post('/referrals', { mobile, referral_code: referralCode }));
export const fetchAppVersions = () => callApi<AppVersionEntry[] | null | undefined>(apiClient.get('/appVersions'));

export const importCollection = (workspaceId: Id, collection: unknown) =>
  callAndUnwrapData(apiClient.post(`/workspace/${seg(workspaceId)}/import`, collection));
export const exportProject = (workspaceId: Id, projectId: Id) =>
  callAndUnwrapData(apiClient.get(`/workspace/${seg(workspaceId)}/projects/${seg(projectId)}/export`));

import { mutationOptions, type QueryClient, useMutation, useQueryClient } from '@tanstack/react-query';
import * as api from '../api/endpoints';
import type { Id } from '../api/endpoints';
import { hasId, idsEqual, toNumericId } from '../../model/ids';
import { normalizeExample } from '../api/normalizers';
import {
  addChildFolderToCache,
  addRootFolderToCache,
  applyRequestUpdateInCache,
  moveExampleInCache,
  reconcileSavedRequest,
  removeExampleFromCache,
  removeFolderFromCache,
  removeRequestFromCache,
  upsertExampleInCache,
  upsertRequestInCache,
} from './cacheEdits';
import {
  exampleQueryKey,
  myInvitationsQueryKey,
  workspaceInvitationsQueryKey,
  workspaceQueryKey,
  workspacesQueryKey,
} from './queryKeys';
import { extractServerRecord } from './records';

type Obj = Record<string, unknown>;
type WorkspaceId = Id | null | undefined;

export const INVALID_REQUEST_ID_MESSAGE = 'Invalid request id — re-open the request from the sidebar.';

function requireWorkspace(workspaceId: WorkspaceId): Id {
  if (!hasId(workspaceId)) throw new Error('No workspace selected');
  return workspaceId;
}

function requireRequestId(requestId: unknown): number {
  if (typeof requestId !== 'number' || !Number.isInteger(requestId) || requestId <= 0) {
    throw new Error(INVALID_REQUEST_ID_MESSAGE);
  }
  return requestId;
}

// ---- workspaces ----------------------------------------------------------------------------

export function createWorkspaceMutation(qc: QueryClient) {
  return mutationOptions({
    mutationFn: (name: string) => api.createWorkspace(name),
    onSuccess: () => qc.invalidateQueries({ queryKey: workspacesQueryKey() }),
  });
}
export function useCreateWorkspaceMutation() {
  return useMutation(createWorkspaceMutation(useQueryClient()));
}

export function updateWorkspaceMutation(qc: QueryClient) {
  return mutationOptions({
    mutationFn: ({ id, name }: { id: Id; name: string }) => api.updateWorkspace(id, name),
    onSuccess: () => qc.invalidateQueries({ queryKey: workspacesQueryKey() }),
  });
}
export function useUpdateWorkspaceMutation() {
  return useMutation(updateWorkspaceMutation(useQueryClient()));
}

export function deleteWorkspaceMutation(qc: QueryClient) {
  return mutationOptions({
    mutationFn: (id: Id) => api.deleteWorkspace(id),
    onSuccess: () => qc.invalidateQueries({ queryKey: workspacesQueryKey() }),
  });
}
export function useDeleteWorkspaceMutation() {
  return useMutation(deleteWorkspaceMutation(useQueryClient()));
}

// ---- projects (they appear, change and go through live sync) -------------------------------

export function createProjectMutation(_qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async ({ name, color }: { name: string; color: string }) =>
      api.createProject(requireWorkspace(workspaceId), name, color),
  });
}
export function useCreateProjectMutation(workspaceId: WorkspaceId) {
  return useMutation(createProjectMutation(useQueryClient(), workspaceId));
}

export function updateProjectMutation(_qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async ({ projectId, fields }: { projectId: Id; fields: { name: string } & Obj }) =>
      api.updateProject(requireWorkspace(workspaceId), projectId, fields),
  });
}
export function useUpdateProjectMutation(workspaceId: WorkspaceId) {
  return useMutation(updateProjectMutation(useQueryClient(), workspaceId));
}

export function deleteProjectMutation(_qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async (projectId: Id) => api.deleteProject(requireWorkspace(workspaceId), projectId),
  });
}
export function useDeleteProjectMutation(workspaceId: WorkspaceId) {
  return useMutation(deleteProjectMutation(useQueryClient(), workspaceId));
}

// ---- folders -------------------------------------------------------------------------------

export function createFolderMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ projectId, name }: { projectId: Id; name: string }) => api.createFolder(projectId, name),
    onSuccess: (answer, { projectId }) => {
      const record = extractServerRecord(answer);
      if (hasId(workspaceId) && record) addRootFolderToCache(qc, workspaceId, projectId, record);
    },
  });
}
export function useCreateFolderMutation(workspaceId: WorkspaceId) {
  return useMutation(createFolderMutation(useQueryClient(), workspaceId));
}

export function updateFolderMutation(_qc: QueryClient) {
  return mutationOptions({
    mutationFn: ({ projectId, folderId, fields }: { projectId: Id; folderId: Id; fields: api.FolderFields | Obj }) =>
      api.updateFolder(projectId, folderId, fields),
  });
}
export function useUpdateFolderMutation() {
  return useMutation(updateFolderMutation(useQueryClient()));
}

export function deleteFolderMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ projectId, folderId }: { projectId: Id; folderId: Id }) => api.deleteFolder(projectId, folderId),
    onSuccess: (_answer, { folderId }) => {
      if (hasId(workspaceId)) removeFolderFromCache(qc, workspaceId, folderId);
    },
  });
}
export function useDeleteFolderMutation(workspaceId: WorkspaceId) {
  return useMutation(deleteFolderMutation(useQueryClient(), workspaceId));
}

export function duplicateFolderMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ projectId, folderId, parent_id }: { projectId: Id; folderId: Id; parent_id: number | null }) =>
      api.duplicateFolder(projectId, folderId, parent_id),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    },
  });
}
export function useDuplicateFolderMutation(workspaceId: WorkspaceId) {
  return useMutation(duplicateFolderMutation(useQueryClient(), workspaceId));
}

export function createChildFolderMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ folderId, name }: { folderId: Id; name: string }) => api.createChildFolder(folderId, name),
    onSuccess: (answer, { folderId }) => {
      const record = extractServerRecord(answer);
      if (hasId(workspaceId) && record) addChildFolderToCache(qc, workspaceId, folderId, record);
    },
  });
}
export function useCreateChildFolderMutation(workspaceId: WorkspaceId) {
  return useMutation(createChildFolderMutation(useQueryClient(), workspaceId));
}

export function updateChildFolderMutation(_qc: QueryClient) {
  return mutationOptions({
    mutationFn: ({ folderId, childId, fields }: { folderId: Id; childId: Id; fields: api.FolderFields | Obj }) =>
      api.updateChildFolder(folderId, childId, fields),
  });
}
export function useUpdateChildFolderMutation() {
  return useMutation(updateChildFolderMutation(useQueryClient()));
}

export function deleteChildFolderMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ folderId, childId }: { folderId: Id; childId: Id }) => api.deleteChildFolder(folderId, childId),
    onSuccess: (_answer, { childId }) => {
      if (hasId(workspaceId)) removeFolderFromCache(qc, workspaceId, childId);
    },
  });
}
export function useDeleteChildFolderMutation(workspaceId: WorkspaceId) {
  return useMutation(deleteChildFolderMutation(useQueryClient(), workspaceId));
}

export function duplicateChildFolderMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ folderId, childId, parent_id }: { folderId: Id; childId: Id; parent_id: number | null }) =>
      api.duplicateChildFolder(folderId, childId, parent_id),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    },
  });
}
export function useDuplicateChildFolderMutation(workspaceId: WorkspaceId) {
  return useMutation(duplicateChildFolderMutation(useQueryClient(), workspaceId));
}

// ---- requests ------------------------------------------------------------------------------

export function createRequestMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ folderId, payload }: { folderId: Id; payload: Obj }) => api.createRequest(folderId, payload),
    onSuccess: (answer, { folderId }) => {
      const record = extractServerRecord(answer);
      if (hasId(workspaceId) && record) upsertRequestInCache(qc, workspaceId, folderId, record);
    },
  });
}
export function useCreateRequestMutation(workspaceId: WorkspaceId) {
  return useMutation(createRequestMutation(useQueryClient(), workspaceId));
}

export function updateRequestMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async ({ folderId, requestId, fields }: { folderId: Id; requestId: number; fields: Obj }) =>
      api.updateRequest(folderId, requireRequestId(requestId), fields),
    onSuccess: (answer, { folderId, requestId, fields }) => {
      if (!hasId(workspaceId)) return;
      const record = reconcileSavedRequest(fields, extractServerRecord(answer) ?? fields);
      const sentFolder = 'folder_id' in fields ? toNumericId(fields.folder_id) : undefined;
      applyRequestUpdateInCache(qc, workspaceId, requestId, record, sentFolder);
      if (sentFolder !== undefined && !idsEqual(sentFolder, folderId)) {
        void qc.invalidateQueries({ queryKey: exampleQueryKey(requestId) });
      }
    },
  });
}
export function useUpdateRequestMutation(workspaceId: WorkspaceId) {
  return useMutation(updateRequestMutation(useQueryClient(), workspaceId));
}

export function deleteRequestMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async ({ folderId, requestId }: { folderId: Id; requestId: number }) =>
      api.deleteRequest(folderId, requireRequestId(requestId)),
    onSuccess: (_answer, { folderId, requestId }) => {
      if (hasId(workspaceId)) removeRequestFromCache(qc, workspaceId, folderId, requestId);
    },
  });
}
export function useDeleteRequestMutation(workspaceId: WorkspaceId) {
  return useMutation(deleteRequestMutation(useQueryClient(), workspaceId));
}

export function duplicateRequestMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({
      folderId,
      requestId,
      name,
      folder_id,
    }: {
      folderId: Id;
      requestId: Id;
      name: string;
      folder_id: Id;
    }) => api.duplicateRequest(folderId, requestId, name, folder_id),
    onSuccess: (answer, { folderId }) => {
      if (!hasId(workspaceId)) return;
      const record = extractServerRecord(answer);
      if (!record) {
        void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
        return;
      }
      const target = toNumericId(record.folder_id) ?? toNumericId(record.folderId) ?? folderId;
      upsertRequestInCache(qc, workspaceId, target, record);
    },
  });
}
export function useDuplicateRequestMutation(workspaceId: WorkspaceId) {
  return useMutation(duplicateRequestMutation(useQueryClient(), workspaceId));
}

// ---- examples ------------------------------------------------------------------------------

export function createExampleMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ requestId, payload }: { requestId: Id; payload: Obj }) => api.createExample(requestId, payload),
    onSuccess: (answer, { requestId }) => {
      const record = extractServerRecord(answer);
      if (hasId(workspaceId) && record) upsertExampleInCache(qc, workspaceId, requestId, record);
    },
  });
}
export function useCreateExampleMutation(workspaceId: WorkspaceId) {
  return useMutation(createExampleMutation(useQueryClient(), workspaceId));
}

export function updateExampleMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ requestId, exampleId, fields }: { requestId: Id; exampleId: Id; fields: Obj }) =>
      api.updateExample(requestId, exampleId, fields),
    onSuccess: (answer, { requestId, exampleId, fields }) => {
      if (!hasId(workspaceId)) return;
      const movedTo = 'request_id' in fields ? toNumericId(fields.request_id) : undefined;
      if (movedTo !== undefined && !idsEqual(movedTo, requestId)) {
        moveExampleInCache(qc, workspaceId, exampleId, requestId, movedTo);
        void qc.invalidateQueries({ queryKey: exampleQueryKey(movedTo, exampleId) });
        return;
      }
      const record = extractServerRecord(answer);
      if (!record) return;
      const built: Obj = { ...record, ...fields, id: record.id ?? exampleId };
      built.response = 'response' in fields ? fields.response : record.response;
      built.response_info = 'response_info' in fields ? fields.response_info : record.response_info;
      const reconciled = reconcileSavedRequest(fields, built);
      const example = normalizeExample({ ...built, body: reconciled.body });
      upsertExampleInCache(qc, workspaceId, requestId, example);
      qc.setQueryData(exampleQueryKey(requestId, exampleId), example);
    },
  });
}
export function useUpdateExampleMutation(workspaceId: WorkspaceId) {
  return useMutation(updateExampleMutation(useQueryClient(), workspaceId));
}

export function deleteExampleMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({ requestId, exampleId }: { requestId: Id; exampleId: Id }) => api.deleteExample(requestId, exampleId),
    onSuccess: (_answer, { requestId, exampleId }) => {
      if (!hasId(workspaceId)) return;
      removeExampleFromCache(qc, workspaceId, requestId, exampleId);
      qc.removeQueries({ queryKey: exampleQueryKey(requestId, exampleId) });
    },
  });
}
export function useDeleteExampleMutation(workspaceId: WorkspaceId) {
  return useMutation(deleteExampleMutation(useQueryClient(), workspaceId));
}

export function duplicateExampleMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: ({
      requestId,
      exampleId,
      name,
      request_id,
    }: {
      requestId: Id;
      exampleId: Id;
      name: string;
      request_id: Id;
    }) => api.duplicateExample(requestId, exampleId, name, request_id),
    onSuccess: (answer, { request_id }) => {
      if (!hasId(workspaceId)) return;
      const record = extractServerRecord(answer);
      if (!record) {
        void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
        return;
      }
      upsertExampleInCache(qc, workspaceId, request_id, record);
    },
  });
}
export function useDuplicateExampleMutation(workspaceId: WorkspaceId) {
  return useMutation(duplicateExampleMutation(useQueryClient(), workspaceId));
}

// ---- import and export ---------------------------------------------------------------------

export function importCollectionMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async (collection: unknown) => api.importCollection(requireWorkspace(workspaceId), collection),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    },
  });
}
export function useImportCollectionMutation(workspaceId: WorkspaceId) {
  return useMutation(importCollectionMutation(useQueryClient(), workspaceId));
}

export function exportProjectMutation(_qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async (projectId: Id) => api.exportProject(requireWorkspace(workspaceId), projectId),
  });
}
export function useExportProjectMutation(workspaceId: WorkspaceId) {
  return useMutation(exportProjectMutation(useQueryClient(), workspaceId));
}

// ---- environments --------------------------------------------------------------------------

function requireProject(projectId: Id | null | undefined): Id {
  if (!hasId(projectId)) throw new Error('No project selected');
  return projectId;
}

export function createEnvironmentMutation(qc: QueryClient, workspaceId: WorkspaceId, projectId: Id | null | undefined) {
  return mutationOptions({
    mutationFn: async ({ name, value }: { name: string; value: string }) =>
      api.createEnvironment(requireProject(projectId), name, value),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    },
  });
}
export function useCreateEnvironmentMutation(workspaceId: WorkspaceId, projectId: Id | null | undefined) {
  return useMutation(createEnvironmentMutation(useQueryClient(), workspaceId, projectId));
}

export function updateEnvironmentMutation(qc: QueryClient, workspaceId: WorkspaceId, projectId: Id | null | undefined) {
  return mutationOptions({
    mutationFn: async ({ environmentId, name, value }: { environmentId: Id; name: string; value: string }) =>
      api.updateEnvironment(requireProject(projectId), environmentId, name, value),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    },
  });
}
export function useUpdateEnvironmentMutation(workspaceId: WorkspaceId, projectId: Id | null | undefined) {
  return useMutation(updateEnvironmentMutation(useQueryClient(), workspaceId, projectId));
}

export function deleteEnvironmentMutation(qc: QueryClient, workspaceId: WorkspaceId, projectId: Id | null | undefined) {
  return mutationOptions({
    mutationFn: async (environmentId: Id) => api.deleteEnvironment(requireProject(projectId), environmentId),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceQueryKey(workspaceId) });
    },
  });
}
export function useDeleteEnvironmentMutation(workspaceId: WorkspaceId, projectId: Id | null | undefined) {
  return useMutation(deleteEnvironmentMutation(useQueryClient(), workspaceId, projectId));
}

// ---- invitations and referrals -------------------------------------------------------------

export function inviteMemberMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async (mobile: string) => api.inviteMember(requireWorkspace(workspaceId), mobile),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceInvitationsQueryKey(workspaceId) });
    },
  });
}
export function useInviteMemberMutation(workspaceId: WorkspaceId) {
  return useMutation(inviteMemberMutation(useQueryClient(), workspaceId));
}

export function revokeInvitationMutation(qc: QueryClient, workspaceId: WorkspaceId) {
  return mutationOptions({
    mutationFn: async (invitationId: Id) => api.deleteWorkspaceInvitation(requireWorkspace(workspaceId), invitationId),
    onSuccess: () => {
      if (hasId(workspaceId)) void qc.invalidateQueries({ queryKey: workspaceInvitationsQueryKey(workspaceId) });
    },
  });
}
export function useRevokeInvitationMutation(workspaceId: WorkspaceId) {
  return useMutation(revokeInvitationMutation(useQueryClient(), workspaceId));
}

export function respondToInvitationMutation(qc: QueryClient) {
  return mutationOptions({
    mutationFn: ({ invitationId, status }: { invitationId: Id; status: 'accepted' | 'rejected' }) =>
      api.respondToInvitation(invitationId, status),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: myInvitationsQueryKey() });
      void qc.invalidateQueries({ queryKey: workspacesQueryKey() });
    },
  });
}
export function useRespondToInvitationMutation() {
  return useMutation(respondToInvitationMutation(useQueryClient()));
}

export function applyReferralMutation(_qc: QueryClient) {
  return mutationOptions({
    mutationFn: ({ mobile, referralCode }: { mobile: string; referralCode: string }) =>
      api.applyReferral(mobile, referralCode),
  });
}
export function useApplyReferralMutation() {
  return useMutation(applyReferralMutation(useQueryClient()));
}

import { useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import * as m from '../../cloud/query/mutations';
import { useExampleDetail, useWorkspaceQuery } from '../../cloud/query/queries';
import { useTabServerSync } from '../tabs/useTabServerSync';
import { useRequestReorder } from '../sidebar/useRequestReorder';
import { useWorkspaceLiveSync } from '../../cloud/live/useWorkspaceChannel';
import { useActiveWorkspace } from '../workspaces/useActiveWorkspace';
import { useAppTheme } from '../../base/theme/ThemeProvider';
import type { RecordId, Workspace } from '../../model/types';

/** The tree belongs to the active workspace: a cached tree of another one is never shown. */
export function treeMatchesWorkspace(tree: Workspace | null | undefined, activeId: RecordId | null): boolean {
  if (!tree || activeId === null || activeId === undefined || activeId === '') return false;
  return Number(tree.id) === Number(activeId);
}

/** The active workspace, its tree and every cloud mutation of the workspace page. */
export function useWorkspacePageData() {
  const navigate = useNavigate();
  const { activeId, active: activeWorkspaceMeta } = useActiveWorkspace();
  const { resolvedTheme } = useAppTheme();
  const query = useWorkspaceQuery(activeId);
  const { dataUpdatedAt, isFetching, isError, refetch } = query;
  const workspaceIdMatches = treeMatchesWorkspace(query.data, activeId);
  const workspace = workspaceIdMatches ? (query.data ?? null) : null;
  const isWorkspaceDetailLoading = activeId !== null && query.isPending && workspace === null;
  const { reorderRequests, isSavingFolder } = useRequestReorder(activeId);
  const queryClient = useQueryClient();

  const data = {
    navigate,
    activeId,
    activeWorkspaceMeta,
    resolvedTheme,
    dataUpdatedAt,
    isFetching,
    isError,
    refetch,
    workspaceIdMatches,
    workspace,
    isWorkspaceDetailLoading,
    canReorderTree: true,
    reorderRequests,
    isSavingFolder,
    queryClient,
    createProject: m.useCreateProjectMutation(activeId),
    updateProject: m.useUpdateProjectMutation(activeId),
    deleteProject: m.useDeleteProjectMutation(activeId),
    createFolderM: m.useCreateFolderMutation(activeId),
    updateFolderM: m.useUpdateFolderMutation(),
    deleteFolderM: m.useDeleteFolderMutation(activeId),
    createChildM: m.useCreateChildFolderMutation(activeId),
    updateChildM: m.useUpdateChildFolderMutation(),
    deleteChildM: m.useDeleteChildFolderMutation(activeId),
    createRequestM: m.useCreateRequestMutation(activeId),
    updateRequestM: m.useUpdateRequestMutation(activeId),
    deleteRequestM: m.useDeleteRequestMutation(activeId),
    createExampleM: m.useCreateExampleMutation(activeId),
    updateExampleM: m.useUpdateExampleMutation(activeId),
    deleteExampleM: m.useDeleteExampleMutation(activeId),
    duplicateFolderM: m.useDuplicateFolderMutation(activeId),
    duplicateChildFolderM: m.useDuplicateChildFolderMutation(activeId),
    duplicateRequestM: m.useDuplicateRequestMutation(activeId),
    duplicateExampleM: m.useDuplicateExampleMutation(activeId),
    exportProjectM: m.useExportProjectMutation(activeId),
    useExampleDetail,
  };

  useWorkspaceLiveSync(activeId, { enabled: workspaceIdMatches && workspace !== null });
  useTabServerSync(activeId, workspace, dataUpdatedAt);

  return data;
}

export type WorkspacePageData = ReturnType<typeof useWorkspacePageData>;

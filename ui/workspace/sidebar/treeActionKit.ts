// What every group of tree handlers shares: the hook's latest arguments, the cached tree, and the
// small steps (expand a row, report a failure, refetch) they all take.
import { type QueryClient } from '@tanstack/react-query';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import type * as m from '../../cloud/query/mutations';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import type { RecordId, Workspace } from '../../model/types';
import type { EditorTab, NewTabFields } from '../tabs/useTabsStore';
import type { TreeActionTarget, TreeExpandedState, TreeSelection } from '../../model/tree/types';

export const TREE_RENAME_EVENT = 'kelu-tree-rename';

type Mutation<V> = { mutateAsync: (variables: V) => Promise<unknown>; isPending: boolean };
type MutationOf<F extends (...a: never[]) => unknown> = ReturnType<F>;

export type TreeActionsArgs = {
  activeId: RecordId | null;
  workspace: Workspace | null;
  queryClient: QueryClient;
  selection: TreeSelection;
  setSelection: (s: TreeSelection) => void;
  setExpanded: (update: (e: TreeExpandedState) => TreeExpandedState) => void;
  activeTab: EditorTab | null;
  replaceTabs: (tabs: EditorTab[], activeTabId: string | null) => void;
  addTab: (fields: NewTabFields) => string;
  closeTab: (tabId: string) => void;
  setTabSaved: (tabId: string, requestId: number, title: string) => void;
  onSelectRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
  handleCloseTabRequest?: (tab: EditorTab) => void;
  setImportOpen: (open: boolean) => void;
  setExportDoneOpen: (open: boolean) => void;
  setExportDonePath: (path: string | null) => void;
  setExportDoneProjectName: (name: string | null) => void;
  restoreResponseState: (tab: EditorTab | null | undefined) => void;
  createProject: MutationOf<typeof m.useCreateProjectMutation>;
  updateProject: MutationOf<typeof m.useUpdateProjectMutation>;
  deleteProject: MutationOf<typeof m.useDeleteProjectMutation>;
  createFolderM: MutationOf<typeof m.useCreateFolderMutation>;
  updateFolderM: MutationOf<typeof m.useUpdateFolderMutation>;
  deleteFolderM: MutationOf<typeof m.useDeleteFolderMutation>;
  createChildM: MutationOf<typeof m.useCreateChildFolderMutation>;
  updateChildM: MutationOf<typeof m.useUpdateChildFolderMutation>;
  deleteChildM: MutationOf<typeof m.useDeleteChildFolderMutation>;
  createRequestM: MutationOf<typeof m.useCreateRequestMutation>;
  updateRequestM: MutationOf<typeof m.useUpdateRequestMutation>;
  deleteRequestM: MutationOf<typeof m.useDeleteRequestMutation>;
  createExampleM: Mutation<never>;
  updateExampleM: MutationOf<typeof m.useUpdateExampleMutation>;
  deleteExampleM: MutationOf<typeof m.useDeleteExampleMutation>;
  duplicateRequestM: MutationOf<typeof m.useDuplicateRequestMutation>;
  duplicateExampleM: MutationOf<typeof m.useDuplicateExampleMutation>;
  exportProjectM: MutationOf<typeof m.useExportProjectMutation>;
  reorderRequests: (folderId: RecordId, ids: number[]) => void;
  [member: string]: unknown;
};

export const num = (id: unknown): number | undefined => (id === undefined || id === null ? undefined : Number(id));

export function dispatchRename(key: string) {
  window.dispatchEvent(new CustomEvent(TREE_RENAME_EVENT, { detail: { key } }));
}

export function targetOfSelection(selection: TreeSelection): TreeActionTarget | null {
  if (!selection) return null;
  switch (selection.kind) {
    case 'project':
      return { type: 'project', projectId: selection.projectId };
    case 'folder':
      return { type: 'folder', folderId: selection.folderId };
    case 'request':
      return { type: 'request', requestId: selection.requestId, folderId: selection.folderId };
    case 'example':
      return {
        type: 'example',
        exampleId: selection.exampleId,
        requestId: selection.requestId,
        folderId: selection.folderId,
      };
  }
}

/** The selection that follows the active tab after tabs were closed. */
export function selectionOfTab(tab: EditorTab | undefined): TreeSelection {
  if (!tab || tab.requestId === undefined || tab.folderId === undefined) return null;
  if (tab.exampleId !== undefined && tab.exampleId !== null) {
    return { kind: 'example', exampleId: tab.exampleId, requestId: tab.requestId, folderId: tab.folderId };
  }
  return { kind: 'request', requestId: tab.requestId, folderId: tab.folderId };
}

export type TreeActionKit = {
  a: () => TreeActionsArgs;
  refetchTree: () => void;
  cachedTree: () => Workspace | null;
  expand: (key: string) => void;
  fail: (e: unknown) => void;
};

export function treeActionKit(latest: { readonly current: TreeActionsArgs }): TreeActionKit {
  const a = () => latest.current;
  const refetchTree = () => {
    const { activeId, queryClient } = a();
    if (activeId !== null) void queryClient.invalidateQueries({ queryKey: workspaceQueryKey(activeId) });
  };
  const cachedTree = (): Workspace | null => {
    const { activeId, queryClient, workspace } = a();
    if (activeId === null) return workspace;
    return queryClient.getQueryData<Workspace | null>(workspaceQueryKey(activeId)) ?? workspace;
  };
  const expand = (key: string) => a().setExpanded((e) => (e[key] ? e : { ...e, [key]: true }));
  const fail = (e: unknown) => toast.error(apiErrorMessage(e));
  return { a, refetchTree, cachedTree, expand, fail };
}

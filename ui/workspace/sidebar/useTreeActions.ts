// Every command on the workspace tree: creates, renames, moves, deletes, duplicates (through the
// name prompt), export, import, copy and paste. Results are reported as toasts.
import { type QueryClient } from '@tanstack/react-query';
import { useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { toast } from 'sonner';
import * as api from '../../cloud/api/endpoints';
import { apiErrorMessage } from '../../cloud/api/envelope';
import {
  moveExampleInCache,
  moveFolderInCache,
  moveRequestInCache,
  renameFolderInCache,
  updateCachedWorkspace,
} from '../../cloud/query/cacheEdits';
import type * as m from '../../cloud/query/mutations';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { readCreatedRecordId } from '../../cloud/query/records';
import { saveJsonFile } from '../../base/files/saveJsonFile';
import { accentColor } from './namePromptKey';
import { exampleToServerPayload } from '../../model/examples';
import { idsEqual } from '../../model/ids';
import { createBlankRequest, requestFromServer, requestToServerPayload } from '../../model/requestModel';
import type { RecordId, Workspace } from '../../model/types';
import type { EditorTab, NewTabFields } from '../tabs/useTabsStore';
import { useTabsStore } from '../tabs/useTabsStore';
import { deleteIntentFromTarget } from '../../model/tree/deleteIntent';
import { findFolder, findFolderParent, findProject, findRequest, projectIdOfFolder } from '../../model/tree/findInTree';
import { collectFolderSubtreeIds, collectProjectSubtreeIds, toPositiveId } from '../../model/tree/treeKeys';
import { canDropOn } from '../../model/tree/treeMoves';
import type {
  DeleteIntent,
  FolderParent,
  TreeActionTarget,
  TreeDragItem,
  TreeDropTarget,
  TreeExpandedState,
  TreeSelection,
} from '../../model/tree/types';
import { namePromptConfigFor, type NamePromptTarget, type TreeAction } from './treeActionTable';
import {
  clipboardEntryForFolder,
  clipboardEntryForRequest,
  getTreeClipboard,
  hasTreeClipboard,
  pasteTargetFromContext,
  pasteTreeClipboard,
  resolvePasteTarget,
  setTreeClipboard,
  subscribeTreeClipboard,
  type PasteOperations,
  type PasteTarget,
} from './treeClipboard';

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

const num = (id: unknown): number | undefined => (id === undefined || id === null ? undefined : Number(id));

function dispatchRename(key: string) {
  window.dispatchEvent(new CustomEvent(TREE_RENAME_EVENT, { detail: { key } }));
}

function targetOfSelection(selection: TreeSelection): TreeActionTarget | null {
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
function selectionOfTab(tab: EditorTab | undefined): TreeSelection {
  if (!tab || tab.requestId === undefined || tab.folderId === undefined) return null;
  if (tab.exampleId !== undefined && tab.exampleId !== null) {
    return { kind: 'example', exampleId: tab.exampleId, requestId: tab.requestId, folderId: tab.folderId };
  }
  return { kind: 'request', requestId: tab.requestId, folderId: tab.folderId };
}

export function useTreeActions(args: TreeActionsArgs) {
  const [namePromptTarget, setNamePromptTarget] = useState<NamePromptTarget | null>(null);
  const [treeDeleteIntent, setTreeDeleteIntent] = useState<DeleteIntent | null>(null);
  const canPasteTree = useSyncExternalStore(subscribeTreeClipboard, hasTreeClipboard, hasTreeClipboard);
  const latest = useRef(args);
  latest.current = args;

  const handlers = useMemo(() => {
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

    const handleAddProject = () => {
      if (a().activeId !== null) setNamePromptTarget({ kind: 'project' });
    };
    const handleAddFolderToProject = (projectId: RecordId) => setNamePromptTarget({ kind: 'folder', projectId });
    const handleAddChildFolder = (folderId: RecordId) => setNamePromptTarget({ kind: 'childFolder', folderId });

    const handleAddRequest = async (folderId: RecordId) => {
      const { workspace, activeId } = a();
      if (!workspace) return;
      const folder = findFolder(workspace, folderId);
      const name = folder ? folder.name : 'New Request';
      const projectId = projectIdOfFolder(workspace, folderId);
      const model = createBlankRequest(name);
      const tabId = `pending-${Date.now()}`;
      expand(`folder:${folderId}`);
      a().addTab({
        id: tabId,
        title: name,
        request: model,
        isDirty: false,
        folderId: num(folderId),
        projectId: num(projectId),
        sourceExamples: [],
      });
      a().setSelection(null);
      a().restoreResponseState(null);
      try {
        const answer = await a().createRequestM.mutateAsync({
          folderId,
          payload: { ...requestToServerPayload(model) },
        });
        let id: number | null | undefined = readCreatedRecordId(answer);
        if (id === undefined && activeId !== null) {
          const again = findFolder(cachedTree(), folderId);
          const same = (again?.requests ?? []).filter((r) => r.name === name);
          const best = same.reduce<number | null>((hi, r) => {
            const rid = toPositiveId(r.id);
            return rid !== null && (hi === null || rid > hi) ? rid : hi;
          }, null);
          id = best;
        }
        if (id !== undefined && id !== null) a().setTabSaved(tabId, id, name);
        else {
          toast.error('Request created but ID could not be read.');
          a().closeTab(tabId);
        }
      } catch (e) {
        a().closeTab(tabId);
        fail(e);
      }
    };

    // ---- rename ----
    const handleRenameProject = async (projectId: RecordId, name: string) => {
      try {
        await a().updateProject.mutateAsync({ projectId, fields: { name } });
        const { activeId, queryClient } = a();
        if (activeId !== null) {
          updateCachedWorkspace(queryClient, activeId, (t) => ({
            ...t,
            projects: t.projects.map((p) => (idsEqual(p.id, projectId) ? { ...p, name } : p)),
          }));
        }
        toast.success('Project Updated');
      } catch (e) {
        fail(e);
      }
    };
    const handleRenameFolder = async (folderId: RecordId, name: string) => {
      const parent = findFolderParent(a().workspace, folderId);
      if (!parent) return;
      try {
        if (parent.kind === 'project') {
          await a().updateFolderM.mutateAsync({ projectId: parent.projectId, folderId, fields: { name } });
        } else {
          await a().updateChildM.mutateAsync({ folderId: parent.folderId, childId: folderId, fields: { name } });
        }
        const { activeId, queryClient } = a();
        if (activeId !== null) renameFolderInCache(queryClient, activeId, folderId, name);
        toast.success('Folder Updated');
      } catch (e) {
        fail(e);
      }
    };
    const handleRenameRequest = async (folderId: RecordId, requestId: RecordId, name: string) => {
      try {
        await a().updateRequestM.mutateAsync({ folderId, requestId: Number(requestId), fields: { name } });
        toast.success('Request Updated');
      } catch (e) {
        fail(e);
      }
    };
    const handleRenameExample = async (requestId: RecordId, exampleId: RecordId, name: string) => {
      try {
        await a().updateExampleM.mutateAsync({ requestId, exampleId, fields: { name } });
        toast.success('Example updated');
      } catch (e) {
        fail(e);
      }
    };

    // ---- delete ----
    /** Keeps the tabs `keep` accepts; the active tab, when closed, passes to the last visible one. */
    const closeTabsWhere = (keep: (t: EditorTab) => boolean) => {
      const { tabs, activeTabId } = useTabsStore.getState();
      const remaining = tabs.filter(keep);
      if (remaining.length === tabs.length) return;
      let active = activeTabId;
      if (!remaining.some((t) => t.id === active)) {
        const visible = remaining.filter((t) => !t.isHidden);
        active = visible.length > 0 ? visible[visible.length - 1].id : null;
      }
      a().replaceTabs(remaining, active);
      a().setSelection(selectionOfTab(remaining.find((t) => t.id === active)));
    };
    const inSet = (set: Set<number>, id: unknown) => id !== undefined && id !== null && set.has(Number(id));

    const handleDeleteProject = async (projectId: RecordId) => {
      const { requestIds, folderIds } = collectProjectSubtreeIds(a().workspace, projectId);
      try {
        await a().deleteProject.mutateAsync(projectId);
        closeTabsWhere((t) => !inSet(requestIds, t.requestId) && !inSet(folderIds, t.folderId));
        const sel = a().selection;
        if (sel?.kind === 'project' && idsEqual(sel.projectId, projectId)) a().setSelection(null);
        const { activeId, queryClient } = a();
        if (activeId !== null) {
          updateCachedWorkspace(queryClient, activeId, (t) => ({
            ...t,
            projects: t.projects.filter((p) => !idsEqual(p.id, projectId)),
          }));
        }
        toast.success('Project deleted');
      } catch (e) {
        fail(e);
      }
    };

    const handleDeleteFolder = async (folderId: RecordId, parent: FolderParent) => {
      const folder = findFolder(a().workspace, folderId);
      const { requestIds, folderIds } = folder
        ? collectFolderSubtreeIds(folder)
        : { requestIds: new Set<number>(), folderIds: new Set<number>([Number(folderId)]) };
      try {
        if (parent.kind === 'project') await a().deleteFolderM.mutateAsync({ projectId: parent.projectId, folderId });
        else await a().deleteChildM.mutateAsync({ folderId: parent.folderId, childId: folderId });
        // Tabs of the subtree's requests close; so do unsaved new tabs made under it, except a
        // dirty one, which asks first.
        const draftUnder = (t: EditorTab) => t.requestId === undefined && inSet(folderIds, t.folderId);
        const dirtyDrafts = useTabsStore.getState().tabs.filter((t) => draftUnder(t) && t.isDirty);
        closeTabsWhere((t) => !inSet(requestIds, t.requestId) && !(draftUnder(t) && !t.isDirty));
        const ask = a().handleCloseTabRequest;
        if (dirtyDrafts.length > 0 && ask) ask(dirtyDrafts[0]);
        const sel = a().selection;
        if (sel?.kind === 'folder' && inSet(folderIds, sel.folderId)) a().setSelection(null);
        toast.success('Folder deleted');
      } catch (e) {
        fail(e);
      }
    };

    const handleDeleteRequest = async (folderId: RecordId, requestId: RecordId) => {
      try {
        await a().deleteRequestM.mutateAsync({ folderId, requestId: Number(requestId) });
        closeTabsWhere((t) => !idsEqual(t.requestId, requestId));
        toast.success('Request deleted');
      } catch (e) {
        fail(e);
      }
    };

    const handleDeleteExample = async ({ requestId, exampleId }: { requestId: RecordId; exampleId: RecordId }) => {
      try {
        await a().deleteExampleM.mutateAsync({ requestId, exampleId });
        for (const t of useTabsStore.getState().tabs) {
          if (t.exampleId !== undefined && idsEqual(t.exampleId, exampleId)) a().closeTab(t.id);
        }
        toast.success('Example deleted');
      } catch (e) {
        fail(e);
      }
    };

    // ---- move ----
    const repointTabs = (match: (t: EditorTab) => boolean, patch: Partial<EditorTab>) => {
      const { tabs, activeTabId } = useTabsStore.getState();
      if (!tabs.some(match)) return;
      a().replaceTabs(
        tabs.map((t) => (match(t) ? { ...t, ...patch } : t)),
        activeTabId,
      );
    };

    const handleMoveTreeItem = async (item: TreeDragItem, target: TreeDropTarget) => {
      const { workspace, activeId, queryClient } = a();
      if (!workspace || activeId === null || !canDropOn(workspace, item, target)) return;
      if (item.kind === 'folder') {
        const parent = findFolderParent(workspace, item.folderId);
        if (!parent) return;
        let body: { parent_id: number | null; project_id: number };
        if (target.kind === 'project') {
          moveFolderInCache(queryClient, activeId, item.folderId, { projectId: target.projectId });
          expand(`project:${target.projectId}`);
          body = { parent_id: null, project_id: Number(target.projectId) };
        } else {
          const dest = target.folderId;
          const destProject = projectIdOfFolder(workspace, dest);
          if (destProject === null) return;
          moveFolderInCache(queryClient, activeId, item.folderId, { parentFolderId: dest });
          expand(`folder:${dest}`);
          body = { parent_id: Number(dest), project_id: Number(destProject) };
        }
        try {
          if (parent.kind === 'project') {
            await a().updateFolderM.mutateAsync({ projectId: parent.projectId, folderId: item.folderId, fields: body });
          } else {
            await a().updateChildM.mutateAsync({ folderId: parent.folderId, childId: item.folderId, fields: body });
          }
          toast.success('Folder moved');
        } catch (e) {
          // The tree never shows a place the server did not take.
          moveFolderInCache(
            queryClient,
            activeId,
            item.folderId,
            parent.kind === 'project' ? { projectId: parent.projectId } : { parentFolderId: parent.folderId },
          );
          fail(e);
        }
        return;
      }
      if (item.kind === 'request' && target.kind === 'folder') {
        moveRequestInCache(queryClient, activeId, item.requestId, target.folderId);
        expand(`folder:${target.folderId}`);
        try {
          await a().updateRequestM.mutateAsync({
            folderId: item.folderId,
            requestId: Number(item.requestId),
            fields: { folder_id: Number(target.folderId) },
          });
          repointTabs((t) => idsEqual(t.requestId, item.requestId), { folderId: Number(target.folderId) });
          const sel = a().selection;
          if (sel?.kind === 'request' && idsEqual(sel.requestId, item.requestId)) {
            a().setSelection({ ...sel, folderId: target.folderId });
          }
          toast.success('Request moved');
        } catch (e) {
          moveRequestInCache(queryClient, activeId, item.requestId, item.folderId);
          fail(e);
        }
        return;
      }
      if (item.kind === 'example' && target.kind === 'request') {
        moveExampleInCache(queryClient, activeId, item.exampleId, item.requestId, target.requestId);
        expand(`req:${target.requestId}`);
        try {
          await a().updateExampleM.mutateAsync({
            requestId: item.requestId,
            exampleId: item.exampleId,
            fields: { request_id: Number(target.requestId) },
          });
          repointTabs((t) => t.exampleId !== undefined && idsEqual(t.exampleId, item.exampleId), {
            requestId: Number(target.requestId),
            folderId: Number(target.folderId),
          });
          const sel = a().selection;
          if (sel?.kind === 'example' && idsEqual(sel.exampleId, item.exampleId)) {
            a().setSelection({ ...sel, requestId: target.requestId, folderId: target.folderId });
          }
          toast.success('Example moved');
        } catch (e) {
          moveExampleInCache(queryClient, activeId, item.exampleId, target.requestId, item.requestId);
          fail(e);
        }
      }
    };

    // ---- clipboard ----
    const copyTarget = (target: TreeActionTarget | null): boolean => {
      const { workspace } = a();
      if (!workspace || !target) return false;
      if (target.type === 'project') {
        toast.error('Projects cannot be copied. Copy a folder or request instead.');
        return true;
      }
      if (target.type === 'request') {
        const clip = clipboardEntryForRequest(workspace, target.requestId);
        if (!clip) return false;
        setTreeClipboard(clip);
        toast.success('Request copied');
        return true;
      }
      if (target.type === 'folder') {
        const clip = clipboardEntryForFolder(workspace, target.folderId);
        if (!clip) return false;
        setTreeClipboard(clip);
        toast.success('Folder copied');
        return true;
      }
      return false;
    };

    const idOrFail = (kind: string) => (answer: unknown) => {
      const id = readCreatedRecordId(answer);
      if (id === undefined) throw new Error(`Could not read created ${kind} id`);
      return id;
    };
    const pasteOps = (workspaceId: RecordId): PasteOperations => ({
      createProject: (name, color) =>
        api.createProject(workspaceId, name, color ?? accentColor()).then(idOrFail('project')),
      duplicateRootFolder: (projectId, folderId, body) =>
        api.duplicateFolder(projectId, folderId, body.parent_id as number | null).then(idOrFail('folder')),
      duplicateChildFolder: (parentId, folderId, body) =>
        api.duplicateChildFolder(parentId, folderId, body.parent_id as number | null).then(idOrFail('folder')),
      duplicateRequest: (folderId, requestId, body) =>
        api.duplicateRequest(folderId, requestId, undefined, body.folder_id as number).then(idOrFail('request')),
      moveRootFolder: (projectId, folderId, body) => api.updateFolder(projectId, folderId, body),
      moveChildFolder: (parentId, folderId, body) => api.updateChildFolder(parentId, folderId, body),
    });

    const runPaste = async (target: PasteTarget | null) => {
      const clip = getTreeClipboard();
      const { workspace, activeId } = a();
      if (!clip || !target || !workspace || activeId === null) {
        toast.error('Select a folder or project to paste into.');
        return;
      }
      try {
        await pasteTreeClipboard(clip, target, workspace, pasteOps(activeId));
        refetchTree();
        toast.success('Pasted');
      } catch (e) {
        fail(e);
      }
    };
    const pasteContext = () => ({ selection: a().selection, activeTabFolderId: a().activeTab?.folderId });

    const handleCopySelection = () => copyTarget(targetOfSelection(a().selection));
    const handlePasteSelection = () => {
      if (!hasTreeClipboard()) return false;
      void runPaste(pasteTargetFromContext(pasteContext()));
      return true;
    };

    // ---- export ----
    const handleExportProject = async (projectId: RecordId) => {
      const { activeId, workspace } = a();
      if (activeId === null) return;
      const project = findProject(workspace, projectId);
      const name = project && typeof project.name === 'string' ? project.name : 'project';
      try {
        const doc = await a().exportProjectM.mutateAsync(projectId);
        const saved = await saveJsonFile(`${name}-export.json`, doc);
        if (saved.status === 'cancelled') return;
        a().setExportDonePath(saved.path);
        a().setExportDoneProjectName(name);
        a().setExportDoneOpen(true);
        toast.success('Project exported');
      } catch (e) {
        fail(e);
      }
    };

    // ---- the menu ----
    const promptExample = (
      requestId: RecordId,
      folderId: RecordId | undefined,
      record: Parameters<typeof requestFromServer>[0],
    ) =>
      setNamePromptTarget({
        kind: 'example',
        requestId,
        folderId,
        payload: exampleToServerPayload(requestFromServer(record)),
      });

    const handleTreeAction = (action: TreeAction | string, target: TreeActionTarget) => {
      const { workspace } = a();
      if (!workspace) return;
      const firstProject = workspace.projects[0];
      switch (action) {
        case 'new-project':
          return handleAddProject();
        case 'new-folder':
          if (target.type === 'project') return handleAddFolderToProject(target.projectId);
          if (target.type === 'folder') return handleAddChildFolder(target.folderId);
          if (target.type === 'workspace') {
            if (!firstProject) return void toast.error('Create a project first.');
            return handleAddFolderToProject(firstProject.id);
          }
          return;
        case 'new-request': {
          if (target.type === 'folder') return void handleAddRequest(target.folderId);
          if (target.type === 'project') {
            const folder = findProject(workspace, target.projectId)?.folders?.[0];
            if (!folder) return void toast.error('Add a folder to this project first.');
            return void handleAddRequest(folder.id);
          }
          if (target.type === 'workspace') {
            const folder = firstProject?.folders?.[0];
            if (!folder) return void toast.error('Create a project and folder first.');
            return void handleAddRequest(folder.id);
          }
          return;
        }
        case 'new-example': {
          if (target.type === 'request') {
            const found = findRequest(workspace, target.requestId);
            if (!found) return void toast.error('Request not found.');
            const active = a().activeTab;
            if (!active || !idsEqual(active.requestId, found.request.id)) {
              a().onSelectRequest({ requestId: found.request.id, folderId: found.folderId });
            }
            return promptExample(found.request.id, found.folderId, found.request);
          }
          if (target.type === 'folder') {
            const first = findFolder(workspace, target.folderId)?.requests?.[0];
            if (!first) return void toast.error('Add a request in this folder first.');
            return promptExample(first.id, target.folderId, first);
          }
          return;
        }
        case 'duplicate':
          if (target.type === 'request') {
            return setNamePromptTarget({
              kind: 'duplicate-request',
              folderId: target.folderId,
              requestId: target.requestId,
            });
          }
          if (target.type === 'example') {
            const found = findRequest(workspace, target.requestId);
            const example = found?.request.examples?.find((e) => idsEqual(e.id, target.exampleId));
            if (!example) return;
            return setNamePromptTarget({
              kind: 'duplicate-example',
              requestId: target.requestId,
              exampleId: target.exampleId,
              initialValue: `${example.name ?? ''} (copy)`,
            });
          }
          return;
        case 'rename':
          if (target.type === 'project') return dispatchRename(`project:${target.projectId}`);
          if (target.type === 'folder') return dispatchRename(`folder:${target.folderId}`);
          if (target.type === 'request') return dispatchRename(`request:${target.requestId}`);
          if (target.type === 'example') return dispatchRename(`example:${target.exampleId}`);
          return;
        case 'delete': {
          const intent = deleteIntentFromTarget(workspace, target);
          if (intent) setTreeDeleteIntent(intent);
          return;
        }
        case 'export-project':
          if (target.type === 'project') void handleExportProject(target.projectId);
          return;
        case 'import-collection':
          if (target.type === 'workspace' && a().activeId !== null) a().setImportOpen(true);
          return;
        case 'copy':
          copyTarget(target);
          return;
        case 'paste':
          void runPaste(resolvePasteTarget(target, pasteContext()));
          return;
      }
    };

    return {
      handleAddProject,
      handleAddFolderToProject,
      handleAddChildFolder,
      handleAddRequest,
      handleRenameProject,
      handleRenameFolder,
      handleRenameRequest,
      handleRenameExample,
      handleDeleteProject,
      handleDeleteFolder,
      handleDeleteRequest,
      handleDeleteExample,
      handleMoveTreeItem,
      handleReorderRequests: (folderId: RecordId, ids: number[]) => a().reorderRequests(folderId, ids),
      handleTreeAction,
      handleCopySelection,
      handlePasteSelection,
      handleExportProject,
    };
  }, []);

  const { workspace } = args;
  const duplicateName =
    namePromptTarget?.kind === 'duplicate-request'
      ? findRequest(workspace, namePromptTarget.requestId)?.request.name
      : undefined;
  const namePromptConfig = namePromptConfigFor(namePromptTarget, duplicateName);
  const namePromptSubmitPending =
    args.createProject.isPending ||
    args.createFolderM.isPending ||
    args.createChildM.isPending ||
    args.createExampleM.isPending ||
    args.createRequestM.isPending;

  return {
    namePromptTarget,
    setNamePromptTarget,
    namePromptConfig,
    namePromptSubmitPending,
    treeDeleteIntent,
    setTreeDeleteIntent,
    canPasteTree,
    duplicateRequestM: args.duplicateRequestM,
    duplicateExampleM: args.duplicateExampleM,
    ...handlers,
  };
}

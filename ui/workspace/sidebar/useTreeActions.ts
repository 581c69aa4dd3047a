// Every command on the workspace tree: creates, renames, moves, deletes, duplicates (through the
// name prompt), export, import, copy and paste. Results are reported as toasts.
import { useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { toast } from 'sonner';
import { saveJsonFile } from '../../base/files/saveJsonFile';
import { exampleToServerPayload } from '../../model/examples';
import { idsEqual } from '../../model/ids';
import { requestFromServer } from '../../model/requestModel';
import type { RecordId } from '../../model/types';
import { deleteIntentFromTarget } from '../../model/tree/deleteIntent';
import { findFolder, findProject, findRequest } from '../../model/tree/findInTree';
import type { DeleteIntent, TreeActionTarget } from '../../model/tree/types';
import { dispatchRename, treeActionKit, type TreeActionsArgs } from './treeActionKit';
import { namePromptConfigFor, type NamePromptTarget, type TreeAction } from './treeActionTable';
import { hasTreeClipboard, resolvePasteTarget, subscribeTreeClipboard } from './treeClipboard';
import { clipboardHandlers } from './treeClipboardHandlers';
import { createRenameHandlers } from './treeCreateRename';
import { deleteHandlers } from './treeDeletes';
import { moveHandlers } from './treeMoveHandlers';

export { TREE_RENAME_EVENT, type TreeActionsArgs } from './treeActionKit';

export function useTreeActions(args: TreeActionsArgs) {
  const [namePromptTarget, setNamePromptTarget] = useState<NamePromptTarget | null>(null);
  const [treeDeleteIntent, setTreeDeleteIntent] = useState<DeleteIntent | null>(null);
  const canPasteTree = useSyncExternalStore(subscribeTreeClipboard, hasTreeClipboard, hasTreeClipboard);
  const latest = useRef(args);
  latest.current = args;

  const handlers = useMemo(() => {
    const kit = treeActionKit(latest);
    const { a, fail } = kit;
    const creates = createRenameHandlers(kit, setNamePromptTarget);
    const { handleAddProject, handleAddFolderToProject, handleAddChildFolder, handleAddRequest } = creates;
    const deletes = deleteHandlers(kit);
    const { handleMoveTreeItem } = moveHandlers(kit);
    const { copyTarget, runPaste, pasteContext, handleCopySelection, handlePasteSelection } = clipboardHandlers(kit);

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
      ...creates,
      ...deletes,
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

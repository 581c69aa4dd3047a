import { toast } from 'sonner';
import * as api from '../../cloud/api/endpoints';
import { readCreatedRecordId } from '../../cloud/query/records';
import { accentColor } from './namePromptKey';
import type { RecordId } from '../../model/types';
import type { TreeActionTarget } from '../../model/tree/types';
import { targetOfSelection, type TreeActionKit } from './treeActionKit';
import {
  clipboardEntryForFolder,
  clipboardEntryForRequest,
  getTreeClipboard,
  hasTreeClipboard,
  pasteTargetFromContext,
  pasteTreeClipboard,
  setTreeClipboard,
  type PasteOperations,
  type PasteTarget,
} from './treeClipboard';

/** Copying rows to the tree's clipboard and pasting it into a project or folder. */
export function clipboardHandlers(kit: TreeActionKit) {
  const { a, refetchTree, fail } = kit;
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

  return { copyTarget, runPaste, pasteContext, handleCopySelection, handlePasteSelection };
}

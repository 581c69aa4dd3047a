import { toast } from 'sonner';
import { renameFolderInCache, updateCachedWorkspace } from '../../cloud/query/cacheEdits';
import { readCreatedRecordId } from '../../cloud/query/records';
import { idsEqual } from '../../model/ids';
import { createBlankRequest, requestToServerPayload } from '../../model/requestModel';
import type { RecordId } from '../../model/types';
import { findFolder, findFolderParent, projectIdOfFolder } from '../../model/tree/findInTree';
import { toPositiveId } from '../../model/tree/treeKeys';
import { num, type TreeActionKit } from './treeActionKit';
import type { NamePromptTarget } from './treeActionTable';

/** Adding projects, folders and requests, and renaming any row. */
export function createRenameHandlers(kit: TreeActionKit, setNamePromptTarget: (target: NamePromptTarget) => void) {
  const { a, cachedTree, expand, fail } = kit;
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

  return {
    handleAddProject,
    handleAddFolderToProject,
    handleAddChildFolder,
    handleAddRequest,
    handleRenameProject,
    handleRenameFolder,
    handleRenameRequest,
    handleRenameExample,
  };
}

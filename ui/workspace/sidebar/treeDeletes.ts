import { toast } from 'sonner';
import { updateCachedWorkspace } from '../../cloud/query/cacheEdits';
import { idsEqual } from '../../model/ids';
import type { RecordId } from '../../model/types';
import type { EditorTab } from '../tabs/useTabsStore';
import { useTabsStore } from '../tabs/useTabsStore';
import { findFolder } from '../../model/tree/findInTree';
import { collectFolderSubtreeIds, collectProjectSubtreeIds } from '../../model/tree/treeKeys';
import type { FolderParent } from '../../model/tree/types';
import { selectionOfTab, type TreeActionKit } from './treeActionKit';

/** Deleting projects, folders, requests and examples, and closing the tabs that showed them. */
export function deleteHandlers(kit: TreeActionKit) {
  const { a, fail } = kit;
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

  return { handleDeleteProject, handleDeleteFolder, handleDeleteRequest, handleDeleteExample };
}

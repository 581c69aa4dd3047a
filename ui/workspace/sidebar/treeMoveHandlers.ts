import { toast } from 'sonner';
import { moveExampleInCache, moveFolderInCache, moveRequestInCache } from '../../cloud/query/cacheEdits';
import { idsEqual } from '../../model/ids';
import type { EditorTab } from '../tabs/useTabsStore';
import { useTabsStore } from '../tabs/useTabsStore';
import { findFolderParent, projectIdOfFolder } from '../../model/tree/findInTree';
import { canDropOn } from '../../model/tree/treeMoves';
import type { TreeDragItem, TreeDropTarget } from '../../model/tree/types';
import type { TreeActionKit } from './treeActionKit';

/** Moving a folder, request or example to another place in the tree. */
export function moveHandlers(kit: TreeActionKit) {
  const { a, expand, fail } = kit;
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

  return { handleMoveTreeItem };
}

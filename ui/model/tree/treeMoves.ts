// Where a dragged tree item may land.

import { idsEqual } from '../ids';
import type { Folder } from '../types';
import { childFoldersOf, findFolder, findRequest, type WorkspaceTree } from './findInTree';
import type { TreeDragItem, TreeDropTarget } from './types';

/** Whether folder A exists and B is A itself or any folder inside A. */
export function isFolderDescendant(tree: WorkspaceTree, ancestorId: unknown, folderId: unknown): boolean {
  const ancestor = findFolder(tree, ancestorId);
  return ancestor !== null && subtreeHolds(ancestor, folderId);
}

function subtreeHolds(folder: Folder, folderId: unknown): boolean {
  return idsEqual(folder.id, folderId) || childFoldersOf(folder).some((child) => subtreeHolds(child, folderId));
}

export function canDropOn(tree: WorkspaceTree, item: TreeDragItem, target: TreeDropTarget): boolean {
  switch (item.kind) {
    case 'folder': {
      if (target.kind === 'project') return true;
      // A request row stands for the folder that holds it.
      const destination =
        target.kind === 'folder' ? target.folderId : (findRequest(tree, target.requestId)?.folderId ?? target.folderId);
      return !isFolderDescendant(tree, item.folderId, destination);
    }
    case 'request':
      return target.kind === 'folder' && !idsEqual(target.folderId, item.folderId);
    case 'example':
      return target.kind === 'request' && !idsEqual(target.requestId, item.requestId);
    default:
      return false;
  }
}

/** A request dropped on another request of its own folder: a reorder, not a move. */
export function isReorderDrop(item: TreeDragItem, target: TreeDropTarget): boolean {
  return (
    item.kind === 'request' &&
    target.kind === 'request' &&
    idsEqual(item.folderId, target.folderId) &&
    !idsEqual(item.requestId, target.requestId)
  );
}

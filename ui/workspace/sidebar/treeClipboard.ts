// The program's own one-entry clipboard of the tree (separate from the system's), and the paste
// that turns an entry into server duplicates.
import type { RecordId } from '../../model/types';
import {
  findFolder,
  findFolderParent,
  findRequest,
  projectIdOfFolder,
  type WorkspaceTree,
} from '../../model/tree/findInTree';
import type { FolderParent, TreeActionTarget, TreeSelection } from '../../model/tree/types';
import { idsEqual } from '../../model/ids';

export type TreeClipboardEntry =
  | { kind: 'request'; sourceFolderId: RecordId; requestId: RecordId }
  | { kind: 'folder'; folderId: RecordId; parent: FolderParent };

export type PasteTarget =
  { kind: 'workspace' } | { kind: 'project'; projectId: RecordId } | { kind: 'folder'; folderId: RecordId };

let entry: TreeClipboardEntry | null = null;
const listeners = new Set<() => void>();

export const getTreeClipboard = (): TreeClipboardEntry | null => entry;
export const hasTreeClipboard = (): boolean => entry !== null;

export function setTreeClipboard(next: TreeClipboardEntry | null): void {
  entry = next;
  for (const l of [...listeners]) l();
}

export function subscribeTreeClipboard(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function clipboardEntryForRequest(tree: WorkspaceTree, requestId: RecordId): TreeClipboardEntry | null {
  const found = findRequest(tree, requestId);
  return found ? { kind: 'request', sourceFolderId: found.folderId, requestId: found.request.id } : null;
}

export function clipboardEntryForFolder(tree: WorkspaceTree, folderId: RecordId): TreeClipboardEntry | null {
  const folder = findFolder(tree, folderId);
  const parent = folder ? findFolderParent(tree, folderId) : null;
  return folder && parent ? { kind: 'folder', folderId: folder.id, parent } : null;
}

export type PasteContext = {
  selection: TreeSelection;
  /** The folder of the active tab, when it has one. */
  activeTabFolderId?: RecordId | null;
};

/** Where a paste without its own place goes: the selection, then the active tab, then the workspace. */
export function pasteTargetFromContext({ selection, activeTabFolderId }: PasteContext): PasteTarget {
  if (selection?.kind === 'folder') return { kind: 'folder', folderId: selection.folderId };
  if (selection?.kind === 'project') return { kind: 'project', projectId: selection.projectId };
  if (selection?.kind === 'request' || selection?.kind === 'example') {
    return { kind: 'folder', folderId: selection.folderId };
  }
  if (activeTabFolderId !== undefined && activeTabFolderId !== null) {
    return { kind: 'folder', folderId: activeTabFolderId };
  }
  return { kind: 'workspace' };
}

/** The place of a menu paste. */
export function resolvePasteTarget(target: TreeActionTarget, context: PasteContext): PasteTarget | null {
  switch (target.type) {
    case 'folder':
      return { kind: 'folder', folderId: target.folderId };
    case 'project':
      return { kind: 'project', projectId: target.projectId };
    case 'request':
      return { kind: 'folder', folderId: target.folderId };
    case 'workspace':
      return pasteTargetFromContext(context);
    default:
      return null;
  }
}

type Body = Record<string, unknown>;

/** The server calls a paste is made of; each create or duplicate gives the new record's id. */
export type PasteOperations = {
  createProject: (name: string, color?: string) => Promise<number>;
  duplicateRootFolder: (projectId: RecordId, folderId: RecordId, body: Body) => Promise<number>;
  duplicateChildFolder: (parentFolderId: RecordId, folderId: RecordId, body: Body) => Promise<number>;
  duplicateRequest: (folderId: RecordId, requestId: RecordId, body: Body) => Promise<number>;
  moveRootFolder: (projectId: RecordId, folderId: RecordId, body: Body) => Promise<unknown>;
  moveChildFolder: (parentFolderId: RecordId, folderId: RecordId, body: Body) => Promise<unknown>;
};

export async function pasteTreeClipboard(
  clip: TreeClipboardEntry,
  target: PasteTarget,
  tree: WorkspaceTree,
  ops: PasteOperations,
): Promise<void> {
  if (clip.kind === 'request') {
    if (target.kind !== 'folder') throw new Error('Select a folder to paste a request.');
    await ops.duplicateRequest(clip.sourceFolderId, clip.requestId, { folder_id: Number(target.folderId) });
    return;
  }
  let destinationProject: RecordId | null;
  if (target.kind === 'project') destinationProject = target.projectId;
  else if (target.kind === 'folder') destinationProject = projectIdOfFolder(tree, target.folderId);
  else {
    const name = findFolder(tree, clip.folderId)?.name ?? 'Pasted folder';
    destinationProject = await ops.createProject(name);
  }
  const parentId = target.kind === 'folder' ? Number(target.folderId) : null;
  const copyId =
    clip.parent.kind === 'project'
      ? await ops.duplicateRootFolder(clip.parent.projectId, clip.folderId, { parent_id: parentId })
      : await ops.duplicateChildFolder(clip.parent.folderId, clip.folderId, { parent_id: parentId });
  const sourceProject = clip.parent.kind === 'project' ? clip.parent.projectId : projectIdOfFolder(tree, clip.folderId);
  if (sourceProject === null || destinationProject === null || idsEqual(sourceProject, destinationProject)) return;
  const body = { parent_id: parentId, project_id: Number(destinationProject) };
  if (clip.parent.kind === 'project') await ops.moveRootFolder(clip.parent.projectId, copyId, body);
  else await ops.moveChildFolder(clip.parent.folderId, copyId, body);
}

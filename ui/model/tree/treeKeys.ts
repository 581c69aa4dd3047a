// Row keys that open tree rows, and the id sets of subtrees.

import type { Folder } from '../types';
import {
  childFoldersOf,
  findProject,
  folderLocation,
  projectsOf,
  requestsOf,
  rootFoldersOf,
  type WorkspaceTree,
} from './findInTree';
import type { SubtreeIds, TreeExpandedState, TreeSelection } from './types';

/** A positive whole id from a number (truncated) or a text of decimal digits; else null. */
export function toPositiveId(value: unknown): number | null {
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return null;
    const n = Math.trunc(value);
    return n >= 1 ? n : null;
  }
  if (typeof value === 'string') {
    const trimmed = value.trim();
    if (!/^\d+$/.test(trimmed)) return null;
    const n = Number(trimmed);
    return n > 0 ? n : null;
  }
  return null;
}

/** The entries that make the folder visible and, with a request id, open that request's row. */
export function expandedKeysFor(tree: WorkspaceTree, folderId: unknown, requestId?: unknown): TreeExpandedState {
  const keys: TreeExpandedState = {};
  const location = folderLocation(tree, folderId);
  if (location) {
    keys[`project:${location.project.id}`] = true;
    for (const folder of location.path) keys[`folder:${folder.id}`] = true;
  }
  if (requestId !== undefined && requestId !== null) keys[`req:${requestId}`] = true;
  return keys;
}

/** Every project and folder row open. */
export function expandAllKeys(tree: WorkspaceTree): TreeExpandedState {
  const keys: TreeExpandedState = {};
  const openFolders = (folders: Folder[]) => {
    for (const folder of folders) {
      keys[`folder:${folder.id}`] = true;
      openFolders(childFoldersOf(folder));
    }
  };
  for (const project of projectsOf(tree)) {
    keys[`project:${project.id}`] = true;
    openFolders(rootFoldersOf(project));
  }
  return keys;
}

function addId(set: Set<number>, id: unknown): void {
  const n = Number(id);
  if (!Number.isNaN(n)) set.add(n);
}

function collectInto(folder: Folder, ids: SubtreeIds): void {
  addId(ids.folderIds, folder.id);
  for (const request of requestsOf(folder)) addId(ids.requestIds, request.id);
  for (const child of childFoldersOf(folder)) collectInto(child, ids);
}

/** The numeric ids of the folder itself, its sub-folders, and all their requests. */
export function collectFolderSubtreeIds(folder: Folder): SubtreeIds {
  const ids: SubtreeIds = { requestIds: new Set(), folderIds: new Set() };
  collectInto(folder, ids);
  return ids;
}

/** The same over every root folder of the project; empty sets when it is not found. */
export function collectProjectSubtreeIds(tree: WorkspaceTree, projectId: unknown): SubtreeIds {
  const ids: SubtreeIds = { requestIds: new Set(), folderIds: new Set() };
  const project = findProject(tree, projectId);
  if (project) for (const folder of rootFoldersOf(project)) collectInto(folder, ids);
  return ids;
}

/** The key a rename event carries for the selected item ("request:" here, unlike the row keys). */
export function selectionRenameKey(selection: TreeSelection): string | null {
  if (!selection) return null;
  switch (selection.kind) {
    case 'project':
      return `project:${selection.projectId}`;
    case 'folder':
      return `folder:${selection.folderId}`;
    case 'request':
      return `request:${selection.requestId}`;
    case 'example':
      return `example:${selection.exampleId}`;
  }
}

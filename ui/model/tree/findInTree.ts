// Look-ups in the cached workspace tree. Walks go in tree order: projects, their root folders,
// and within a folder its own requests before its sub-folders, depth first.

import { idsEqual } from '../ids';
import type { Folder, Project, RecordId, RequestRecord, Workspace } from '../types';
import type { FolderParent } from './types';

export type WorkspaceTree = Workspace | null | undefined;

export function projectsOf(tree: WorkspaceTree): Project[] {
  return tree && Array.isArray(tree.projects) ? tree.projects : [];
}

export function rootFoldersOf(project: Project): Folder[] {
  return Array.isArray(project.folders) ? project.folders : [];
}

export function childFoldersOf(folder: Folder): Folder[] {
  return Array.isArray(folder.children) ? folder.children : [];
}

export function requestsOf(folder: Folder): RequestRecord[] {
  return Array.isArray(folder.requests) ? folder.requests : [];
}

/** Where a folder sits: its project and the chain of folders from a root folder down to it. */
export interface FolderLocation {
  project: Project;
  path: Folder[];
}

function locate(folders: Folder[], folderId: unknown, trail: Folder[]): Folder[] | null {
  for (const folder of folders) {
    const path = [...trail, folder];
    if (idsEqual(folder.id, folderId)) return path;
    const found = locate(childFoldersOf(folder), folderId, path);
    if (found) return found;
  }
  return null;
}

export function folderLocation(tree: WorkspaceTree, folderId: unknown): FolderLocation | null {
  for (const project of projectsOf(tree)) {
    const path = locate(rootFoldersOf(project), folderId, []);
    if (path) return { project, path };
  }
  return null;
}

export interface FoundRequest {
  request: RequestRecord;
  /** The folder that directly holds the request. */
  folderId: RecordId;
}

function findInFolder(folder: Folder, requestId: unknown): FoundRequest | null {
  const request = requestsOf(folder).find((r) => idsEqual(r.id, requestId));
  if (request) return { request, folderId: folder.id };
  for (const child of childFoldersOf(folder)) {
    const found = findInFolder(child, requestId);
    if (found) return found;
  }
  return null;
}

export function findRequest(tree: WorkspaceTree, requestId: unknown): FoundRequest | null {
  for (const project of projectsOf(tree)) {
    for (const folder of rootFoldersOf(project)) {
      const found = findInFolder(folder, requestId);
      if (found) return found;
    }
  }
  return null;
}

export function findFolder(tree: WorkspaceTree, folderId: unknown): Folder | null {
  const location = folderLocation(tree, folderId);
  return location ? location.path[location.path.length - 1] : null;
}

export function findProject(tree: WorkspaceTree, projectId: unknown): Project | null {
  return projectsOf(tree).find((p) => idsEqual(p.id, projectId)) ?? null;
}

export function findFolderParent(tree: WorkspaceTree, folderId: unknown): FolderParent | null {
  const location = folderLocation(tree, folderId);
  if (!location) return null;
  const { project, path } = location;
  return path.length === 1
    ? { kind: 'project', projectId: project.id }
    : { kind: 'folder', folderId: path[path.length - 2].id };
}

export function projectIdOfFolder(tree: WorkspaceTree, folderId: unknown): RecordId | null {
  return folderLocation(tree, folderId)?.project.id ?? null;
}

// The sidebar search: keeps the projects, folders and requests whose name (or request URL) holds
// the search text, with the folders on the way to them.

import type { Folder, Project, RequestRecord, Workspace } from '../types';
import { childFoldersOf, requestsOf, rootFoldersOf } from './findInTree';

function holds(text: unknown, needle: string): boolean {
  return (typeof text === 'string' ? text : text === undefined || text === null ? '' : String(text))
    .toLowerCase()
    .includes(needle);
}

function requestMatches(request: RequestRecord, needle: string): boolean {
  return holds(request.name, needle) || holds(request.url, needle);
}

function filterFolder(folder: Folder, needle: string): Folder | null {
  const children = childFoldersOf(folder)
    .map((child) => filterFolder(child, needle))
    .filter((child): child is Folder => child !== null);
  const requests = requestsOf(folder).filter((r) => requestMatches(r, needle));
  if (!holds(folder.name, needle) && children.length === 0 && requests.length === 0) return null;
  return { ...folder, children, requests };
}

function filterProject(project: Project, needle: string): Project | null {
  const folders = rootFoldersOf(project)
    .map((folder) => filterFolder(folder, needle))
    .filter((folder): folder is Folder => folder !== null);
  if (!holds(project.name, needle) && folders.length === 0) return null;
  return { ...project, folders };
}

/** The filtered copy of the tree; a blank search gives the tree itself. */
export function filterWorkspaceTree<T extends Workspace | null | undefined>(tree: T, search: string): T {
  const needle = search.toLowerCase();
  if (!tree || needle.trim() === '') return tree;
  const projects = (Array.isArray(tree.projects) ? tree.projects : [])
    .map((project) => filterProject(project, needle))
    .filter((project): project is Project => project !== null);
  return { ...tree, projects };
}

// The sidebar search: keeps the projects, folders and requests whose name (or request URL) holds
// the search text, with the folders on the way to them.

import type { Folder, Workspace } from '../types';
import { searchTreeIndex, treeIndex, type TreeIndex, type TreeSearch } from './treeIndex';

function keptFolder(index: TreeIndex, found: TreeSearch, f: number): Folder {
  const children: Folder[] = [];
  for (let c = index.folderFirstChild[f]; c >= 0; c = index.folderNext[c]) {
    if (found.folderKeep[c]) children.push(keptFolder(index, found, c));
  }
  const requests = [];
  const first = index.folderFirstRequest[f];
  for (let r = first; r < first + index.folderRequestCount[f]; r++) {
    if (found.requestHit[r]) requests.push(index.requests[r]);
  }
  return { ...index.folders[f], children, requests };
}

/** The filtered copy of the tree; a blank search gives the tree itself. */
export function filterWorkspaceTree<T extends Workspace | null | undefined>(tree: T, search: string): T {
  if (!tree || search.toLowerCase().trim() === '') return tree;
  const index = treeIndex(tree);
  const found = searchTreeIndex(index, search);
  const projects = [];
  for (let p = 0; p < index.projects.length; p++) {
    if (!found.projectKeep[p]) continue;
    const folders: Folder[] = [];
    for (let f = index.projectFirstFolder[p]; f >= 0; f = index.folderNext[f]) {
      if (found.folderKeep[f]) folders.push(keptFolder(index, found, f));
    }
    projects.push({ ...index.projects[p], folders });
  }
  return { ...tree, projects };
}

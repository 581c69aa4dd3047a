// The workspace tree as flat numbered tables, made once per tree: the sidebar walks them to list
// its rows and searches their lower-cased texts, so a keystroke over thousands of requests is a
// pass over arrays instead of a rebuilt copy of the tree.
//
// Folders are numbered depth first (a folder before its sub-folders), and each folder's requests
// get consecutive numbers in their stored order, so a folder's requests are one range.

import type { Folder, Project, RequestRecord, Workspace } from '../types';
import { childFoldersOf, projectsOf, requestsOf, rootFoldersOf } from './findInTree';

export type TreeIndex = {
  readonly tree: Workspace;
  readonly projects: readonly Project[];
  /** The project's first root folder, -1 when it has none; the others follow by `folderNext`. */
  readonly projectFirstFolder: readonly number[];
  readonly folders: readonly Folder[];
  readonly folderProject: readonly number[];
  /** The folder that holds the folder, -1 for a root folder. */
  readonly folderParent: readonly number[];
  readonly folderFirstChild: readonly number[];
  readonly folderNext: readonly number[];
  /** A folder's requests are the numbers from `folderFirstRequest` on, `folderRequestCount` of them. */
  readonly folderFirstRequest: readonly number[];
  readonly folderRequestCount: readonly number[];
  readonly requests: readonly RequestRecord[];
  readonly requestFolder: readonly number[];
  /** The examples of every request together (an upper bound of the example rows). */
  readonly exampleCount: number;
};

/** What one search text keeps; the numbers are those of the index. */
export type TreeSearch = {
  /** The lower-cased search text. */
  readonly text: string;
  /** 1 for a request whose name or URL holds the text. */
  readonly requestHit: Uint8Array;
  /** The requests of each folder that hold the text. */
  readonly folderHits: Int32Array;
  /** 1 for a folder that stays: its name holds the text, or a request or sub-folder of it stays. */
  readonly folderKeep: Uint8Array;
  /** 1 for a project that stays: its name holds the text, or one of its root folders stays. */
  readonly projectKeep: Uint8Array;
};

type Texts = { projects: string[]; folders: string[]; names: string[]; urls: string[] };
type Internals = { texts: Texts | null; last: (TreeSearch & { matched: Int32Array }) | null };

const indexes = new WeakMap<Workspace, TreeIndex>();
const internals = new WeakMap<TreeIndex, Internals>();

/** The index of the tree; the same object for the same tree. */
export function treeIndex(tree: Workspace): TreeIndex {
  const known = indexes.get(tree);
  if (known) return known;
  const projects = projectsOf(tree);
  const projectFirstFolder: number[] = [];
  const folders: Folder[] = [];
  const folderProject: number[] = [];
  const folderParent: number[] = [];
  const folderFirstChild: number[] = [];
  const folderNext: number[] = [];
  const folderFirstRequest: number[] = [];
  const folderRequestCount: number[] = [];
  const requests: RequestRecord[] = [];
  const requestFolder: number[] = [];
  let exampleCount = 0;

  // Numbers the folders of one level and below; gives the first one's number, -1 for none.
  const addLevel = (level: Folder[], project: number, parent: number): number => {
    let first = -1;
    let previous = -1;
    for (const folder of level) {
      const num = folders.length;
      folders.push(folder);
      folderProject.push(project);
      folderParent.push(parent);
      folderFirstChild.push(-1);
      folderNext.push(-1);
      const own = requestsOf(folder);
      folderFirstRequest.push(requests.length);
      folderRequestCount.push(own.length);
      for (const request of own) {
        requests.push(request);
        requestFolder.push(num);
        const examples = request.examples;
        if (Array.isArray(examples)) exampleCount += examples.length;
      }
      folderFirstChild[num] = addLevel(childFoldersOf(folder), project, num);
      if (previous < 0) first = num;
      else folderNext[previous] = num;
      previous = num;
    }
    return first;
  };
  projects.forEach((project, p) => projectFirstFolder.push(addLevel(rootFoldersOf(project), p, -1)));

  const index: TreeIndex = {
    tree,
    projects,
    projectFirstFolder,
    folders,
    folderProject,
    folderParent,
    folderFirstChild,
    folderNext,
    folderFirstRequest,
    folderRequestCount,
    requests,
    requestFolder,
    exampleCount,
  };
  indexes.set(tree, index);
  internals.set(index, { texts: null, last: null });
  return index;
}

const lower = (text: unknown) =>
  (typeof text === 'string' ? text : text === undefined || text === null ? '' : String(text)).toLowerCase();

function textsOf(index: TreeIndex, own: Internals): Texts {
  if (own.texts) return own.texts;
  const names: string[] = [];
  const urls: string[] = [];
  for (const request of index.requests) {
    names.push(lower(request.name));
    urls.push(lower(request.url));
  }
  own.texts = {
    projects: index.projects.map((p) => lower(p.name)),
    folders: index.folders.map((f) => lower(f.name)),
    names,
    urls,
  };
  return own.texts;
}

/** Takes the lower-cased texts now, so that the first search does not have to. */
export function prepareTreeSearch(index: TreeIndex): void {
  textsOf(index, internals.get(index)!);
}

/**
 * What the search text keeps of the indexed tree, by the rules of `filterWorkspaceTree`. A text
 * that holds the previous text of the same index is tested only against what that one matched.
 */
export function searchTreeIndex(index: TreeIndex, search: string): TreeSearch {
  const own = internals.get(index)!;
  const text = search.toLowerCase();
  const last = own.last;
  if (last && last.text === text) return last;
  const { names, urls, folders: folderNames, projects: projectNames } = textsOf(index, own);

  const requestHit = new Uint8Array(names.length);
  const folderHits = new Int32Array(folderNames.length);
  const { requestFolder } = index;
  let matched: Int32Array;
  let m = 0;
  if (last && text.includes(last.text)) {
    // Whatever holds this text holds the shorter one too.
    const before = last.matched;
    matched = new Int32Array(before.length);
    for (let k = 0; k < before.length; k++) {
      const i = before[k];
      if (names[i].includes(text) || urls[i].includes(text)) {
        requestHit[i] = 1;
        folderHits[requestFolder[i]]++;
        matched[m++] = i;
      }
    }
  } else {
    matched = new Int32Array(names.length);
    for (let i = 0; i < names.length; i++) {
      if (names[i].includes(text) || urls[i].includes(text)) {
        requestHit[i] = 1;
        folderHits[requestFolder[i]]++;
        matched[m++] = i;
      }
    }
  }

  const folderKeep = new Uint8Array(folderNames.length);
  const projectKeep = new Uint8Array(projectNames.length);
  for (let f = 0; f < folderNames.length; f++) {
    if (folderHits[f] > 0 || folderNames[f].includes(text)) folderKeep[f] = 1;
  }
  // Sub-folders carry higher numbers than their parents: going down the numbers settles every
  // folder's sub-folders before the folder itself passes its answer up.
  const { folderParent, folderProject } = index;
  for (let f = folderNames.length - 1; f >= 0; f--) {
    if (!folderKeep[f]) continue;
    const parent = folderParent[f];
    if (parent >= 0) folderKeep[parent] = 1;
    else projectKeep[folderProject[f]] = 1;
  }
  for (let p = 0; p < projectNames.length; p++) if (projectNames[p].includes(text)) projectKeep[p] = 1;

  const result = { text, requestHit, folderHits, folderKeep, projectKeep, matched: matched.subarray(0, m) };
  own.last = result;
  return result;
}

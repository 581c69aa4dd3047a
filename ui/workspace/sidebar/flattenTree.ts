// The rows the sidebar shows, in order, for the open part of the tree only (while searching, for
// what the search keeps, every folder open). The list holds numbers into the tree's index and
// makes a row's object only when the windowed list asks for it, so a listing of thousands of rows
// costs a pass over arrays, and a row that did not change keeps its object for the memoised row.
import type { ExampleRecord, Folder, Project, RecordId, RequestRecord } from '../../model/types';
import type { TreeIndex, TreeSearch } from '../../model/tree/treeIndex';
import type { TreeExpandedState } from '../../model/tree/types';

export type FlatRow =
  | { type: 'project'; key: string; depth: 0; project: Project; color: string; open: boolean }
  | { type: 'folder'; key: string; depth: number; folder: Folder; color: string; open: boolean; guides: number }
  | {
      type: 'request';
      key: string;
      depth: number;
      request: RequestRecord;
      folderId: RecordId;
      siblings: number;
      open: boolean;
      guides: number;
    }
  | {
      type: 'example';
      key: string;
      depth: number;
      example: ExampleRecord;
      request: RequestRecord;
      folderId: RecordId;
      guides: number;
    }
  | { type: 'placeholder'; key: string; depth: number; text: string; guides: number };

export const ROW_HEIGHT = 28;
export const PROJECT_ROW_HEIGHT = 34;
export const rowHeight = (row: FlatRow) => (row.type === 'project' ? PROJECT_ROW_HEIGHT : ROW_HEIGHT);

const PROJECT = 0;
const FOLDER = 1;
const REQUEST = 2;
const EXAMPLE = 3;
const NO_FOLDERS = 4;
const EMPTY_FOLDER = 5;

export type TreeRowList = {
  readonly length: number;
  /** The top of every row, and the total height at `length`. */
  readonly offsets: Float64Array;
  /** The number of project rows. */
  readonly projects: number;
  /** The row at the position. */
  row(i: number): FlatRow;
  /** The position of the row whose rename key (`renameKeyOf`) is `key`, -1 when none. */
  indexOfRenameKey(key: string): number;
};

const ord = (r: RequestRecord) => {
  const n = Number(r.order ?? 0);
  return Number.isFinite(n) ? n : 0;
};

/** The request numbers in display order: by `order`, then id; as given when already so. */
function byOrder(requests: readonly RequestRecord[], nums: number[]): number[] {
  for (let i = 1; i < nums.length; i++) {
    const a = requests[nums[i - 1]];
    const b = requests[nums[i]];
    if (ord(a) > ord(b) || (ord(a) === ord(b) && Number(a.id) > Number(b.id))) {
      return [...nums].sort((x, y) => {
        const rx = requests[x];
        const ry = requests[y];
        return ord(rx) - ord(ry) || Number(rx.id) - Number(ry.id);
      });
    }
  }
  return nums;
}

// A folder's whole request list in display order, per index.
const wholeOrders = new WeakMap<TreeIndex, Map<number, number[]>>();

function wholeOrder(index: TreeIndex, f: number): number[] {
  let byFolder = wholeOrders.get(index);
  if (!byFolder) wholeOrders.set(index, (byFolder = new Map()));
  let nums = byFolder.get(f);
  if (!nums) {
    const first = index.folderFirstRequest[f];
    nums = [];
    for (let r = first; r < first + index.folderRequestCount[f]; r++) nums.push(r);
    nums = byOrder(index.requests, nums);
    byFolder.set(f, nums);
  }
  return nums;
}

function examplesOf(request: RequestRecord): ExampleRecord[] {
  return Array.isArray(request.examples) ? request.examples : [];
}

function sameRow(a: FlatRow, b: FlatRow): boolean {
  if (a.type !== b.type || a.key !== b.key || a.depth !== b.depth) return false;
  switch (a.type) {
    case 'project': {
      const o = b as typeof a;
      return a.project === o.project && a.color === o.color && a.open === o.open;
    }
    case 'folder': {
      const o = b as typeof a;
      return a.folder === o.folder && a.color === o.color && a.open === o.open;
    }
    case 'request': {
      const o = b as typeof a;
      return a.request === o.request && a.folderId === o.folderId && a.siblings === o.siblings && a.open === o.open;
    }
    case 'example': {
      const o = b as typeof a;
      return a.example === o.example && a.request === o.request && a.folderId === o.folderId;
    }
    default:
      return (b as typeof a).text === a.text;
  }
}

/**
 * The rows of the indexed tree: projects, then per open folder its sub-folders and then its
 * requests (with the examples of an open request), an open folder or project with nothing in it
 * holding a placeholder row. With a search, only what it keeps, and every project and folder open.
 * `previous` lends its row objects to the rows that did not change.
 */
export function listTreeRows(
  index: TreeIndex,
  expanded: TreeExpandedState,
  accent: string,
  search: TreeSearch | null = null,
  previous: TreeRowList | null = null,
): TreeRowList {
  const capacity = 2 * index.projects.length + 2 * index.folders.length + index.requests.length + index.exampleCount;
  const kinds = new Uint8Array(capacity);
  const nums = new Int32Array(capacity);
  // The example's place in its request for an example row, the number of requests shown with it
  // for a request row.
  const extras = new Int32Array(capacity);
  const depths = new Uint16Array(capacity);
  const opens = new Uint8Array(capacity);
  const offsets = new Float64Array(capacity + 1);
  let n = 0;
  let y = 0;
  let projectRows = 0;
  const push = (kind: number, num: number, depth: number, open: boolean, extra = 0) => {
    kinds[n] = kind;
    nums[n] = num;
    depths[n] = depth;
    opens[n] = open ? 1 : 0;
    extras[n] = extra;
    offsets[n] = y;
    y += kind === PROJECT ? PROJECT_ROW_HEIGHT : ROW_HEIGHT;
    n++;
  };
  const { folders, requests, folderFirstChild, folderNext } = index;

  const pushFolder = (f: number, depth: number) => {
    const open = search !== null || expanded[`folder:${folders[f].id}`] === true;
    push(FOLDER, f, depth, open);
    if (!open) return;
    let shown: number[];
    if (search === null || search.folderHits[f] === index.folderRequestCount[f]) shown = wholeOrder(index, f);
    else {
      shown = [];
      const first = index.folderFirstRequest[f];
      for (let r = first; r < first + index.folderRequestCount[f]; r++) if (search.requestHit[r]) shown.push(r);
      shown = byOrder(requests, shown);
    }
    let children = 0;
    for (let c = folderFirstChild[f]; c >= 0; c = folderNext[c]) {
      if (search !== null && !search.folderKeep[c]) continue;
      pushFolder(c, depth + 1);
      children++;
    }
    if (children === 0 && shown.length === 0) {
      push(EMPTY_FOLDER, f, depth + 1, false);
      return;
    }
    for (const r of shown) {
      const request = requests[r];
      const examples = examplesOf(request);
      const ropen = examples.length > 0 && expanded[`req:${request.id}`] === true;
      push(REQUEST, r, depth + 1, ropen, shown.length);
      if (ropen) for (let e = 0; e < examples.length; e++) push(EXAMPLE, r, depth + 2, false, e);
    }
  };

  index.projects.forEach((project, p) => {
    if (search !== null && !search.projectKeep[p]) return;
    const open = search !== null || expanded[`project:${project.id}`] === true;
    push(PROJECT, p, 0, open);
    projectRows++;
    if (!open) return;
    let shown = 0;
    for (let f = index.projectFirstFolder[p]; f >= 0; f = folderNext[f]) {
      if (search !== null && !search.folderKeep[f]) continue;
      pushFolder(f, 1);
      shown++;
    }
    if (shown === 0) push(NO_FOLDERS, p, 1, false);
  });
  offsets[n] = y;

  const colors = new Map<number, string>();
  const colorOf = (p: number) => {
    let color = colors.get(p);
    if (color === undefined) {
      const own = index.projects[p].color;
      color = (typeof own === 'string' ? own.trim() : '') || accent;
      colors.set(p, color);
    }
    return color;
  };

  const make = (i: number): FlatRow => {
    const num = nums[i];
    const depth = depths[i];
    const open = opens[i] === 1;
    switch (kinds[i]) {
      case PROJECT: {
        const project = index.projects[num];
        return { type: 'project', key: `project:${project.id}`, depth: 0, project, color: colorOf(num), open };
      }
      case FOLDER: {
        const folder = folders[num];
        const color = colorOf(index.folderProject[num]);
        return { type: 'folder', key: `folder:${folder.id}`, depth, folder, color, open, guides: depth };
      }
      case REQUEST: {
        const request = requests[num];
        const folderId = folders[index.requestFolder[num]].id;
        const siblings = extras[i];
        return { type: 'request', key: `req:${request.id}`, depth, request, folderId, siblings, open, guides: depth };
      }
      case EXAMPLE: {
        const request = requests[num];
        const example = examplesOf(request)[extras[i]];
        const folderId = folders[index.requestFolder[num]].id;
        return { type: 'example', key: `example:${example.id}`, depth, example, request, folderId, guides: depth };
      }
      case NO_FOLDERS:
        return {
          type: 'placeholder',
          key: `project:${index.projects[num].id}:empty`,
          depth,
          text: 'no folders yet',
          guides: depth,
        };
      default:
        return {
          type: 'placeholder',
          key: `folder:${folders[num].id}:empty`,
          depth,
          text: 'empty folder',
          guides: depth,
        };
    }
  };

  const made = new Map<number, FlatRow>();
  const byKey = new Map<string, FlatRow>();
  const earlier = previous ? (previous as RowList).byKey : null;
  const list: RowList = {
    length: n,
    offsets: offsets.subarray(0, n + 1),
    projects: projectRows,
    byKey,
    row(i) {
      let row = made.get(i);
      if (row) return row;
      row = make(i);
      const before = earlier?.get(row.key);
      if (before && sameRow(before, row)) row = before;
      made.set(i, row);
      byKey.set(row.key, row);
      return row;
    },
    indexOfRenameKey(key) {
      const colon = key.indexOf(':');
      const kind = { project: PROJECT, folder: FOLDER, request: REQUEST, example: EXAMPLE }[key.slice(0, colon)];
      const id = key.slice(colon + 1);
      for (let i = 0; i < n; i++) {
        if (kinds[i] !== kind) continue;
        const num = nums[i];
        const record =
          kind === PROJECT
            ? index.projects[num]
            : kind === FOLDER
              ? folders[num]
              : kind === REQUEST
                ? requests[num]
                : examplesOf(requests[num])[extras[i]];
        if (String(record.id) === id) return i;
      }
      return -1;
    },
  };
  return list;
}

type RowList = TreeRowList & { byKey: Map<string, FlatRow> };

/** The first row whose bottom lies below `y`; `length` when none. */
export function firstRowAt(offsets: Float64Array, y: number): number {
  let lo = 0;
  let hi = offsets.length - 2;
  let found = offsets.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] > y) {
      found = mid;
      hi = mid - 1;
    } else lo = mid + 1;
  }
  return found;
}

/** The list of no rows. */
export const NO_ROWS: TreeRowList = {
  length: 0,
  offsets: new Float64Array(1),
  projects: 0,
  row: () => {
    throw new RangeError('no rows');
  },
  indexOfRenameKey: () => -1,
};

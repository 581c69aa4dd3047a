// The rows the sidebar shows, in order, for the open part of the tree only: a workspace of
// thousands of requests costs only what is expanded, and the list renders a window of it.
import type { ExampleRecord, Folder, Project, RecordId, RequestRecord, Workspace } from '../../model/types';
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

function byOrder(requests: RequestRecord[]): RequestRecord[] {
  const ord = (r: RequestRecord) => {
    const n = Number(r.order ?? 0);
    return Number.isFinite(n) ? n : 0;
  };
  for (let i = 1; i < requests.length; i++) {
    const a = requests[i - 1];
    const b = requests[i];
    if (ord(a) > ord(b) || (ord(a) === ord(b) && Number(a.id) > Number(b.id))) {
      return [...requests].sort((x, y) => ord(x) - ord(y) || Number(x.id) - Number(y.id));
    }
  }
  return requests;
}

export function flattenTree(tree: Workspace, expanded: TreeExpandedState, accent: string): FlatRow[] {
  const rows: FlatRow[] = [];
  const pushFolder = (folder: Folder, depth: number, color: string) => {
    const key = `folder:${folder.id}`;
    const open = expanded[key] === true;
    rows.push({ type: 'folder', key, depth, folder, color, open, guides: depth });
    if (!open) return;
    const children = folder.children ?? [];
    const requests = byOrder(folder.requests ?? []);
    if (children.length === 0 && requests.length === 0) {
      rows.push({
        type: 'placeholder',
        key: `${key}:empty`,
        depth: depth + 1,
        text: 'empty folder',
        guides: depth + 1,
      });
      return;
    }
    for (const child of children) pushFolder(child, depth + 1, color);
    for (const request of requests) {
      const rkey = `req:${request.id}`;
      const examples = request.examples ?? [];
      const ropen = examples.length > 0 && expanded[rkey] === true;
      rows.push({
        type: 'request',
        key: rkey,
        depth: depth + 1,
        request,
        folderId: folder.id,
        siblings: requests.length,
        open: ropen,
        guides: depth + 1,
      });
      if (!ropen) continue;
      for (const example of examples) {
        rows.push({
          type: 'example',
          key: `example:${example.id}`,
          depth: depth + 2,
          example,
          request,
          folderId: folder.id,
          guides: depth + 2,
        });
      }
    }
  };
  for (const project of tree.projects) {
    const key = `project:${project.id}`;
    const open = expanded[key] === true;
    const own = typeof project.color === 'string' ? project.color.trim() : '';
    const color = own || accent;
    rows.push({ type: 'project', key, depth: 0, project, color, open });
    if (!open) continue;
    const folders = project.folders ?? [];
    if (folders.length === 0) {
      rows.push({ type: 'placeholder', key: `${key}:empty`, depth: 1, text: 'no folders yet', guides: 1 });
      continue;
    }
    for (const folder of folders) pushFolder(folder, 1, color);
  }
  return rows;
}

/** Top offset of every row and the total height. */
export function rowOffsets(rows: FlatRow[]): { offsets: Float64Array; total: number } {
  const offsets = new Float64Array(rows.length);
  let y = 0;
  for (let i = 0; i < rows.length; i++) {
    offsets[i] = y;
    y += rowHeight(rows[i]);
  }
  return { offsets, total: y };
}

/** The first row whose bottom lies below `y`. */
export function firstRowAt(offsets: Float64Array, rows: FlatRow[], y: number): number {
  let lo = 0;
  let hi = rows.length - 1;
  let found = rows.length;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid] + rowHeight(rows[mid]) > y) {
      found = mid;
      hi = mid - 1;
    } else lo = mid + 1;
  }
  return found;
}

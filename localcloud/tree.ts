// Builds the nested records that the interface reads from the flat tables.
import type { Data, EnvironmentRow, ExampleRow, Folder, Project, RequestRow, Workspace } from './state';

export function exampleRecord(_d: Data, e: ExampleRow) {
  return { ...e };
}

export function requestRecord(d: Data, r: RequestRow) {
  return {
    ...r,
    examples: d.examples.filter((e) => e.request_id === r.id).map((e) => exampleRecord(d, e)),
  };
}

export function sortedRequests(d: Data, folderId: number): RequestRow[] {
  return d.requests.filter((r) => r.folder_id === folderId).sort((a, b) => a.order - b.order || a.id - b.id);
}

export type FolderRecord = {
  id: number;
  name: string;
  project_id: number;
  parent_id: number | null;
  children: FolderRecord[];
  requests: ReturnType<typeof requestRecord>[];
};

export function folderRecord(d: Data, f: Folder): FolderRecord {
  return {
    id: f.id,
    name: f.name,
    project_id: f.project_id,
    parent_id: f.parent_id,
    children: d.folders.filter((c) => c.parent_id === f.id).map((c) => folderRecord(d, c)),
    requests: sortedRequests(d, f.id).map((r) => requestRecord(d, r)),
  };
}

export function environmentRecord(v: EnvironmentRow) {
  return { id: v.id, project_id: v.project_id, name: v.name, value: v.value };
}

export function projectRecord(d: Data, p: Project) {
  return {
    id: p.id,
    name: p.name,
    color: p.color,
    environments: d.environments.filter((v) => v.project_id === p.id).map(environmentRecord),
    folders: d.folders.filter((f) => f.project_id === p.id && f.parent_id === null).map((f) => folderRecord(d, f)),
  };
}

export function workspaceEntry(w: Workspace) {
  return { id: w.id, slug: w.slug, name: w.name, created_at: w.created_at };
}

export function workspaceTree(d: Data, w: Workspace) {
  return {
    ...workspaceEntry(w),
    environments: [],
    projects: d.projects.filter((p) => p.workspace_id === w.id).map((p) => projectRecord(d, p)),
  };
}

/** Every folder id of the subtree rooted at the folder, the folder first. */
export function folderSubtree(d: Data, folderId: number): number[] {
  const out = [folderId];
  for (let i = 0; i < out.length; i++) {
    for (const f of d.folders) if (f.parent_id === out[i]) out.push(f.id);
  }
  return out;
}

/** Removes folders and everything inside them. */
export function deleteFolders(d: Data, folderIds: number[]): void {
  const ids = new Set(folderIds);
  const requestIds = new Set(d.requests.filter((r) => ids.has(r.folder_id)).map((r) => r.id));
  d.examples = d.examples.filter((e) => !requestIds.has(e.request_id));
  d.requests = d.requests.filter((r) => !ids.has(r.folder_id));
  d.folders = d.folders.filter((f) => !ids.has(f.id));
}

export function deleteProjectRows(d: Data, projectId: number): void {
  deleteFolders(
    d,
    d.folders.filter((f) => f.project_id === projectId).map((f) => f.id),
  );
  d.environments = d.environments.filter((v) => v.project_id !== projectId);
  d.projects = d.projects.filter((p) => p.id !== projectId);
}

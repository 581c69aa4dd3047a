// Large workspaces for benchmarks and load tests: projects of folders of saved requests, written
// straight into the tables (no events, one save).
import type { Folder, Project, Store, User, Workspace } from './state';

export type BulkTree = {
  /** Saved requests in all, spread evenly over the folders. */
  requests: number;
  projects?: number;
  foldersPerProject?: number;
  /** Into this workspace of the member's; default their first own one, else a new one. */
  workspaceId?: number;
};

const METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'];

function count(v: unknown, fallback: number, max: number): number {
  const n = typeof v === 'number' && Number.isInteger(v) ? v : fallback;
  if (n < 1 || n > max) throw new Error(`a count between 1 and ${max} is required`);
  return n;
}

export function readBulkTree(b: Record<string, unknown>): BulkTree {
  return {
    requests: count(b.requests, 0, 200000),
    projects: count(b.projects, 1, 1000),
    foldersPerProject: count(b.foldersPerProject, 10, 10000),
    workspaceId: typeof b.workspaceId === 'number' ? b.workspaceId : undefined,
  };
}

export function addBulkTree(
  store: Store,
  user: User,
  spec: BulkTree,
): { workspaceId: number; projectIds: number[]; folderIds: number[]; requests: number } {
  const d = store.data;
  const stamp = new Date().toISOString();
  let w: Workspace | undefined =
    spec.workspaceId !== undefined
      ? d.workspaces.find((x) => x.id === spec.workspaceId && x.owner_id === user.id)
      : d.workspaces.find((x) => x.owner_id === user.id);
  if (!w && spec.workspaceId !== undefined) throw new Error('no such workspace of that member');
  if (!w) {
    const id = store.nextId('workspace');
    w = { id, slug: `bulk-${id}`, name: 'Bulk workspace', owner_id: user.id, created_at: stamp };
    d.workspaces.push(w);
  }
  const projectIds: number[] = [];
  const folders: Folder[] = [];
  for (let p = 0; p < (spec.projects ?? 1); p++) {
    const project: Project = {
      id: store.nextId('project'),
      workspace_id: w.id,
      name: `Bulk project ${p + 1}`,
      color: '#3d7eff',
      created_at: stamp,
    };
    d.projects.push(project);
    projectIds.push(project.id);
    for (let f = 0; f < (spec.foldersPerProject ?? 10); f++) {
      const folder: Folder = { id: store.nextId('folder'), project_id: project.id, parent_id: null, name: `Folder ${f + 1}` };
      d.folders.push(folder);
      folders.push(folder);
    }
  }
  for (let i = 0; i < spec.requests; i++) {
    const folder = folders[i % folders.length];
    d.requests.push({
      id: store.nextId('request'),
      folder_id: folder.id,
      order: Math.floor(i / folders.length) + 1,
      name: `Request ${i + 1}`,
      method: METHODS[i % METHODS.length],
      url: `https://api.example.test/items/${i + 1}?page={{page}}`,
      params: '[]',
      headers: '[]',
      body_type: 'none',
      body: '',
      auth_type: '',
      auth: '',
      auth_send: '',
    });
  }
  store.save();
  return { workspaceId: w.id, projectIds, folderIds: folders.map((f) => f.id), requests: spec.requests };
}

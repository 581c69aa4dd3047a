// Test equipment: fills a workspace with a large project (many folders of requests and one
// folder of many requests), for the sidebar benchmark.
import type { Store } from './state';

export type LargeSeed = { workspaceId: number; folders?: number; requests?: number; bigFolder?: number };

export function seedLargeProject(store: Store, seed: LargeSeed) {
  const d = store.data;
  const folders = Math.max(1, Math.floor(seed.folders ?? 500));
  const total = Math.max(0, Math.floor(seed.requests ?? 10000));
  const big = Math.min(total, Math.max(0, Math.floor(seed.bigFolder ?? 1000)));
  if (!d.workspaces.some((w) => w.id === seed.workspaceId)) throw new Error('no such workspace');
  const project = {
    id: store.nextId('project'),
    workspace_id: seed.workspaceId,
    name: 'Large project',
    color: '#5fa6f5',
    created_at: new Date().toISOString(),
  };
  d.projects.push(project);
  const folderIds: number[] = [];
  for (let i = 0; i < folders; i++) {
    const id = store.nextId('folder');
    d.folders.push({ id, project_id: project.id, parent_id: null, name: i === 0 ? 'Big folder' : `Folder ${i}` });
    folderIds.push(id);
  }
  const methods = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'];
  const add = (folderId: number, order: number, n: number) =>
    d.requests.push({
      id: store.nextId('request'),
      folder_id: folderId,
      order,
      name: `Request ${n}`,
      method: methods[n % methods.length],
      url: `https://api.example.test/items/${n}`,
      params: '[]',
      headers: '[]',
      body_type: 'none',
      body: '',
      auth_type: 'none',
      auth: '{}',
      auth_send: '',
    });
  for (let i = 0; i < big; i++) add(folderIds[0], i, i);
  const rest = total - big;
  const others = folderIds.length - 1;
  for (let i = 0; i < rest; i++) {
    const f = others > 0 ? 1 + (i % others) : 0;
    add(folderIds[f], Math.floor(i / Math.max(1, others)), big + i);
  }
  store.save();
  return { projectId: project.id, bigFolderId: folderIds[0], folders: folderIds.length, requests: total };
}

// Workspaces: the caller's own and those shared with them, the whole tree of one, and the owner's
// rename and delete.
import { workspaceChannel } from '../realtime';
import type { User, Workspace } from '../state';
import { deleteProjectRows, workspaceEntry, workspaceTree } from '../tree';
import type { Access } from './access';
import { now, ok, requiredName, type Ctx, type Reply, type Route } from './kit';

export function workspaceRoutes(a: Access): Route[] {
  return [
    ['GET', /^\/workspaces$/, (c) => listWorkspaces(a, c)],
    ['POST', /^\/workspaces$/, (c) => createWorkspace(a, c)],
    ['GET', /^\/workspaces\/(\d+)$/, (c) => ok(workspaceTree(a.d, a.workspace(c.user, c.p[0])))],
    ['PATCH', /^\/workspaces\/(\d+)$/, (c) => updateWorkspace(a, c)],
    ['DELETE', /^\/workspaces\/(\d+)$/, (c) => deleteWorkspace(a, c)],
  ];
}

function slugify(name: string, id: number): string {
  const base = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return `${base || 'workspace'}-${id}`;
}

export function addWorkspace(a: Access, user: User, name: string): Workspace {
  const id = a.store.nextId('workspace');
  const w: Workspace = { id, slug: slugify(name, id), name, owner_id: user.id, created_at: now() };
  a.d.workspaces.push(w);
  return w;
}

function listWorkspaces(a: Access, c: Ctx): Reply {
  const own = a.d.workspaces.filter((w) => w.owner_id === c.user.id).map(workspaceEntry);
  const invited = a.d.workspaces.filter((w) => w.owner_id !== c.user.id && a.isMember(c.user, w)).map(workspaceEntry);
  return ok({ workspaces: own, invited_workspaces: invited });
}

function createWorkspace(a: Access, c: Ctx): Reply {
  const w = addWorkspace(a, c.user, requiredName(c.body));
  a.commit();
  a.emit(w, 'workspace.created', { workspace: workspaceEntry(w) });
  return ok(workspaceEntry(w), 'Workspace created.', 201);
}

function updateWorkspace(a: Access, c: Ctx): Reply {
  const w = a.ownWorkspace(c.user, c.p[0]);
  w.name = requiredName(c.body);
  a.commit();
  a.emit(w, 'workspace.updated', { workspace: { id: w.id, name: w.name, slug: w.slug } });
  return ok(workspaceEntry(w), 'Workspace updated.');
}

function deleteWorkspace(a: Access, c: Ctx): Reply {
  const w = a.ownWorkspace(c.user, c.p[0]);
  a.emit(w, 'workspace.deleted', { workspace: { id: w.id } });
  for (const p of a.d.projects.filter((x) => x.workspace_id === w.id)) deleteProjectRows(a.d, p.id);
  a.d.invitations = a.d.invitations.filter((i) => i.workspace_id !== w.id);
  a.d.workspaces = a.d.workspaces.filter((x) => x.id !== w.id);
  a.commit();
  a.realtime.closeChannel(workspaceChannel(w.id));
  return ok(null, 'Workspace deleted.');
}

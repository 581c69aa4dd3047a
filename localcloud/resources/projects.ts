// Projects of a workspace: create, rename or recolour, delete with everything under them.
import type { Project, Workspace } from '../state';
import { deleteProjectRows, projectRecord } from '../tree';
import type { Access } from './access';
import { Fail, now, ok, requiredName, type Ctx, type Reply, type Route } from './kit';

export function projectRoutes(a: Access): Route[] {
  return [
    ['POST', /^\/workspace\/(\d+)\/projects$/, (c) => createProject(a, c)],
    ['PATCH', /^\/workspace\/(\d+)\/projects\/(\d+)$/, (c) => updateProject(a, c)],
    ['DELETE', /^\/workspace\/(\d+)\/projects\/(\d+)$/, (c) => deleteProject(a, c)],
  ];
}

/** The project of a /workspace/:w/projects/:p path, which must belong to that workspace. */
export function projectIn(a: Access, c: Ctx): { w: Workspace; p: Project } {
  const w = a.workspace(c.user, c.p[0]);
  const p = a.d.projects.find((x) => x.id === c.p[1] && x.workspace_id === w.id);
  if (!p) throw new Fail(404, 'Project not found.');
  return { w, p };
}

function createProject(a: Access, c: Ctx): Reply {
  const w = a.workspace(c.user, c.p[0]);
  const color = typeof c.body.color === 'string' && c.body.color.trim() !== '' ? c.body.color.trim() : '#ff6c37';
  const p: Project = {
    id: a.store.nextId('project'),
    workspace_id: w.id,
    name: requiredName(c.body),
    color,
    created_at: now(),
  };
  a.d.projects.push(p);
  a.commit();
  const record = projectRecord(a.d, p);
  a.emit(w, 'project.created', { project: record });
  return ok(record, 'Project created.', 201);
}

function updateProject(a: Access, c: Ctx): Reply {
  const { w, p } = projectIn(a, c);
  p.name = requiredName(c.body);
  if (typeof c.body.color === 'string' && c.body.color.trim() !== '') p.color = c.body.color.trim();
  a.commit();
  a.emit(w, 'project.updated', { project: { id: p.id, name: p.name, color: p.color } });
  return ok(projectRecord(a.d, p), 'Project updated.');
}

function deleteProject(a: Access, c: Ctx): Reply {
  const { w, p } = projectIn(a, c);
  deleteProjectRows(a.d, p.id);
  a.commit();
  a.emit(w, 'project.deleted', { project: { id: p.id } });
  return ok(null, 'Project deleted.');
}

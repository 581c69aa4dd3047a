// Environment variables of a project: create, edit, delete.
import { environmentRecord } from '../tree';
import type { Access } from './access';
import { Fail, ok, requiredName, textField, type Ctx, type Reply, type Route } from './kit';

export function environmentRoutes(a: Access): Route[] {
  return [
    ['POST', /^\/project\/(\d+)\/environments$/, (c) => createEnvironment(a, c)],
    ['PATCH', /^\/project\/(\d+)\/environments\/(\d+)$/, (c) => updateEnvironment(a, c)],
    ['DELETE', /^\/project\/(\d+)\/environments\/(\d+)$/, (c) => deleteEnvironment(a, c)],
  ];
}

function createEnvironment(a: Access, c: Ctx): Reply {
  const { project, ws } = a.project(c.user, c.p[0]);
  const v = {
    id: a.store.nextId('environment'),
    project_id: project.id,
    name: requiredName(c.body),
    value: textField(c.body.value),
  };
  a.d.environments.push(v);
  a.commit();
  a.emit(ws, 'environment.created', { environment: environmentRecord(v) });
  return ok(environmentRecord(v), 'Variable created.', 201);
}

function environmentAt(a: Access, c: Ctx) {
  const at = a.project(c.user, c.p[0]);
  const v = a.d.environments.find((x) => x.id === c.p[1] && x.project_id === at.project.id);
  if (!v) throw new Fail(404, 'Variable not found.');
  return { v, ...at };
}

function updateEnvironment(a: Access, c: Ctx): Reply {
  const { v, ws } = environmentAt(a, c);
  if ('name' in c.body) v.name = requiredName(c.body);
  if ('value' in c.body) v.value = textField(c.body.value);
  a.commit();
  a.emit(ws, 'environment.updated', { environment: environmentRecord(v) });
  return ok(environmentRecord(v), 'Variable updated.');
}

function deleteEnvironment(a: Access, c: Ctx): Reply {
  const { v, ws } = environmentAt(a, c);
  a.d.environments = a.d.environments.filter((x) => x.id !== v.id);
  a.commit();
  a.emit(ws, 'environment.deleted', { environment: { id: v.id, project_id: v.project_id } });
  return ok(null, 'Variable deleted.');
}

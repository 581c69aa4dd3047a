// Saved requests of a folder: create, edit or move to another folder of the workspace, delete,
// reorder, duplicate (with their examples).
import type { RequestRow } from '../state';
import { requestRecord, sortedRequests } from '../tree';
import type { Access } from './access';
import { Fail, idOf, ok, requiredName, textField, type Ctx, type Reply, type Route } from './kit';

export function requestRoutes(a: Access): Route[] {
  return [
    ['POST', /^\/folder\/(\d+)\/requests$/, (c) => createRequest(a, c)],
    ['PATCH', /^\/folder\/(\d+)\/requests\/reorder$/, (c) => reorderRequests(a, c)],
    ['PATCH', /^\/folder\/(\d+)\/requests\/(\d+)$/, (c) => updateRequest(a, c)],
    ['DELETE', /^\/folder\/(\d+)\/requests\/(\d+)$/, (c) => deleteRequest(a, c)],
    ['POST', /^\/folder\/(\d+)\/requests\/(\d+)\/duplicate$/, (c) => duplicateRequest(a, c)],
  ];
}

const REQUEST_FIELDS = [
  'name',
  'method',
  'url',
  'params',
  'headers',
  'body_type',
  'body',
  'auth_type',
  'auth',
  'auth_send',
] as const;

function nextOrder(a: Access, folderId: number): number {
  return a.d.requests.filter((r) => r.folder_id === folderId).reduce((m, r) => Math.max(m, r.order), 0) + 1;
}

/** Copies a request and its examples into a folder, at the end unless an order is given. */
export function copyRequest(a: Access, src: RequestRow, folderId: number, name: string, order?: number): RequestRow {
  const r: RequestRow = {
    ...src,
    id: a.store.nextId('request'),
    folder_id: folderId,
    name,
    order: order ?? nextOrder(a, folderId),
  };
  a.d.requests.push(r);
  for (const e of a.d.examples.filter((x) => x.request_id === src.id)) {
    a.d.examples.push({ ...e, id: a.store.nextId('example'), request_id: r.id });
  }
  return r;
}

function createRequest(a: Access, c: Ctx): Reply {
  const { folder, project } = a.folder(c.user, c.p[0]);
  const r: RequestRow = {
    id: a.store.nextId('request'),
    folder_id: folder.id,
    order: nextOrder(a, folder.id),
    name: requiredName(c.body),
    method: (textField(c.body.method) || 'GET').toUpperCase(),
    url: textField(c.body.url),
    params: textField(c.body.params) || '[]',
    headers: textField(c.body.headers) || '[]',
    body_type: textField(c.body.body_type) || 'none',
    body: textField(c.body.body),
    auth_type: textField(c.body.auth_type),
    auth: textField(c.body.auth),
    auth_send: textField(c.body.auth_send),
  };
  a.d.requests.push(r);
  a.commit();
  const record = requestRecord(a.d, r);
  a.emit(project.workspace_id, 'request.created', { request: record });
  return ok(record, 'Request created.', 201);
}

function updateRequest(a: Access, c: Ctx): Reply {
  const at = a.request(c.user, c.p[1]);
  if (at.folder.id !== c.p[0]) throw new Fail(404, 'Request not found.');
  const r = at.request;
  if ('name' in c.body) r.name = requiredName(c.body);
  for (const k of REQUEST_FIELDS) {
    if (k === 'name' || !(k in c.body)) continue;
    r[k] = k === 'method' ? (textField(c.body[k]) || 'GET').toUpperCase() : textField(c.body[k]);
  }
  if ('folder_id' in c.body) {
    const target = idOf(c.body.folder_id);
    if (!target) throw new Fail(422, 'The folder is invalid.', { folder_id: ['The folder is invalid.'] });
    const dest = a.folder(c.user, target);
    if (dest.ws.id !== at.ws.id)
      throw new Fail(422, 'The folder is invalid.', { folder_id: ['The folder is invalid.'] });
    if (dest.folder.id !== r.folder_id) {
      r.folder_id = dest.folder.id;
      r.order = nextOrder(a, dest.folder.id);
    }
  }
  a.commit();
  const record = requestRecord(a.d, r);
  a.emit(at.ws, 'request.updated', { request: record });
  return ok(record, 'Request updated.');
}

function deleteRequest(a: Access, c: Ctx): Reply {
  const at = a.request(c.user, c.p[1]);
  if (at.folder.id !== c.p[0]) throw new Fail(404, 'Request not found.');
  a.d.examples = a.d.examples.filter((e) => e.request_id !== at.request.id);
  a.d.requests = a.d.requests.filter((r) => r.id !== at.request.id);
  a.commit();
  a.emit(at.ws, 'request.deleted', { request: { id: at.request.id, folder_id: at.folder.id } });
  return ok(null, 'Request deleted.');
}

function reorderRequests(a: Access, c: Ctx): Reply {
  const { folder, ws } = a.folder(c.user, c.p[0]);
  const order = c.body.order;
  if (!Array.isArray(order))
    throw new Fail(422, 'The order field is required.', { order: ['The order field is required.'] });
  const ids = order.map(Number);
  const inFolder = sortedRequests(a.d, folder.id);
  const taken = new Set<number>();
  let pos = 1;
  for (const id of ids) {
    const r = inFolder.find((x) => x.id === id);
    if (r && !taken.has(id)) {
      r.order = pos++;
      taken.add(id);
    }
  }
  for (const r of inFolder) if (!taken.has(r.id)) r.order = pos++;
  a.commit();
  const finalOrder = sortedRequests(a.d, folder.id).map((r) => r.id);
  a.emit(ws, 'requests.reordered', { reorder: { folder_id: folder.id, order: finalOrder } });
  return ok({ folder_id: folder.id, order: finalOrder }, 'Requests reordered.');
}

function duplicateRequest(a: Access, c: Ctx): Reply {
  const at = a.request(c.user, c.p[1]);
  const target = idOf(c.body.folder_id) ?? at.folder.id;
  const dest = a.folder(c.user, target);
  if (dest.ws.id !== at.ws.id) throw new Fail(422, 'The folder is invalid.', { folder_id: ['The folder is invalid.'] });
  const name = 'name' in c.body ? requiredName(c.body) : `${at.request.name} Copy`;
  const copy = copyRequest(a, at.request, dest.folder.id, name);
  a.commit();
  const record = requestRecord(a.d, copy);
  a.emit(at.ws, 'request.created', { request: record });
  return ok(record, 'Request duplicated.', 201);
}

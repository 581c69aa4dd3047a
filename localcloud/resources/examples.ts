// Saved examples of a request: read, create, edit or move to another request, delete, duplicate.
import type { ExampleRow } from '../state';
import type { Access } from './access';
import { Fail, idOf, ok, requiredName, textField, type Ctx, type Reply, type Route } from './kit';

export function exampleRoutes(a: Access): Route[] {
  return [
    ['GET', /^\/request\/(\d+)\/examples\/(\d+)$/, (c) => ok(a.example(c.user, c.p[0], c.p[1]).example)],
    ['POST', /^\/request\/(\d+)\/examples$/, (c) => createExample(a, c)],
    ['PATCH', /^\/request\/(\d+)\/examples\/(\d+)$/, (c) => updateExample(a, c)],
    ['DELETE', /^\/request\/(\d+)\/examples\/(\d+)$/, (c) => deleteExample(a, c)],
    ['POST', /^\/request\/(\d+)\/examples\/(\d+)\/duplicate$/, (c) => duplicateExample(a, c)],
  ];
}

const EXAMPLE_FIELDS = [
  'name',
  'method',
  'url',
  'params',
  'headers',
  'body_type',
  'body',
  'response',
  'response_info',
] as const;

function statusFromInfo(info: string): string {
  try {
    const s = JSON.parse(info)?.status;
    const n = Number(s);
    return Number.isInteger(n) && n > 0 ? String(n) : '';
  } catch {
    return '';
  }
}

function fillExample(e: ExampleRow, body: Record<string, unknown>): void {
  for (const k of EXAMPLE_FIELDS) {
    if (!(k in body)) continue;
    if (k === 'name') e.name = requiredName(body);
    else if (k === 'method') e.method = (textField(body[k]) || 'GET').toUpperCase();
    else e[k] = textField(body[k]);
  }
  if ('status' in body && body.status !== null && body.status !== '') e.status = String(body.status);
  else if ('response_info' in body) e.status = statusFromInfo(e.response_info) || e.status;
}

function createExample(a: Access, c: Ctx): Reply {
  const at = a.request(c.user, c.p[0]);
  const e: ExampleRow = {
    id: a.store.nextId('example'),
    request_id: at.request.id,
    name: requiredName(c.body),
    method: at.request.method,
    url: at.request.url,
    status: '',
    params: '[]',
    headers: '[]',
    body_type: 'none',
    body: '',
    response: '',
    response_info: '',
  };
  fillExample(e, c.body);
  a.d.examples.push(e);
  a.commit();
  a.emit(at.ws, 'example.created', { example: e });
  return ok(e, 'Example created.', 201);
}

function updateExample(a: Access, c: Ctx): Reply {
  const at = a.example(c.user, c.p[0], c.p[1]);
  const e = at.example;
  fillExample(e, c.body);
  if ('request_id' in c.body) {
    const target = idOf(c.body.request_id);
    if (!target) throw new Fail(422, 'The request is invalid.', { request_id: ['The request is invalid.'] });
    const dest = a.request(c.user, target);
    if (dest.ws.id !== at.ws.id)
      throw new Fail(422, 'The request is invalid.', { request_id: ['The request is invalid.'] });
    e.request_id = dest.request.id;
  }
  a.commit();
  a.emit(at.ws, 'example.updated', { example: e });
  return ok(e, 'Example updated.');
}

function deleteExample(a: Access, c: Ctx): Reply {
  const at = a.example(c.user, c.p[0], c.p[1]);
  a.d.examples = a.d.examples.filter((x) => x.id !== at.example.id);
  a.commit();
  a.emit(at.ws, 'example.deleted', { example: { id: at.example.id, request_id: at.request.id } });
  return ok(null, 'Example deleted.');
}

function duplicateExample(a: Access, c: Ctx): Reply {
  const at = a.example(c.user, c.p[0], c.p[1]);
  const target = idOf(c.body.request_id) ?? at.request.id;
  const dest = a.request(c.user, target);
  if (dest.ws.id !== at.ws.id)
    throw new Fail(422, 'The request is invalid.', { request_id: ['The request is invalid.'] });
  const name = 'name' in c.body ? requiredName(c.body) : `${at.example.name} Copy`;
  const copy: ExampleRow = { ...at.example, id: a.store.nextId('example'), request_id: dest.request.id, name };
  a.d.examples.push(copy);
  a.commit();
  a.emit(at.ws, 'example.created', { example: copy });
  return ok(copy, 'Example duplicated.', 201);
}

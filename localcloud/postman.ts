// Postman Collection v2.1 in and out: an imported collection becomes one project; an export is a
// collection that the import reads back.
import { randomUUID } from 'node:crypto';
import type { Data, ExampleRow, Folder, Project, RequestRow, Store } from './state';
import { sortedRequests } from './tree';

type Obj = Record<string, unknown>;
const SCHEMA = 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json';

const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === 'string' ? v : v === undefined || v === null ? '' : String(v));
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

type Row = {
  key: string;
  value: string;
  disabled: boolean;
  order: number;
  status: 1 | 0;
  type?: string;
  description?: string;
};

function rows(items: unknown[], withType = false): string {
  const out: Row[] = [];
  for (const it of items) {
    if (!isObj(it)) continue;
    const disabled = it.disabled === true;
    const row: Row = {
      key: text(it.key),
      value: text(it.value),
      disabled,
      order: out.length + 1,
      status: disabled ? 0 : 1,
    };
    if (withType) {
      row.type = it.type === 'file' ? 'file' : 'text';
      if (row.type === 'file')
        row.value =
          text(Array.isArray(it.src) ? it.src[0] : it.src)
            .split(/[\\/]/)
            .pop() ?? '';
    }
    const d = isObj(it.description) ? it.description.content : it.description;
    if (typeof d === 'string' && d !== '') row.description = d;
    out.push(row);
  }
  return JSON.stringify(out);
}

function urlOf(u: unknown): { raw: string; query: unknown[] } {
  if (typeof u === 'string') return { raw: u, query: [] };
  if (!isObj(u)) return { raw: '', query: [] };
  let raw = text(u.raw);
  if (raw === '') {
    const host = Array.isArray(u.host) ? u.host.join('.') : text(u.host);
    const path = Array.isArray(u.path) ? u.path.join('/') : text(u.path);
    raw = `${u.protocol ? `${text(u.protocol)}://` : ''}${host}${path ? `/${path}` : ''}`;
  }
  return { raw, query: list(u.query) };
}

function kv(items: unknown, name: string): string {
  const hit = list(items).find((x) => isObj(x) && x.key === name);
  return isObj(hit) ? text(hit.value) : '';
}

function authOf(a: unknown): Pick<RequestRow, 'auth_type' | 'auth' | 'auth_send'> {
  if (!isObj(a)) return { auth_type: '', auth: '', auth_send: '' };
  switch (a.type) {
    case 'bearer':
      return { auth_type: 'bearer_token', auth: JSON.stringify({ token: kv(a.bearer, 'token') }), auth_send: 'header' };
    case 'basic':
      return {
        auth_type: 'basic_auth',
        auth: JSON.stringify({ username: kv(a.basic, 'username'), password: kv(a.basic, 'password') }),
        auth_send: 'header',
      };
    case 'apikey':
      return {
        auth_type: 'api_key',
        auth: JSON.stringify({ key: kv(a.apikey, 'key'), value: kv(a.apikey, 'value') }),
        auth_send: 'header',
      };
    default:
      return { auth_type: '', auth: '', auth_send: '' };
  }
}

function bodyOf(b: unknown): Pick<RequestRow, 'body_type' | 'body'> {
  if (!isObj(b)) return { body_type: 'none', body: '' };
  switch (b.mode) {
    case 'raw':
      return { body_type: 'json', body: text(b.raw) };
    case 'formdata':
      return { body_type: 'multipart_form', body: rows(list(b.formdata), true) };
    case 'urlencoded':
      return { body_type: 'form_url_encoded', body: rows(list(b.urlencoded), true) };
    default:
      return { body_type: 'none', body: '' };
  }
}

function requestFields(r: Obj, inheritedAuth: unknown) {
  const url = urlOf(r.url);
  return {
    method: (text(r.method) || 'GET').toUpperCase(),
    url: url.raw,
    params: rows(url.query),
    headers: rows(list(r.header)),
    ...bodyOf(r.body),
    ...authOf(r.auth ?? inheritedAuth),
  };
}

export function collectionToProject(store: Store, workspaceId: number, doc: Obj): Project {
  const d = store.data;
  const info = isObj(doc.info) ? doc.info : {};
  const project: Project = {
    id: store.nextId('project'),
    workspace_id: workspaceId,
    name: text(info.name).trim() || 'Imported collection',
    color: '#ff6c37',
    created_at: new Date().toISOString(),
  };
  d.projects.push(project);
  for (const v of list(doc.variable)) {
    if (isObj(v) && text(v.key) !== '') {
      d.environments.push({
        id: store.nextId('environment'),
        project_id: project.id,
        name: text(v.key),
        value: text(v.value),
      });
    }
  }
  let rootFolder: Folder | null = null;
  const addItems = (items: unknown[], parent: Folder | null, auth: unknown) => {
    for (const it of items) {
      if (!isObj(it)) continue;
      if (Array.isArray(it.item)) {
        const f: Folder = {
          id: store.nextId('folder'),
          project_id: project.id,
          parent_id: parent?.id ?? null,
          name: text(it.name) || 'Folder',
        };
        d.folders.push(f);
        addItems(it.item, f, it.auth ?? auth);
        continue;
      }
      if (!isObj(it.request) && typeof it.request !== 'string') continue;
      let folder = parent;
      if (!folder) {
        // Requests live in folders; loose ones at the top share one folder named after the collection.
        if (!rootFolder) {
          rootFolder = { id: store.nextId('folder'), project_id: project.id, parent_id: null, name: project.name };
          d.folders.push(rootFolder);
        }
        folder = rootFolder;
      }
      const req = isObj(it.request) ? it.request : { url: it.request };
      const order = d.requests.filter((x) => x.folder_id === folder.id).length + 1;
      const row: RequestRow = {
        id: store.nextId('request'),
        folder_id: folder.id,
        order,
        name: text(it.name) || 'Request',
        ...requestFields(req, auth),
      };
      d.requests.push(row);
      for (const resp of list(it.response)) {
        if (!isObj(resp)) continue;
        const orig = isObj(resp.originalRequest) ? requestFields(resp.originalRequest, auth) : row;
        const headers: Record<string, string> = {};
        for (const h of list(resp.header)) if (isObj(h)) headers[text(h.key)] = text(h.value);
        const body = text(resp.body);
        const code = Number(resp.code) || 200;
        const ex: ExampleRow = {
          id: store.nextId('example'),
          request_id: row.id,
          name: text(resp.name) || 'Example',
          method: orig.method,
          url: orig.url,
          status: String(code),
          params: orig.params,
          headers: orig.headers,
          body_type: orig.body_type,
          body: orig.body,
          response: body,
          response_info: JSON.stringify({
            status: code,
            message: text(resp.status),
            headers,
            timeMs: 0,
            sizeBytes: Buffer.byteLength(body),
            contentType: headers['Content-Type'] ?? headers['content-type'] ?? 'application/json',
          }),
        };
        d.examples.push(ex);
      }
    }
  };
  addItems(list(doc.item), null, doc.auth);
  return project;
}

function parseRows(t: string): Obj[] {
  try {
    const v = JSON.parse(t);
    return Array.isArray(v) ? v.filter(isObj) : [];
  } catch {
    return [];
  }
}

function parseObj(t: string): Obj {
  try {
    const v = JSON.parse(t);
    return isObj(v) ? v : {};
  } catch {
    return {};
  }
}

function toPmRows(t: string, withType = false) {
  return parseRows(t).map((r) => {
    const out: Obj = { key: text(r.key), value: text(r.value) };
    if (withType) out.type = r.type === 'file' ? 'file' : 'text';
    if (r.disabled === true || r.status === 0) out.disabled = true;
    if (typeof r.description === 'string' && r.description !== '') out.description = r.description;
    return out;
  });
}

function toPmRequest(
  r: Pick<RequestRow, 'method' | 'url' | 'params' | 'headers' | 'body_type' | 'body' | 'auth_type' | 'auth'>,
): Obj {
  const out: Obj = { method: r.method, header: toPmRows(r.headers), url: { raw: r.url, query: toPmRows(r.params) } };
  if (r.body_type === 'json') out.body = { mode: 'raw', raw: r.body, options: { raw: { language: 'json' } } };
  else if (r.body_type === 'multipart_form') out.body = { mode: 'formdata', formdata: toPmRows(r.body, true) };
  else if (r.body_type === 'form_url_encoded') out.body = { mode: 'urlencoded', urlencoded: toPmRows(r.body, true) };
  const a = parseObj(r.auth);
  const pair = (k: string, v: unknown) => ({ key: k, value: text(v), type: 'string' });
  if (r.auth_type === 'bearer_token') out.auth = { type: 'bearer', bearer: [pair('token', a.token)] };
  else if (r.auth_type === 'basic_auth')
    out.auth = { type: 'basic', basic: [pair('username', a.username), pair('password', a.password)] };
  else if (r.auth_type === 'api_key')
    out.auth = { type: 'apikey', apikey: [pair('key', a.key), pair('value', a.value)] };
  return out;
}

export function projectToCollection(d: Data, p: Project): Obj {
  const folderItem = (f: Folder): Obj => ({
    name: f.name,
    item: [
      ...d.folders.filter((c) => c.parent_id === f.id).map(folderItem),
      ...sortedRequests(d, f.id).map((r) => ({
        name: r.name,
        request: toPmRequest(r),
        response: d.examples
          .filter((e) => e.request_id === r.id)
          .map((e) => {
            const info = parseObj(e.response_info);
            const headers = isObj(info.headers) ? info.headers : {};
            return {
              name: e.name,
              originalRequest: toPmRequest({ ...e, auth_type: r.auth_type, auth: r.auth }),
              status: text(info.message),
              code: Number(e.status || info.status) || 200,
              header: Object.entries(headers).map(([key, value]) => ({ key, value: text(value) })),
              body: e.response,
            };
          }),
      })),
    ],
  });
  return {
    info: { _postman_id: randomUUID(), name: p.name, schema: SCHEMA },
    item: d.folders.filter((f) => f.project_id === p.id && f.parent_id === null).map(folderItem),
    variable: d.environments.filter((v) => v.project_id === p.id).map((v) => ({ key: v.name, value: v.value })),
  };
}

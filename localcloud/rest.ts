// The REST interface under /api/users: routing, bearer tokens, membership rules and every
// mutation followed by its live-sync broadcast.
import { randomBytes, randomInt } from 'node:crypto';
import { workspaceChannel, type Realtime } from './realtime';
import { collectionToProject, projectToCollection } from './postman';
import {
  hashToken,
  type Data,
  type ExampleRow,
  type Folder,
  type Project,
  type RequestRow,
  type Store,
  type User,
  type Workspace,
} from './state';
import {
  deleteFolders,
  deleteProjectRows,
  environmentRecord,
  folderRecord,
  folderSubtree,
  projectRecord,
  requestRecord,
  sortedRequests,
  workspaceEntry,
  workspaceTree,
} from './tree';

export type Reply = { status: number; body: unknown; contentType?: string };

type Ctx = {
  method: string;
  path: string;
  p: number[];
  body: Record<string, unknown>;
  rawBody: unknown;
  user: User;
  token: string;
};

class Fail extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly errors?: Record<string, string[]>,
  ) {
    super(message);
  }
}

const now = () => new Date().toISOString();

function ok(data: unknown, message: string | null = null, status = 200): Reply {
  return { status, body: { status: true, success: true, message, data } };
}

export function failReply(status: number, message: string, errors?: Record<string, string[]>): Reply {
  const body: Record<string, unknown> = { status: false, success: false, message };
  if (errors) body.errors = errors;
  return { status, body };
}

function requiredName(body: Record<string, unknown>, field = 'name'): string {
  const v = body[field];
  const text = typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '';
  if (text === '')
    throw new Fail(422, `The ${field} field is required.`, { [field]: [`The ${field} field is required.`] });
  if (text.length > 255) {
    throw new Fail(422, `The ${field} may not be greater than 255 characters.`, {
      [field]: [`The ${field} may not be greater than 255 characters.`],
    });
  }
  return text;
}

function textField(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v === 'string') return v;
  return JSON.stringify(v);
}

function slugify(name: string, id: number): string {
  const base = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return `${base || 'workspace'}-${id}`;
}

function idOf(v: unknown): number | null | undefined {
  if (v === null || v === 'null') return null;
  if (v === undefined) return undefined;
  const n = Number(v);
  return Number.isInteger(n) && n > 0 ? n : undefined;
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

export type RestOptions = {
  /** Where the one-time code goes: the console, never anywhere else. */
  printCode: (mobile: string, code: string) => void;
  /** Give every new member a workspace with a small sample project. */
  seedNewUsers: boolean;
};

export class Rest {
  /** Tokens that answer 401 whatever the state says (a control fault). */
  readonly revokedTokens = new Set<string>();
  /** Where this server answers, for the sample variable of new members. */
  origin = 'http://127.0.0.1:8787';

  constructor(
    private readonly store: Store,
    private readonly realtime: Realtime,
    private readonly options: RestOptions,
  ) {}

  private get d(): Data {
    return this.store.data;
  }

  userForToken(token: string): User | null {
    if (!token || this.revokedTokens.has(token)) return null;
    const id = this.d.tokens[hashToken(token)];
    return this.d.users.find((u) => u.id === id) ?? null;
  }

  issueToken(user: User): string {
    const token = randomBytes(32).toString('hex');
    this.d.tokens[hashToken(token)] = user.id;
    return token;
  }

  isMember(user: User, w: Workspace): boolean {
    return (
      w.owner_id === user.id ||
      this.d.invitations.some((i) => i.workspace_id === w.id && i.mobile === user.mobile && i.status === 'accepted')
    );
  }

  // ---- access -----------------------------------------------------------------------------

  private workspace(user: User, wid: number): Workspace {
    const w = this.d.workspaces.find((x) => x.id === wid);
    if (!w) throw new Fail(404, 'Workspace not found.');
    if (!this.isMember(user, w)) throw new Fail(403, 'You are not a member of this workspace.');
    return w;
  }

  private ownWorkspace(user: User, wid: number): Workspace {
    const w = this.workspace(user, wid);
    if (w.owner_id !== user.id) throw new Fail(403, 'Only the owner of the workspace may do this.');
    return w;
  }

  private project(user: User, pid: number): { project: Project; ws: Workspace } {
    const project = this.d.projects.find((x) => x.id === pid);
    if (!project) throw new Fail(404, 'Project not found.');
    return { project, ws: this.workspace(user, project.workspace_id) };
  }

  private folder(user: User, fid: number): { folder: Folder; project: Project; ws: Workspace } {
    const folder = this.d.folders.find((x) => x.id === fid);
    if (!folder) throw new Fail(404, 'Folder not found.');
    return { folder, ...this.project(user, folder.project_id) };
  }

  private request(user: User, rid: number) {
    const request = this.d.requests.find((x) => x.id === rid);
    if (!request) throw new Fail(404, 'Request not found.');
    return { request, ...this.folder(user, request.folder_id) };
  }

  private example(user: User, rid: number, eid: number) {
    const at = this.request(user, rid);
    const example = this.d.examples.find((x) => x.id === eid && x.request_id === rid);
    if (!example) throw new Fail(404, 'Example not found.');
    return { example, ...at };
  }

  private emit(ws: Workspace | number, event: string, payload: unknown): void {
    this.realtime.broadcast(workspaceChannel(typeof ws === 'number' ? ws : ws.id), event, payload);
  }

  private commit(): void {
    this.store.save();
  }

  // ---- routing ----------------------------------------------------------------------------

  private readonly routes: [string, RegExp, (c: Ctx) => Reply][] = [
    [
      'GET',
      /^\/userInfo$/,
      (c) => ok({ id: c.user.id, name: c.user.name, mobile: c.user.mobile, email: c.user.email }),
    ],
    ['GET', /^\/workspaces$/, (c) => this.listWorkspaces(c)],
    ['POST', /^\/workspaces$/, (c) => this.createWorkspace(c)],
    ['GET', /^\/workspaces\/(\d+)$/, (c) => ok(workspaceTree(this.d, this.workspace(c.user, c.p[0])))],
    ['PATCH', /^\/workspaces\/(\d+)$/, (c) => this.updateWorkspace(c)],
    ['DELETE', /^\/workspaces\/(\d+)$/, (c) => this.deleteWorkspace(c)],
    ['POST', /^\/workspace\/(\d+)\/projects$/, (c) => this.createProject(c)],
    ['PATCH', /^\/workspace\/(\d+)\/projects\/(\d+)$/, (c) => this.updateProject(c)],
    ['DELETE', /^\/workspace\/(\d+)\/projects\/(\d+)$/, (c) => this.deleteProject(c)],
    ['GET', /^\/workspace\/(\d+)\/projects\/(\d+)\/export$/, (c) => this.exportProject(c)],
    ['POST', /^\/workspace\/(\d+)\/import$/, (c) => this.importCollection(c)],
    ['POST', /^\/project\/(\d+)\/folders$/, (c) => this.createFolder(c, this.project(c.user, c.p[0]).project, null)],
    ['PATCH', /^\/project\/(\d+)\/folders\/(\d+)$/, (c) => this.updateFolder(c, c.p[1])],
    ['DELETE', /^\/project\/(\d+)\/folders\/(\d+)$/, (c) => this.deleteFolder(c, c.p[1])],
    ['POST', /^\/project\/(\d+)\/folders\/(\d+)\/duplicate$/, (c) => this.duplicateFolder(c, c.p[1])],
    [
      'POST',
      /^\/folder\/(\d+)\/children$/,
      (c) => {
        const at = this.folder(c.user, c.p[0]);
        return this.createFolder(c, at.project, at.folder.id);
      },
    ],
    ['PATCH', /^\/folder\/(\d+)\/children\/(\d+)$/, (c) => this.updateFolder(c, c.p[1])],
    ['DELETE', /^\/folder\/(\d+)\/children\/(\d+)$/, (c) => this.deleteFolder(c, c.p[1])],
    ['POST', /^\/folder\/(\d+)\/children\/(\d+)\/duplicate$/, (c) => this.duplicateFolder(c, c.p[1])],
    ['POST', /^\/folder\/(\d+)\/requests$/, (c) => this.createRequest(c)],
    ['PATCH', /^\/folder\/(\d+)\/requests\/reorder$/, (c) => this.reorderRequests(c)],
    ['PATCH', /^\/folder\/(\d+)\/requests\/(\d+)$/, (c) => this.updateRequest(c)],
    ['DELETE', /^\/folder\/(\d+)\/requests\/(\d+)$/, (c) => this.deleteRequest(c)],
    ['POST', /^\/folder\/(\d+)\/requests\/(\d+)\/duplicate$/, (c) => this.duplicateRequest(c)],
    ['GET', /^\/request\/(\d+)\/examples\/(\d+)$/, (c) => ok(this.example(c.user, c.p[0], c.p[1]).example)],
    ['POST', /^\/request\/(\d+)\/examples$/, (c) => this.createExample(c)],
    ['PATCH', /^\/request\/(\d+)\/examples\/(\d+)$/, (c) => this.updateExample(c)],
    ['DELETE', /^\/request\/(\d+)\/examples\/(\d+)$/, (c) => this.deleteExample(c)],
    ['POST', /^\/request\/(\d+)\/examples\/(\d+)\/duplicate$/, (c) => this.duplicateExample(c)],
    ['POST', /^\/project\/(\d+)\/environments$/, (c) => this.createEnvironment(c)],
    ['PATCH', /^\/project\/(\d+)\/environments\/(\d+)$/, (c) => this.updateEnvironment(c)],
    ['DELETE', /^\/project\/(\d+)\/environments\/(\d+)$/, (c) => this.deleteEnvironment(c)],
    ['GET', /^\/workspace\/(\d+)\/invitations$/, (c) => this.workspaceInvitations(c)],
    ['POST', /^\/workspace\/(\d+)\/invitations$/, (c) => this.invite(c)],
    ['DELETE', /^\/workspace\/(\d+)\/invitations\/(\d+)$/, (c) => this.revokeInvitation(c)],
    ['GET', /^\/invitations$/, (c) => this.myInvitations(c)],
    ['PATCH', /^\/invitations\/(\d+)$/, (c) => this.respondToInvitation(c)],
    ['POST', /^\/referrals$/, (c) => this.applyReferral(c)],
    ['GET', /^\/appVersions$/, () => ok(this.d.app_versions)],
  ];

  /** Answers one call; `path` is relative to /api/users and begins with "/". */
  handle(method: string, path: string, rawBody: unknown, authorization: string | undefined): Reply {
    try {
      if (method === 'POST' && path === '/login') return this.login(rawBody);
      if (method === 'GET' && path === '/ping') return ok({ pong: true }, 'pong');
      const token = /^Bearer\s+(.+)$/i.exec(authorization ?? '')?.[1]?.trim() ?? '';
      const user = this.userForToken(token);
      let matchedPath = false;
      for (const [m, re, fn] of this.routes) {
        const hit = re.exec(path);
        if (!hit) continue;
        matchedPath = true;
        if (m !== method) continue;
        if (!user) return failReply(401, 'Unauthenticated.');
        const body =
          typeof rawBody === 'object' && rawBody !== null && !Array.isArray(rawBody)
            ? (rawBody as Record<string, unknown>)
            : {};
        return fn({ method, path, p: hit.slice(1).map(Number), body, rawBody, user, token });
      }
      if (!user) return failReply(401, 'Unauthenticated.');
      return failReply(matchedPath ? 405 : 404, matchedPath ? 'Method not allowed.' : 'Not found.');
    } catch (e) {
      if (e instanceof Fail) return failReply(e.status, e.message, e.errors);
      throw e;
    }
  }

  // ---- sign-in ----------------------------------------------------------------------------

  private login(raw: unknown): Reply {
    const body = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
    const mobile = typeof body.mobile === 'string' ? body.mobile.trim() : '';
    if (!/^\+?[0-9]{10,15}$/.test(mobile)) {
      return failReply(422, 'The mobile number is invalid.', { mobile: ['Enter a mobile number of 10 to 15 digits.'] });
    }
    const step = Number(body.step);
    if (step === 1) {
      const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
      this.store.codes.set(mobile, { code, expires_at: Date.now() + 10 * 60_000, attempts: 0 });
      this.store.lastCodes.set(mobile, code);
      this.options.printCode(mobile, code);
      return { status: 200, body: { success: true, status: true, message: 'Verification code sent.' } };
    }
    if (step === 2) {
      const code = typeof body.code === 'string' || typeof body.code === 'number' ? String(body.code).trim() : '';
      const pending = this.store.codes.get(mobile);
      const bad = () =>
        failReply(422, 'Invalid or expired code.', { code: ['The verification code is invalid or has expired.'] });
      if (!pending || pending.expires_at < Date.now()) {
        this.store.codes.delete(mobile);
        return bad();
      }
      if (pending.code !== code) {
        pending.attempts += 1;
        if (pending.attempts >= 5) this.store.codes.delete(mobile);
        return bad();
      }
      this.store.codes.delete(mobile);
      let user = this.d.users.find((u) => u.mobile === mobile);
      const isNew = !user;
      if (!user) user = this.createUser(mobile);
      const token = this.issueToken(user);
      this.commit();
      return {
        status: 200,
        body: { success: true, status: true, message: 'Signed in.', data: { token, is_new: isNew } },
      };
    }
    return failReply(422, 'The step field is invalid.', { step: ['The step must be 1 or 2.'] });
  }

  createUser(mobile: string): User {
    const user: User = { id: this.store.nextId('user'), mobile, name: null, email: null, created_at: now() };
    this.d.users.push(user);
    if (this.options.seedNewUsers) this.seedWorkspace(user);
    return user;
  }

  private seedWorkspace(user: User): void {
    const w = this.addWorkspace(user, 'My Workspace');
    const p: Project = {
      id: this.store.nextId('project'),
      workspace_id: w.id,
      name: 'Sample API',
      color: '#ff6c37',
      created_at: now(),
    };
    this.d.projects.push(p);
    const f: Folder = { id: this.store.nextId('folder'), project_id: p.id, parent_id: null, name: 'Getting started' };
    this.d.folders.push(f);
    this.d.requests.push({
      id: this.store.nextId('request'),
      folder_id: f.id,
      order: 1,
      name: 'Ping the local cloud',
      method: 'GET',
      url: '{{baseUrl}}/api/users/ping',
      params: '[]',
      headers: '[]',
      body_type: 'none',
      body: '',
      auth_type: '',
      auth: '',
      auth_send: '',
    });
    this.d.environments.push({
      id: this.store.nextId('environment'),
      project_id: p.id,
      name: 'baseUrl',
      value: this.origin,
    });
  }

  private addWorkspace(user: User, name: string): Workspace {
    const id = this.store.nextId('workspace');
    const w: Workspace = { id, slug: slugify(name, id), name, owner_id: user.id, created_at: now() };
    this.d.workspaces.push(w);
    return w;
  }

  // ---- workspaces -------------------------------------------------------------------------

  private listWorkspaces(c: Ctx): Reply {
    const own = this.d.workspaces.filter((w) => w.owner_id === c.user.id).map(workspaceEntry);
    const invited = this.d.workspaces
      .filter((w) => w.owner_id !== c.user.id && this.isMember(c.user, w))
      .map(workspaceEntry);
    return ok({ workspaces: own, invited_workspaces: invited });
  }

  private createWorkspace(c: Ctx): Reply {
    const w = this.addWorkspace(c.user, requiredName(c.body));
    this.commit();
    this.emit(w, 'workspace.created', { workspace: workspaceEntry(w) });
    return ok(workspaceEntry(w), 'Workspace created.', 201);
  }

  private updateWorkspace(c: Ctx): Reply {
    const w = this.ownWorkspace(c.user, c.p[0]);
    w.name = requiredName(c.body);
    this.commit();
    this.emit(w, 'workspace.updated', { workspace: { id: w.id, name: w.name, slug: w.slug } });
    return ok(workspaceEntry(w), 'Workspace updated.');
  }

  private deleteWorkspace(c: Ctx): Reply {
    const w = this.ownWorkspace(c.user, c.p[0]);
    this.emit(w, 'workspace.deleted', { workspace: { id: w.id } });
    for (const p of this.d.projects.filter((x) => x.workspace_id === w.id)) deleteProjectRows(this.d, p.id);
    this.d.invitations = this.d.invitations.filter((i) => i.workspace_id !== w.id);
    this.d.workspaces = this.d.workspaces.filter((x) => x.id !== w.id);
    this.commit();
    return ok(null, 'Workspace deleted.');
  }

  // ---- projects ---------------------------------------------------------------------------

  private createProject(c: Ctx): Reply {
    const w = this.workspace(c.user, c.p[0]);
    const color = typeof c.body.color === 'string' && c.body.color.trim() !== '' ? c.body.color.trim() : '#ff6c37';
    const p: Project = {
      id: this.store.nextId('project'),
      workspace_id: w.id,
      name: requiredName(c.body),
      color,
      created_at: now(),
    };
    this.d.projects.push(p);
    this.commit();
    const record = projectRecord(this.d, p);
    this.emit(w, 'project.created', { project: record });
    return ok(record, 'Project created.', 201);
  }

  private projectIn(c: Ctx): { w: Workspace; p: Project } {
    const w = this.workspace(c.user, c.p[0]);
    const p = this.d.projects.find((x) => x.id === c.p[1] && x.workspace_id === w.id);
    if (!p) throw new Fail(404, 'Project not found.');
    return { w, p };
  }

  private updateProject(c: Ctx): Reply {
    const { w, p } = this.projectIn(c);
    p.name = requiredName(c.body);
    if (typeof c.body.color === 'string' && c.body.color.trim() !== '') p.color = c.body.color.trim();
    this.commit();
    this.emit(w, 'project.updated', { project: { id: p.id, name: p.name, color: p.color } });
    return ok(projectRecord(this.d, p), 'Project updated.');
  }

  private deleteProject(c: Ctx): Reply {
    const { w, p } = this.projectIn(c);
    deleteProjectRows(this.d, p.id);
    this.commit();
    this.emit(w, 'project.deleted', { project: { id: p.id } });
    return ok(null, 'Project deleted.');
  }

  private exportProject(c: Ctx): Reply {
    const { p } = this.projectIn(c);
    return { status: 200, body: projectToCollection(this.d, p) };
  }

  private importCollection(c: Ctx): Reply {
    const w = this.workspace(c.user, c.p[0]);
    const doc = c.rawBody;
    if (
      typeof doc !== 'object' ||
      doc === null ||
      Array.isArray(doc) ||
      !Array.isArray((doc as { item?: unknown }).item)
    ) {
      return failReply(422, 'The file is not a Postman Collection v2.1 document.', {
        collection: ['The file is not a Postman Collection v2.1 document.'],
      });
    }
    const p = collectionToProject(this.store, w.id, doc as Record<string, unknown>);
    this.commit();
    this.emit(w, 'project.imported', { workspace_id: w.id });
    return ok(projectRecord(this.d, p), 'Collection imported.', 201);
  }

  // ---- folders ----------------------------------------------------------------------------

  private createFolder(c: Ctx, project: Project, parentId: number | null): Reply {
    const f: Folder = {
      id: this.store.nextId('folder'),
      project_id: project.id,
      parent_id: parentId,
      name: requiredName(c.body),
    };
    this.d.folders.push(f);
    this.commit();
    const record = folderRecord(this.d, f);
    this.emit(project.workspace_id, 'folder.created', { folder: record });
    return ok(record, 'Folder created.', 201);
  }

  private updateFolder(c: Ctx, fid: number): Reply {
    const { folder, project } = this.folder(c.user, fid);
    const hasName = 'name' in c.body;
    const hasParent = 'parent_id' in c.body;
    if (!hasName && !hasParent) throw new Fail(422, 'Nothing to update.', { name: ['The name field is required.'] });
    if (hasName) folder.name = requiredName(c.body);
    if (hasParent) {
      const parent = idOf(c.body.parent_id);
      if (parent === undefined)
        throw new Fail(422, 'The parent is invalid.', { parent_id: ['The parent is invalid.'] });
      const targetProjectId = idOf(c.body.project_id) ?? project.id;
      const target = this.project(c.user, targetProjectId);
      if (target.ws.id !== project.workspace_id)
        throw new Fail(422, 'The folder cannot leave its workspace.', { project_id: ['The project is invalid.'] });
      if (parent !== null) {
        const p = this.folder(c.user, parent).folder;
        if (folderSubtree(this.d, folder.id).includes(p.id)) {
          throw new Fail(422, 'A folder cannot move into itself.', {
            parent_id: ['A folder cannot move into itself.'],
          });
        }
        folder.parent_id = p.id;
        folder.project_id = p.project_id;
      } else {
        folder.parent_id = null;
        folder.project_id = targetProjectId;
      }
      for (const id of folderSubtree(this.d, folder.id)) {
        const f = this.d.folders.find((x) => x.id === id)!;
        f.project_id = folder.project_id;
      }
    }
    this.commit();
    this.emit(project.workspace_id, 'folder.updated', {
      folder: { id: folder.id, name: folder.name, project_id: folder.project_id, parent_id: folder.parent_id },
    });
    return ok(folderRecord(this.d, folder), 'Folder updated.');
  }

  private deleteFolder(c: Ctx, fid: number): Reply {
    const { folder, project } = this.folder(c.user, fid);
    deleteFolders(this.d, folderSubtree(this.d, folder.id));
    this.commit();
    this.emit(project.workspace_id, 'folder.deleted', { folder: { id: folder.id } });
    return ok(null, 'Folder deleted.');
  }

  private copyFolder(src: Folder, projectId: number, parentId: number | null, name: string): Folder {
    const f: Folder = { id: this.store.nextId('folder'), project_id: projectId, parent_id: parentId, name };
    this.d.folders.push(f);
    for (const r of sortedRequests(this.d, src.id)) this.copyRequest(r, f.id, r.name, r.order);
    for (const child of this.d.folders.filter((x) => x.parent_id === src.id && x.id !== f.id)) {
      this.copyFolder(child, projectId, f.id, child.name);
    }
    return f;
  }

  private duplicateFolder(c: Ctx, fid: number): Reply {
    const { folder, project } = this.folder(c.user, fid);
    const parent = 'parent_id' in c.body ? idOf(c.body.parent_id) : folder.parent_id;
    if (parent === undefined) throw new Fail(422, 'The parent is invalid.', { parent_id: ['The parent is invalid.'] });
    let projectId = project.id;
    if (parent !== null) {
      const target = this.folder(c.user, parent);
      if (target.ws.id !== project.workspace_id)
        throw new Fail(422, 'The parent is invalid.', { parent_id: ['The parent is invalid.'] });
      projectId = target.project.id;
    }
    const copy = this.copyFolder(folder, projectId, parent, `${folder.name} Copy`);
    this.commit();
    const record = folderRecord(this.d, copy);
    this.emit(project.workspace_id, 'folder.created', { folder: record });
    return ok(record, 'Folder duplicated.', 201);
  }

  // ---- requests ---------------------------------------------------------------------------

  private nextOrder(folderId: number): number {
    return this.d.requests.filter((r) => r.folder_id === folderId).reduce((m, r) => Math.max(m, r.order), 0) + 1;
  }

  private copyRequest(src: RequestRow, folderId: number, name: string, order?: number): RequestRow {
    const r: RequestRow = {
      ...src,
      id: this.store.nextId('request'),
      folder_id: folderId,
      name,
      order: order ?? this.nextOrder(folderId),
    };
    this.d.requests.push(r);
    for (const e of this.d.examples.filter((x) => x.request_id === src.id)) {
      this.d.examples.push({ ...e, id: this.store.nextId('example'), request_id: r.id });
    }
    return r;
  }

  private createRequest(c: Ctx): Reply {
    const { folder, project } = this.folder(c.user, c.p[0]);
    const r: RequestRow = {
      id: this.store.nextId('request'),
      folder_id: folder.id,
      order: this.nextOrder(folder.id),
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
    this.d.requests.push(r);
    this.commit();
    const record = requestRecord(this.d, r);
    this.emit(project.workspace_id, 'request.created', { request: record });
    return ok(record, 'Request created.', 201);
  }

  private updateRequest(c: Ctx): Reply {
    const at = this.request(c.user, c.p[1]);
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
      const dest = this.folder(c.user, target);
      if (dest.ws.id !== at.ws.id)
        throw new Fail(422, 'The folder is invalid.', { folder_id: ['The folder is invalid.'] });
      if (dest.folder.id !== r.folder_id) {
        r.folder_id = dest.folder.id;
        r.order = this.nextOrder(dest.folder.id);
      }
    }
    this.commit();
    const record = requestRecord(this.d, r);
    this.emit(at.ws, 'request.updated', { request: record });
    return ok(record, 'Request updated.');
  }

  private deleteRequest(c: Ctx): Reply {
    const at = this.request(c.user, c.p[1]);
    if (at.folder.id !== c.p[0]) throw new Fail(404, 'Request not found.');
    this.d.examples = this.d.examples.filter((e) => e.request_id !== at.request.id);
    this.d.requests = this.d.requests.filter((r) => r.id !== at.request.id);
    this.commit();
    this.emit(at.ws, 'request.deleted', { request: { id: at.request.id, folder_id: at.folder.id } });
    return ok(null, 'Request deleted.');
  }

  private reorderRequests(c: Ctx): Reply {
    const { folder, ws } = this.folder(c.user, c.p[0]);
    const order = c.body.order;
    if (!Array.isArray(order))
      throw new Fail(422, 'The order field is required.', { order: ['The order field is required.'] });
    const ids = order.map(Number);
    const inFolder = sortedRequests(this.d, folder.id);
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
    this.commit();
    const finalOrder = sortedRequests(this.d, folder.id).map((r) => r.id);
    this.emit(ws, 'requests.reordered', { reorder: { folder_id: folder.id, order: finalOrder } });
    return ok({ folder_id: folder.id, order: finalOrder }, 'Requests reordered.');
  }

  private duplicateRequest(c: Ctx): Reply {
    const at = this.request(c.user, c.p[1]);
    const target = idOf(c.body.folder_id) ?? at.folder.id;
    const dest = this.folder(c.user, target);
    if (dest.ws.id !== at.ws.id)
      throw new Fail(422, 'The folder is invalid.', { folder_id: ['The folder is invalid.'] });
    const name = 'name' in c.body ? requiredName(c.body) : `${at.request.name} Copy`;
    const copy = this.copyRequest(at.request, dest.folder.id, name);
    this.commit();
    const record = requestRecord(this.d, copy);
    this.emit(at.ws, 'request.created', { request: record });
    return ok(record, 'Request duplicated.', 201);
  }

  // ---- examples ---------------------------------------------------------------------------

  private fillExample(e: ExampleRow, body: Record<string, unknown>): void {
    for (const k of EXAMPLE_FIELDS) {
      if (!(k in body)) continue;
      if (k === 'name') e.name = requiredName(body);
      else if (k === 'method') e.method = (textField(body[k]) || 'GET').toUpperCase();
      else e[k] = textField(body[k]);
    }
    if ('status' in body && body.status !== null && body.status !== '') e.status = String(body.status);
    else if ('response_info' in body) e.status = statusFromInfo(e.response_info) || e.status;
  }

  private createExample(c: Ctx): Reply {
    const at = this.request(c.user, c.p[0]);
    const e: ExampleRow = {
      id: this.store.nextId('example'),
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
    this.fillExample(e, c.body);
    this.d.examples.push(e);
    this.commit();
    this.emit(at.ws, 'example.created', { example: e });
    return ok(e, 'Example created.', 201);
  }

  private updateExample(c: Ctx): Reply {
    const at = this.example(c.user, c.p[0], c.p[1]);
    const e = at.example;
    this.fillExample(e, c.body);
    if ('request_id' in c.body) {
      const target = idOf(c.body.request_id);
      if (!target) throw new Fail(422, 'The request is invalid.', { request_id: ['The request is invalid.'] });
      const dest = this.request(c.user, target);
      if (dest.ws.id !== at.ws.id)
        throw new Fail(422, 'The request is invalid.', { request_id: ['The request is invalid.'] });
      e.request_id = dest.request.id;
    }
    this.commit();
    this.emit(at.ws, 'example.updated', { example: e });
    return ok(e, 'Example updated.');
  }

  private deleteExample(c: Ctx): Reply {
    const at = this.example(c.user, c.p[0], c.p[1]);
    this.d.examples = this.d.examples.filter((x) => x.id !== at.example.id);
    this.commit();
    this.emit(at.ws, 'example.deleted', { example: { id: at.example.id, request_id: at.request.id } });
    return ok(null, 'Example deleted.');
  }

  private duplicateExample(c: Ctx): Reply {
    const at = this.example(c.user, c.p[0], c.p[1]);
    const target = idOf(c.body.request_id) ?? at.request.id;
    const dest = this.request(c.user, target);
    if (dest.ws.id !== at.ws.id)
      throw new Fail(422, 'The request is invalid.', { request_id: ['The request is invalid.'] });
    const name = 'name' in c.body ? requiredName(c.body) : `${at.example.name} Copy`;
    const copy: ExampleRow = { ...at.example, id: this.store.nextId('example'), request_id: dest.request.id, name };
    this.d.examples.push(copy);
    this.commit();
    this.emit(at.ws, 'example.created', { example: copy });
    return ok(copy, 'Example duplicated.', 201);
  }

  // ---- environments -----------------------------------------------------------------------

  private createEnvironment(c: Ctx): Reply {
    const { project, ws } = this.project(c.user, c.p[0]);
    const v = {
      id: this.store.nextId('environment'),
      project_id: project.id,
      name: requiredName(c.body),
      value: textField(c.body.value),
    };
    this.d.environments.push(v);
    this.commit();
    this.emit(ws, 'environment.created', { environment: environmentRecord(v) });
    return ok(environmentRecord(v), 'Variable created.', 201);
  }

  private environment(c: Ctx) {
    const at = this.project(c.user, c.p[0]);
    const v = this.d.environments.find((x) => x.id === c.p[1] && x.project_id === at.project.id);
    if (!v) throw new Fail(404, 'Variable not found.');
    return { v, ...at };
  }

  private updateEnvironment(c: Ctx): Reply {
    const { v, ws } = this.environment(c);
    if ('name' in c.body) v.name = requiredName(c.body);
    if ('value' in c.body) v.value = textField(c.body.value);
    this.commit();
    this.emit(ws, 'environment.updated', { environment: environmentRecord(v) });
    return ok(environmentRecord(v), 'Variable updated.');
  }

  private deleteEnvironment(c: Ctx): Reply {
    const { v, ws } = this.environment(c);
    this.d.environments = this.d.environments.filter((x) => x.id !== v.id);
    this.commit();
    this.emit(ws, 'environment.deleted', { environment: { id: v.id, project_id: v.project_id } });
    return ok(null, 'Variable deleted.');
  }

  // ---- invitations ------------------------------------------------------------------------

  private workspaceInvitations(c: Ctx): Reply {
    const w = this.ownWorkspace(c.user, c.p[0]);
    const list = this.d.invitations
      .filter((i) => i.workspace_id === w.id && i.status !== 'rejected')
      .map((i) => {
        const u = this.d.users.find((x) => x.mobile === i.mobile);
        return {
          id: i.id,
          status: i.status,
          user: { name: u?.name ?? null, mobile: i.mobile },
          created_at: i.created_at,
        };
      });
    return ok(list);
  }

  private invite(c: Ctx): Reply {
    const w = this.ownWorkspace(c.user, c.p[0]);
    const mobile = typeof c.body.mobile === 'string' ? c.body.mobile.trim() : '';
    if (!/^\+?[0-9]{10,15}$/.test(mobile)) {
      throw new Fail(422, 'The mobile number is invalid.', { mobile: ['Enter a mobile number of 10 to 15 digits.'] });
    }
    if (mobile === c.user.mobile)
      throw new Fail(422, 'You cannot invite yourself.', { mobile: ['You cannot invite yourself.'] });
    const existing = this.d.invitations.find(
      (i) => i.workspace_id === w.id && i.mobile === mobile && i.status !== 'rejected',
    );
    if (existing)
      throw new Fail(422, 'This number is already invited.', { mobile: ['This number is already invited.'] });
    const inv = {
      id: this.store.nextId('invitation'),
      workspace_id: w.id,
      mobile,
      status: 'pending' as const,
      created_at: now(),
    };
    this.d.invitations.push(inv);
    this.commit();
    return ok({ id: inv.id, status: inv.status }, 'Invitation sent.', 201);
  }

  private revokeInvitation(c: Ctx): Reply {
    const w = this.ownWorkspace(c.user, c.p[0]);
    const inv = this.d.invitations.find((i) => i.id === c.p[1] && i.workspace_id === w.id);
    if (!inv) throw new Fail(404, 'Invitation not found.');
    this.d.invitations = this.d.invitations.filter((i) => i.id !== inv.id);
    this.commit();
    return ok(null, inv.status === 'accepted' ? 'Member removed.' : 'Invitation cancelled.');
  }

  private myInvitations(c: Ctx): Reply {
    const list = this.d.invitations
      .filter((i) => i.mobile === c.user.mobile)
      .map((i) => ({
        id: i.id,
        workspace: this.d.workspaces.find((w) => w.id === i.workspace_id)?.name ?? '',
        status: i.status,
        created_at: i.created_at,
      }));
    return ok(list);
  }

  private respondToInvitation(c: Ctx): Reply {
    const inv = this.d.invitations.find((i) => i.id === c.p[0] && i.mobile === c.user.mobile);
    if (!inv) throw new Fail(404, 'Invitation not found.');
    const status = c.body.status;
    if (status !== 'accepted' && status !== 'rejected') {
      throw new Fail(422, 'The status is invalid.', { status: ['The status must be accepted or rejected.'] });
    }
    if (inv.status !== 'pending') throw new Fail(422, 'This invitation was already answered.');
    inv.status = status;
    this.commit();
    return ok(
      { id: inv.id, status: inv.status },
      status === 'accepted' ? 'Invitation accepted.' : 'Invitation rejected.',
    );
  }

  private applyReferral(c: Ctx): Reply {
    const code = typeof c.body.referral_code === 'string' ? c.body.referral_code.trim() : '';
    if (!/^[A-Za-z0-9-]{4,32}$/.test(code)) {
      throw new Fail(422, 'The referral code is invalid.', { referral_code: ['The referral code is invalid.'] });
    }
    this.d.referrals.push({
      user_id: c.user.id,
      mobile: String(c.body.mobile ?? c.user.mobile),
      referral_code: code,
      created_at: now(),
    });
    this.commit();
    return ok(null, 'Referral applied.');
  }
}

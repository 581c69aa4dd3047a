// The state every resource module works on, and the lookups that enforce membership: a record
// outside the caller's workspaces answers as if it did not exist (404) or as forbidden (403).
import { randomBytes } from 'node:crypto';
import { workspaceChannel, type Realtime } from '../realtime';
import { hashToken, type Data, type Folder, type Project, type Store, type User, type Workspace } from '../state';
import { Fail } from './kit';

export type RestOptions = {
  /** Where the one-time code goes: the console, never anywhere else. */
  printCode: (mobile: string, code: string) => void;
  /** Give every new member a workspace with a small sample project. */
  seedNewUsers: boolean;
};

export class Access {
  /** Tokens that answer 401 whatever the state says (a control fault). */
  readonly revokedTokens = new Set<string>();
  /** Where this server answers, for the sample variable of new members. */
  origin = 'http://127.0.0.1:8787';

  constructor(
    readonly store: Store,
    readonly realtime: Realtime,
    readonly options: RestOptions,
  ) {}

  get d(): Data {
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

  workspace(user: User, wid: number): Workspace {
    const w = this.d.workspaces.find((x) => x.id === wid);
    if (!w) throw new Fail(404, 'Workspace not found.');
    if (!this.isMember(user, w)) throw new Fail(403, 'You are not a member of this workspace.');
    return w;
  }

  ownWorkspace(user: User, wid: number): Workspace {
    const w = this.workspace(user, wid);
    if (w.owner_id !== user.id) throw new Fail(403, 'Only the owner of the workspace may do this.');
    return w;
  }

  project(user: User, pid: number): { project: Project; ws: Workspace } {
    const project = this.d.projects.find((x) => x.id === pid);
    if (!project) throw new Fail(404, 'Project not found.');
    return { project, ws: this.workspace(user, project.workspace_id) };
  }

  folder(user: User, fid: number): { folder: Folder; project: Project; ws: Workspace } {
    const folder = this.d.folders.find((x) => x.id === fid);
    if (!folder) throw new Fail(404, 'Folder not found.');
    return { folder, ...this.project(user, folder.project_id) };
  }

  request(user: User, rid: number) {
    const request = this.d.requests.find((x) => x.id === rid);
    if (!request) throw new Fail(404, 'Request not found.');
    return { request, ...this.folder(user, request.folder_id) };
  }

  example(user: User, rid: number, eid: number) {
    const at = this.request(user, rid);
    const example = this.d.examples.find((x) => x.id === eid && x.request_id === rid);
    if (!example) throw new Fail(404, 'Example not found.');
    return { example, ...at };
  }

  /** Live-sync broadcast to the workspace's channel. */
  emit(ws: Workspace | number, event: string, payload: unknown): void {
    this.realtime.broadcast(workspaceChannel(typeof ws === 'number' ? ws : ws.id), event, payload);
  }

  commit(): void {
    this.store.save();
  }
}

// The stand-in's data: flat tables with numeric ids, saved as one JSON file. Trees are built on
// demand by the REST layer.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export type User = { id: number; mobile: string; name: string | null; email: string | null; created_at: string };
export type Workspace = { id: number; slug: string; name: string; owner_id: number; created_at: string };
export type Invitation = {
  id: number;
  workspace_id: number;
  mobile: string;
  status: 'pending' | 'accepted' | 'rejected';
  created_at: string;
};
export type Project = { id: number; workspace_id: number; name: string; color: string; created_at: string };
export type Folder = { id: number; project_id: number; parent_id: number | null; name: string };
export type RequestRow = {
  id: number;
  folder_id: number;
  order: number;
  name: string;
  method: string;
  url: string;
  params: string;
  headers: string;
  body_type: string;
  body: string;
  auth_type: string;
  auth: string;
  auth_send: string;
};
export type ExampleRow = {
  id: number;
  request_id: number;
  name: string;
  method: string;
  url: string;
  status: string;
  params: string;
  headers: string;
  body_type: string;
  body: string;
  response: string;
  response_info: string;
};
export type EnvironmentRow = { id: number; project_id: number; name: string; value: string };
export type LoginCode = { code: string; expires_at: number; attempts: number };

export type Data = {
  users: User[];
  /** SHA-256 of each bearer token, so the file never holds a usable token. */
  tokens: Record<string, number>;
  workspaces: Workspace[];
  invitations: Invitation[];
  projects: Project[];
  folders: Folder[];
  requests: RequestRow[];
  examples: ExampleRow[];
  environments: EnvironmentRow[];
  referrals: { user_id: number; mobile: string; referral_code: string; created_at: string }[];
  app_versions: Record<string, unknown>[];
  next_id: Record<string, number>;
};

export function emptyData(appVersions: Record<string, unknown>[] = []): Data {
  return {
    users: [],
    tokens: {},
    workspaces: [],
    invitations: [],
    projects: [],
    folders: [],
    requests: [],
    examples: [],
    environments: [],
    referrals: [],
    app_versions: appVersions,
    next_id: {},
  };
}

export function hashToken(token: string): string {
  return createHash('sha256').update(token).digest('hex');
}

export class Store {
  data: Data;
  /** One-time codes live in memory only: a restart invalidates them. */
  codes = new Map<string, LoginCode>();
  lastCodes = new Map<string, string>();
  private readonly file: string | null;
  private readonly seed: () => Data;

  constructor(dataDir: string | null, seed: () => Data) {
    this.seed = seed;
    this.file = dataDir ? join(dataDir, 'state.json') : null;
    if (dataDir) mkdirSync(dataDir, { recursive: true });
    this.data = this.load();
  }

  private load(): Data {
    if (this.file) {
      try {
        const parsed = JSON.parse(readFileSync(this.file, 'utf8')) as Partial<Data>;
        return { ...this.seed(), ...parsed };
      } catch {
        // missing or unreadable: start from the seed
      }
    }
    return this.seed();
  }

  nextId(kind: string): number {
    const n = (this.data.next_id[kind] ?? 0) + 1;
    this.data.next_id[kind] = n;
    return n;
  }

  /** Writes a temporary file and renames it over the old one, so a crash never leaves half a file. */
  save(): void {
    if (!this.file) return;
    const tmp = `${this.file}.${process.pid}.tmp`;
    writeFileSync(tmp, JSON.stringify(this.data));
    renameSync(tmp, this.file);
  }

  reset(): void {
    this.data = this.seed();
    this.codes.clear();
    this.lastCodes.clear();
    this.save();
  }
}

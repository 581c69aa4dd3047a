// One process: REST under /api/users, channel authorisation, the Pusher socket under /app/<key>,
// a few loopback helpers (/ip, /mcp), and a separate control port for tests.
import { randomBytes } from 'node:crypto';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { Realtime, workspaceChannel } from './realtime';
import { failReply, Rest, type Reply } from './rest';
import { Releases } from './releases';
import { emptyData, Store } from './state';
import { seedLargeProject, type LargeSeed } from './largeSeed';

export type LocalCloudOptions = {
  host?: string;
  port?: number;
  controlPort?: number;
  dataDir?: string | null;
  appKey?: string;
  seedNewUsers?: boolean;
  appVersions?: Record<string, unknown>[];
  /** A port of their own for the release files (null: only under /releases/ of the main port). */
  releasePort?: number | null;
  releaseTls?: { key: string; cert: string } | null;
  log?: (line: string) => void;
};

type RestFault = {
  id: number;
  method?: string;
  path: RegExp;
  status?: number;
  body?: unknown;
  delayMs?: number;
  truncate?: boolean;
  times?: number;
};

const LOOPBACK = new Set(['127.0.0.1', '::1', 'localhost']);
const MAX_BODY = 16 * 1024 * 1024;
const API_PREFIX = '/api/users';

class BodyTooLarge extends Error {}

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on('data', (c: Buffer) => {
      size += c.length;
      if (size > MAX_BODY) {
        reject(new BodyTooLarge());
        req.destroy();
        return;
      }
      chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function parseBody(text: string, contentType: string | undefined): unknown {
  if (text === '') return {};
  if ((contentType ?? '').includes('application/x-www-form-urlencoded')) {
    return Object.fromEntries(new URLSearchParams(text));
  }
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

const CORS_HEADERS: Record<string, string> = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, PATCH, PUT, DELETE, HEAD, OPTIONS',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type, Accept, X-Requested-With',
  'Access-Control-Max-Age': '600',
};

function send(res: ServerResponse, reply: Reply, truncate = false): void {
  const isText = typeof reply.body === 'string';
  const text = isText ? (reply.body as string) : JSON.stringify(reply.body);
  const bytes = Buffer.from(text);
  res.writeHead(reply.status, {
    ...CORS_HEADERS,
    'Content-Type': reply.contentType ?? (isText ? 'text/plain; charset=utf-8' : 'application/json'),
    'Content-Length': String(bytes.length),
  });
  if (truncate) {
    // Half the promised bytes, then a dropped connection.
    res.write(bytes.subarray(0, Math.floor(bytes.length / 2)));
    res.socket?.destroy();
    return;
  }
  res.end(bytes);
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export class LocalCloud {
  readonly store: Store;
  readonly realtime: Realtime;
  readonly rest: Rest;
  readonly releases: Releases;
  readonly appKey: string;
  readonly faults: { rest: RestFault[]; authStatus: number | null } = { rest: [], authStatus: null };
  private nextFaultId = 1;
  /** The last calls under /api/users, for tests that check which client sent them. */
  readonly recent: { method: string; path: string; userAgent: string; kelu: string }[] = [];
  private readonly server: Server;
  private readonly control: Server;
  private readonly options: Required<
    Omit<LocalCloudOptions, 'dataDir' | 'appVersions' | 'releasePort' | 'releaseTls'>
  > & { dataDir: string | null };
  private readonly releaseListen: { port: number | null; tls: { key: string; cert: string } | null };

  constructor(options: LocalCloudOptions = {}) {
    const host = options.host ?? '127.0.0.1';
    if (!LOOPBACK.has(host)) throw new Error(`localcloud binds to loopback only, not ${host}`);
    this.options = {
      host,
      port: options.port ?? 8787,
      controlPort: options.controlPort ?? 8790,
      dataDir: options.dataDir ?? null,
      appKey: options.appKey ?? 'kelu-local-key',
      seedNewUsers: options.seedNewUsers ?? true,
      log: options.log ?? ((line) => console.log(line)),
    };
    this.appKey = this.options.appKey;
    this.releases = new Releases(this.options.dataDir ? `${this.options.dataDir}/releases` : null);
    this.releaseListen = { port: options.releasePort ?? null, tls: options.releaseTls ?? null };
    const versions = options.appVersions ?? [];
    this.store = new Store(this.options.dataDir, () => emptyData(structuredClone(versions)));
    // The channel secret never leaves this process: it signs and checks, so a fresh one per run.
    this.realtime = new Realtime(this.appKey, randomBytes(32).toString('hex'));
    this.rest = new Rest(this.store, this.realtime, {
      seedNewUsers: this.options.seedNewUsers,
      printCode: (mobile, code) => this.options.log(`[localcloud] sign-in code for ${mobile}: ${code}`),
    });
    this.server = createServer((req, res) => {
      this.onRequest(req, res).catch(() => {
        if (!res.headersSent) send(res, failReply(500, 'Server error.'));
        else res.destroy();
      });
    });
    this.server.on('upgrade', (req, socket, head) => {
      if (!this.realtime.handleUpgrade(req, socket, head)) socket.destroy();
    });
    this.control = createServer((req, res) => {
      this.onControl(req, res).catch((e) => send(res, { status: 500, body: { error: String(e) } }));
    });
  }

  async listen(): Promise<{ port: number; controlPort: number; releasePort: number | null }> {
    const listen = (s: Server, port: number) =>
      new Promise<number>((resolve, reject) => {
        s.once('error', reject);
        s.listen(port, this.options.host, () => resolve((s.address() as AddressInfo).port));
      });
    const port = await listen(this.server, this.options.port);
    this.rest.origin = `http://127.0.0.1:${port}`;
    const controlPort = await listen(this.control, this.options.controlPort);
    const { port: rp, tls } = this.releaseListen;
    const releasePort = rp === null ? null : await this.releases.listen({ host: this.options.host, port: rp, tls });
    return { port, controlPort, releasePort };
  }

  async close(): Promise<void> {
    this.realtime.close();
    this.server.closeAllConnections();
    this.control.closeAllConnections();
    await this.releases.close();
    await Promise.all([new Promise((r) => this.server.close(r)), new Promise((r) => this.control.close(r))]);
  }

  private async onRequest(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const path = url.pathname;
    const method = (req.method ?? 'GET').toUpperCase();
    if (method === 'OPTIONS') {
      res.writeHead(204, CORS_HEADERS);
      res.end();
      return;
    }
    if (this.releases.handle(req, res, path)) return;
    if (path === '/ip') {
      const addr = (req.socket.remoteAddress ?? '').replace(/^::ffff:/, '');
      send(res, { status: 200, body: addr });
      return;
    }
    let text: string;
    try {
      text = await readBody(req);
    } catch (e) {
      if (e instanceof BodyTooLarge) send(res, failReply(413, 'The body is too large.'));
      return;
    }
    const body = parseBody(text, req.headers['content-type']);
    if (path === '/mcp') {
      send(res, this.mcp(body));
      return;
    }
    if (path !== API_PREFIX && !path.startsWith(`${API_PREFIX}/`)) {
      send(res, failReply(404, 'Not found.'));
      return;
    }
    const sub = path.slice(API_PREFIX.length).replace(/\/+$/, '') || '/';
    this.recent.push({
      method,
      path: sub,
      userAgent: String(req.headers['user-agent'] ?? ''),
      kelu: String(req.headers.kelu ?? ''),
    });
    if (this.recent.length > 200) this.recent.shift();
    // Faults come first, so that the base's own answer (the connection check) can fail too.
    const fault = this.takeFault(method, sub);
    if (fault?.delayMs) await sleep(fault.delayMs);
    if (fault?.status) {
      send(res, {
        status: fault.status,
        body: fault.body ?? { status: false, message: `Injected failure (${fault.status}).` },
      });
      return;
    }
    if (sub === '/' && (method === 'HEAD' || method === 'GET')) {
      send(res, { status: 200, body: { status: true, message: 'localcloud', data: null } });
      return;
    }
    if (body === undefined) {
      send(res, failReply(400, 'The body is not valid JSON.'));
      return;
    }
    const authorization = req.headers.authorization;
    const reply =
      sub === '/broadcasting/auth' && method === 'POST'
        ? this.channelAuth(body, authorization)
        : this.rest.handle(method, sub, body, authorization);
    send(res, reply, fault?.truncate === true);
  }

  private clearFaults(): void {
    this.faults.rest = [];
    this.faults.authStatus = null;
    this.rest.revokedTokens.clear();
    this.realtime.faults.noPong = false;
    this.realtime.faults.refuse = false;
  }

  private takeFault(method: string, path: string): RestFault | undefined {
    const f = this.faults.rest.find((x) => (!x.method || x.method === method) && x.path.test(path));
    if (!f) return undefined;
    if (f.times !== undefined) {
      f.times -= 1;
      if (f.times <= 0) this.faults.rest = this.faults.rest.filter((x) => x !== f);
    }
    return f;
  }

  private channelAuth(body: unknown, authorization: string | undefined): Reply {
    if (this.faults.authStatus) return failReply(this.faults.authStatus, 'Injected failure.');
    const token = /^Bearer\s+(.+)$/i.exec(authorization ?? '')?.[1]?.trim() ?? '';
    const user = this.rest.userForToken(token);
    if (!user) return failReply(401, 'Unauthenticated.');
    const b = (typeof body === 'object' && body !== null ? body : {}) as Record<string, unknown>;
    const socketId = typeof b.socket_id === 'string' ? b.socket_id : '';
    const channel = typeof b.channel_name === 'string' ? b.channel_name : '';
    if (!/^\d+\.\d+$/.test(socketId)) return failReply(422, 'The socket id is invalid.');
    const m = /^private-workspace\.(\d+)$/.exec(channel);
    if (!m) return failReply(403, 'Unknown channel.');
    const w = this.store.data.workspaces.find((x) => x.id === Number(m[1]));
    if (!w || !this.rest.isMember(user, w)) return failReply(403, 'You are not a member of this workspace.');
    return { status: 200, body: { auth: this.realtime.sign(socketId, channel) } };
  }

  private mcp(body: unknown): Reply {
    const b = (typeof body === 'object' && body !== null ? body : {}) as Record<string, unknown>;
    const id = b.id ?? null;
    const result = (r: unknown): Reply => ({ status: 200, body: { jsonrpc: '2.0', id, result: r } });
    switch (b.method) {
      case 'initialize':
        return result({
          protocolVersion: '2024-11-05',
          capabilities: { tools: {} },
          serverInfo: { name: 'localcloud', version: '1.0.0' },
        });
      case 'tools/list':
        return result({
          tools: [
            {
              name: 'list_workspaces',
              description: 'Lists the workspaces of the member.',
              inputSchema: { type: 'object', properties: {} },
            },
            {
              name: 'get_workspace',
              description: 'Reads one workspace tree.',
              inputSchema: { type: 'object', properties: { id: { type: 'number' } } },
            },
          ],
        });
      default:
        return { status: 200, body: { jsonrpc: '2.0', id, error: { code: -32601, message: 'Method not found' } } };
    }
  }

  // ---- control ----------------------------------------------------------------------------

  private async onControl(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const method = (req.method ?? 'GET').toUpperCase();
    const text = await readBody(req);
    const b = (parseBody(text, 'application/json') ?? {}) as Record<string, unknown>;
    const reply = (body: unknown, status = 200) => send(res, { status, body });
    const key = `${method} ${url.pathname}`;
    if (url.pathname === '/releases' && (method === 'PUT' || method === 'DELETE')) {
      const r = this.releases.control(method, b);
      return reply(r.body, r.status);
    }
    const codeMatch = /^\/codes\/([^/]+)$/.exec(url.pathname);
    if (method === 'GET' && codeMatch) {
      const code = this.store.lastCodes.get(decodeURIComponent(codeMatch[1]));
      return code ? reply({ code }) : reply({ error: 'no code for that number' }, 404);
    }
    switch (key) {
      case 'GET /health':
        return reply({ ok: true });
      case 'GET /state':
        return reply(this.store.data);
      case 'POST /reset':
        this.store.reset();
        this.clearFaults();
        this.releases.clear();
        return reply({ ok: true });
      case 'POST /users': {
        const mobile = String(b.mobile ?? '').trim();
        if (mobile === '') return reply({ error: 'mobile is required' }, 400);
        let user = this.store.data.users.find((u) => u.mobile === mobile);
        if (!user) user = this.rest.createUser(mobile);
        if (typeof b.name === 'string') user.name = b.name;
        if (typeof b.email === 'string') user.email = b.email;
        const token = this.rest.issueToken(user);
        this.store.save();
        return reply({ user, token });
      }
      case 'POST /faults/rest': {
        const fault: RestFault = {
          id: this.nextFaultId++,
          method: typeof b.method === 'string' ? b.method.toUpperCase() : undefined,
          path: new RegExp(typeof b.path === 'string' ? b.path : '.*'),
          status: typeof b.status === 'number' ? b.status : undefined,
          body: b.body,
          delayMs: typeof b.delayMs === 'number' ? b.delayMs : undefined,
          truncate: b.truncate === true,
          times: typeof b.times === 'number' ? b.times : undefined,
        };
        this.faults.rest.push(fault);
        return reply({ id: fault.id });
      }
      case 'POST /faults/token':
        if (typeof b.token !== 'string') return reply({ error: 'token is required' }, 400);
        this.rest.revokedTokens.add(b.token);
        return reply({ ok: true });
      case 'POST /faults/socket':
        if (typeof b.noPong === 'boolean') this.realtime.faults.noPong = b.noPong;
        if (typeof b.refuse === 'boolean') this.realtime.faults.refuse = b.refuse;
        if ('authStatus' in b) this.faults.authStatus = typeof b.authStatus === 'number' ? b.authStatus : null;
        return reply({ ok: true });
      case 'DELETE /faults':
        this.clearFaults();
        return reply({ ok: true });
      case 'POST /socket/drop':
        return reply({ dropped: this.realtime.dropAll() });
      case 'GET /recent':
        return reply(this.recent);
      case 'GET /subscriptions':
        return reply(this.realtime.subscriptions());
      case 'POST /emit': {
        const channel = typeof b.channel === 'string' ? b.channel : workspaceChannel(Number(b.workspaceId));
        if (typeof b.event !== 'string') return reply({ error: 'event is required' }, 400);
        return reply({ delivered: this.realtime.broadcast(channel, b.event, b.payload ?? {}) });
      }
      case 'POST /seed/large':
        try {
          return reply(seedLargeProject(this.store, b as unknown as LargeSeed));
        } catch (e) {
          return reply({ error: String(e) }, 400);
        }
      case 'PUT /app-versions':
        if (!Array.isArray(b.versions)) return reply({ error: 'versions must be a list' }, 400);
        this.store.data.app_versions = b.versions as Record<string, unknown>[];
        this.store.save();
        return reply({ ok: true });
      default:
        return reply({ error: 'unknown control call' }, 404);
    }
  }
}

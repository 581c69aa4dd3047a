// Release files of the self-update: `latest.json` and the packages it names, under /releases/.
// Tests put them through the control port; a developer may drop them into <data>/releases/.
// Served on the main port and, when asked, on a port of their own (plain or TLS), so that the
// build's update address can point here.
import { readFileSync } from 'node:fs';
import { createServer as createHttpServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';

type ReleaseFile = { body: Buffer; contentType: string };

export type ReleaseListenOptions = { host: string; port: number; tls?: { key: string; cert: string } | null };

const NAME = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

export class Releases {
  private readonly files = new Map<string, ReleaseFile>();
  private server: Server | null = null;
  /** Every path asked for, for tests that check what was downloaded. */
  readonly served: string[] = [];

  constructor(private readonly dir: string | null) {}

  put(name: string, body: Buffer, contentType = 'application/octet-stream'): void {
    if (!NAME.test(name)) throw new Error(`not a release file name: ${name}`);
    this.files.set(name, { body, contentType });
  }

  clear(): void {
    this.files.clear();
    this.served.length = 0;
  }

  private file(name: string): ReleaseFile | null {
    if (!NAME.test(name)) return null;
    const held = this.files.get(name);
    if (held) return held;
    if (!this.dir) return null;
    try {
      const type = name.endsWith('.json') ? 'application/json' : 'application/octet-stream';
      return { body: readFileSync(join(this.dir, name)), contentType: type };
    } catch {
      return null;
    }
  }

  /** Answers GET /releases/<name>; false for every other path. */
  handle(req: IncomingMessage, res: ServerResponse, path: string): boolean {
    if (!path.startsWith('/releases/')) return false;
    this.served.push(path);
    const f = req.method === 'GET' ? this.file(path.slice('/releases/'.length)) : null;
    if (!f) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('Not found.');
      return true;
    }
    res.writeHead(200, { 'Content-Type': f.contentType, 'Content-Length': String(f.body.length) });
    // In pieces, so that a download reports its progress more than once.
    const piece = 64 * 1024;
    let at = 0;
    const next = () => {
      if (at >= f.body.length) return void res.end();
      const end = Math.min(at + piece, f.body.length);
      res.write(f.body.subarray(at, end));
      at = end;
      setTimeout(next, 5);
    };
    next();
    return true;
  }

  async listen(options: ReleaseListenOptions): Promise<number> {
    const onRequest = (req: IncomingMessage, res: ServerResponse) => {
      const path = new URL(req.url ?? '/', 'http://localhost').pathname;
      if (!this.handle(req, res, path)) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('Not found.');
      }
    };
    const tls = options.tls;
    const server = tls
      ? createHttpsServer({ key: readFileSync(tls.key), cert: readFileSync(tls.cert) }, onRequest)
      : createHttpServer(onRequest);
    this.server = server;
    return new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(options.port, options.host, () => resolve((server.address() as AddressInfo).port));
    });
  }

  async close(): Promise<void> {
    const s = this.server;
    if (!s) return;
    s.closeAllConnections();
    await new Promise((r) => s.close(r));
  }

  /** Control: PUT /releases {name, base64 | text, contentType?}, DELETE /releases. */
  control(method: string, b: Record<string, unknown>): { status: number; body: unknown } {
    if (method === 'DELETE') {
      this.clear();
      return { status: 200, body: { ok: true } };
    }
    const name = typeof b.name === 'string' ? b.name : '';
    const bytes =
      typeof b.base64 === 'string'
        ? Buffer.from(b.base64, 'base64')
        : typeof b.text === 'string'
          ? Buffer.from(b.text)
          : null;
    if (!NAME.test(name) || !bytes) return { status: 400, body: { error: 'name and base64 or text are required' } };
    this.put(name, bytes, typeof b.contentType === 'string' ? b.contentType : undefined);
    return { status: 200, body: { ok: true } };
  }
}

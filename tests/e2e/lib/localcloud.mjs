// Starts localcloud as its own process on the given ports with a temporary data folder, and
// offers the control calls the end-to-end tests use.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const startScript = join(here, '../../../localcloud/start.mjs');

/**
 * @param {{ port?: number, controlPort?: number, seed?: boolean, timeoutMs?: number,
 *   releasePort?: number, releaseTls?: { key: string, cert: string } }} [options]
 * Port 0 picks a free port; the real ones are read from the server's first line. Release files
 * get a port of their own only when `releasePort` is given.
 */
export async function startLocalCloud(options = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'kelu-localcloud-'));
  const args = [
    startScript,
    '--port',
    String(options.port ?? 0),
    '--control-port',
    String(options.controlPort ?? 0),
    '--data-dir',
    dataDir,
  ];
  if (options.seed === false) args.push('--no-seed');
  args.push('--release-port', options.releasePort === undefined ? 'none' : String(options.releasePort));
  if (options.releaseTls) {
    args.push('--release-tls-key', options.releaseTls.key, '--release-tls-cert', options.releaseTls.cert);
  }
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let buffered = '';
  const onData = (chunk) => {
    buffered += chunk.toString();
    let i;
    while ((i = buffered.indexOf('\n')) >= 0) {
      lines.push(buffered.slice(0, i));
      buffered = buffered.slice(i + 1);
    }
  };
  child.stdout.on('data', onData);
  child.stderr.on('data', onData);
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const ready = await new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`localcloud did not start:\n${lines.join('\n')}`)),
      options.timeoutMs ?? 15000,
    );
    const check = setInterval(() => {
      const line = lines.find((l) => l.includes('[localcloud] listening on'));
      const m = line && /http:\/\/127\.0\.0\.1:(\d+) .* control on 127\.0\.0\.1:(\d+)/.exec(line);
      if (m) {
        clearInterval(check);
        clearTimeout(timer);
        resolve({ port: Number(m[1]), controlPort: Number(m[2]) });
      }
    }, 20);
    child.once('exit', (code) => {
      clearInterval(check);
      clearTimeout(timer);
      reject(new Error(`localcloud exited with ${code}:\n${lines.join('\n')}`));
    });
  });

  const control = `http://127.0.0.1:${ready.controlPort}`;
  async function call(method, path, body) {
    const res = await fetch(`${control}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    const data = text ? JSON.parse(text) : null;
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${text}`);
    return data;
  }

  return {
    port: ready.port,
    controlPort: ready.controlPort,
    baseUrl: `http://127.0.0.1:${ready.port}/api/users`,
    dataDir,
    /** Serves a file under /releases/: `{ name, base64 | text, contentType? }`. */
    putRelease: (file) => call('PUT', '/releases', file),
    clearReleases: () => call('DELETE', '/releases'),
    /** Every console line so far (sign-in codes included). */
    lines,
    /** The last one-time code printed for the number, or null. */
    async lastCode(mobile) {
      const res = await fetch(`${control}/codes/${encodeURIComponent(mobile)}`);
      return res.ok ? (await res.json()).code : null;
    },
    /** Creates the member if needed; gives `{ user, token }`. */
    createMember: (mobile, profile = {}) => call('POST', '/users', { mobile, ...profile }),
    /** A REST fault: `{ method?, path (regex), status?, body?, delayMs?, truncate?, times? }`. */
    fault: (rule) => call('POST', '/faults/rest', rule),
    revokeToken: (token) => call('POST', '/faults/token', { token }),
    socketFaults: (faults) => call('POST', '/faults/socket', faults),
    dropSockets: () => call('POST', '/socket/drop'),
    clearFaults: () => call('DELETE', '/faults'),
    emit: (workspaceId, event, payload) => call('POST', '/emit', { workspaceId, event, payload }),
    subscriptions: () => call('GET', '/subscriptions'),
    /** The last calls under /api/users: `[{ method, path, userAgent, kelu }]`. */
    recent: () => call('GET', '/recent'),
    /** Adds a large project to a workspace: `{ workspaceId, folders?, requests?, bigFolder? }`. */
    seedLarge: (seed) => call('POST', '/seed/large', seed),
    state: () => call('GET', '/state'),
    reset: () => call('POST', '/reset'),
    async stop() {
      if (child.exitCode === null) child.kill('SIGTERM');
      await exited;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

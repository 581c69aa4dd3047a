// Proxy peers of the end-to-end tests. Loopback targets always go direct, so a proxy test needs a
// host name that is not local: TEST_HOST, which only the proxies resolve (to 127.0.0.1): microsocks
// in a private mount namespace with its own hosts file, the Basic-auth proxy below by itself.
import { spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { connect, createServer as createTcpServer } from 'node:net';
import { createServer, request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort } from './app.mjs';

export const TEST_HOST = 'origin.kelu-test';

let hostsFile;
function mappedHostsFile() {
  if (!hostsFile) {
    const dir = mkdtempSync(join(tmpdir(), 'kelu-hosts-'));
    hostsFile = join(dir, 'hosts');
    writeFileSync(hostsFile, `${readFileSync('/etc/hosts', 'utf8')}\n127.0.0.1 ${TEST_HOST}\n`);
    chmodSync(hostsFile, 0o644);
  }
  return hostsFile;
}

/** The command prefix that runs a program with TEST_HOST mapped (needs root, as the engine tests). */
export function inHostsNamespace(program, args = []) {
  return [
    'unshare',
    [
      '-m',
      '--propagation',
      'private',
      'sh',
      '-c',
      'mount --bind "$0" /etc/hosts && exec "$@"',
      mappedHostsFile(),
      program,
      ...args,
    ],
  ];
}

/**
 * A forwarding HTTP proxy that wants Basic credentials and answers 407 to anything else (Debian's
 * tinyproxy answers wrong credentials with 401). `seen` lists the forwarded target URLs.
 */
export async function startAuthProxy({ username, password }) {
  const expected = 'Basic ' + Buffer.from(`${username}:${password}`).toString('base64');
  const seen = [];
  const refused = [];
  const server = createServer((req, res) => {
    if (req.headers['proxy-authorization'] !== expected) {
      refused.push(req.url);
      res.writeHead(407, { 'Proxy-Authenticate': 'Basic realm="kelu-test"', 'Content-Length': '0' });
      res.end();
      return;
    }
    let target;
    try {
      target = new URL(req.url);
    } catch {
      res.writeHead(400).end();
      return;
    }
    seen.push(target.href);
    const headers = { ...req.headers };
    delete headers['proxy-authorization'];
    delete headers['proxy-connection'];
    const upstream = httpRequest(
      {
        host: target.hostname === TEST_HOST ? '127.0.0.1' : target.hostname,
        port: target.port || 80,
        method: req.method,
        path: target.pathname + target.search,
        headers,
      },
      (up) => {
        res.writeHead(up.statusCode ?? 502, up.headers);
        up.pipe(res);
      },
    );
    upstream.on('error', () => res.writeHead(502).end());
    req.pipe(upstream);
  });
  const port = await freePort();
  await new Promise((r) => server.listen(port, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${port}`,
    seen,
    refused,
    stop: () => new Promise((r) => (server.closeAllConnections(), server.close(r))),
  };
}

/** microsocks (SOCKS5, no credentials, resolving names itself) with TEST_HOST mapped. */
export async function startMicrosocks() {
  const port = await freePort();
  const [cmd, args] = inHostsNamespace('microsocks', ['-i', '127.0.0.1', '-p', String(port)]);
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const out = { text: '' };
  child.stdout.on('data', (d) => (out.text += d));
  child.stderr.on('data', (d) => (out.text += d));
  const exited = new Promise((r) => child.once('exit', r));
  // Ready once it accepts a connection.
  const end = Date.now() + 5000;
  for (;;) {
    const ok = await new Promise((r) => {
      const s = connect(port, '127.0.0.1', () => (s.destroy(), r(true)));
      s.on('error', () => r(false));
    });
    if (ok) break;
    if (Date.now() > end) throw new Error(`microsocks did not start: ${out.text}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return {
    url: `socks5h://127.0.0.1:${port}`,
    log: () => out.text,
    stop: async () => {
      child.kill('SIGTERM');
      await exited;
    },
  };
}

/**
 * A proxy without a network behind it: every request and tunnel is answered 502 at once. Pointed
 * at by a browser, it keeps a page's outside requests on this machine. `asked` lists the request lines.
 */
export async function startOfflineProxy() {
  const asked = [];
  const sockets = new Set();
  const server = createTcpServer((socket) => {
    sockets.add(socket);
    socket.once('data', (d) => {
      asked.push(d.toString('latin1').split('\r\n')[0]);
      socket.end('HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    });
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
  });
  const port = await freePort();
  await new Promise((r) => server.listen(port, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${port}`,
    asked,
    stop: () =>
      new Promise((r) => {
        for (const s of sockets) s.destroy();
        server.close(r);
      }),
  };
}

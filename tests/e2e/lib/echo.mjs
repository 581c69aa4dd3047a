// A loopback origin for the end-to-end tests: it answers each request with a report of the exact
// bytes it received (request line, headers and body as sent on the wire), and serves a few fixed
// answers: a slow one that never answers (and notes when the client closes the connection),
// large JSON bodies, and HTML pages for the preview. With `cors` it also lets pages of any origin
// (a file: page included) read its answers, preflight and all.
import { createServer } from 'node:net';

function jsonOfSize(bytes, pretty) {
  const item = { id: 0, name: 'item', tags: ['a', 'b'], value: 1.5, ok: true };
  const one = JSON.stringify(item);
  const count = Math.max(1, Math.floor(bytes / (one.length + 1)));
  const items = [];
  for (let i = 0; i < count; i++) items.push({ ...item, id: i });
  return pretty ? JSON.stringify(items, null, 2) : JSON.stringify(items);
}

function parseHead(buf) {
  const end = buf.indexOf('\r\n\r\n');
  if (end < 0) return null;
  const head = buf.subarray(0, end).toString('latin1');
  const [requestLine, ...lines] = head.split('\r\n');
  const headers = {};
  for (const l of lines) {
    const i = l.indexOf(':');
    headers[l.slice(0, i).trim().toLowerCase()] = l.slice(i + 1).trim();
  }
  const [method, target] = requestLine.split(' ');
  return { end: end + 4, method, target, headers };
}

/**
 * @returns {Promise<{ port: number, url: string, received: object[], closed: string[],
 *   bodies: Map<string, string>, stop(): Promise<void> }>}
 * `received` holds one record per request: `{ method, target, headers, raw }` (`raw`: the exact
 * bytes as latin1 text); `closed` the targets of slow requests whose connection the client closed.
 */
export async function startEchoOrigin({ cors = false } = {}) {
  const received = [];
  const closed = [];
  const bodies = new Map();
  const sockets = new Set();

  const corsHeaders = cors
    ? {
        'Access-Control-Allow-Origin': '*',
        'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE',
        'Access-Control-Allow-Headers': 'authorization, content-type, x-api-key',
      }
    : {};
  const answer = (socket, status, contentType, body, extra = {}) => {
    // Large bodies are kept encoded and written apart from the head: copying tens of megabytes
    // per answer would make the origin, not the client, the slow end.
    const payload = Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
    extra = { ...corsHeaders, ...extra };
    const head = [
      `HTTP/1.1 ${status} ${status === 200 ? 'OK' : status === 404 ? 'Not Found' : status === 204 ? 'No Content' : ''}`.trimEnd(),
      `Content-Type: ${contentType}`,
      `Content-Length: ${payload.length}`,
      ...Object.entries(extra).map(([k, v]) => `${k}: ${v}`),
      '',
      '',
    ].join('\r\n');
    socket.write(Buffer.from(head, 'latin1'));
    socket.write(payload);
  };

  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
    let buf = Buffer.alloc(0);
    socket.on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      for (;;) {
        const head = parseHead(buf);
        if (!head) return;
        const length = Number(head.headers['content-length'] ?? 0);
        if (buf.length < head.end + length) return;
        const raw = buf.subarray(0, head.end + length);
        buf = buf.subarray(head.end + length);
        const record = { method: head.method, target: head.target, headers: head.headers, raw: raw.toString('latin1') };
        const path = head.target.split('?')[0];
        if (cors && head.method === 'OPTIONS') {
          answer(socket, 204, 'text/plain', '');
          continue;
        }
        received.push(record);
        if (path.startsWith('/slow')) {
          socket.once('close', () => closed.push(head.target));
          return;
        }
        if (path.startsWith('/json/')) {
          const [, , size, shape] = path.split('/');
          const key = `${size}/${shape}`;
          if (!bodies.has(key)) bodies.set(key, Buffer.from(jsonOfSize(Number(size), shape === 'pretty'), 'utf8'));
          answer(socket, 200, 'application/json', bodies.get(key));
          continue;
        }
        if (path.startsWith('/status/')) {
          answer(socket, Number(path.split('/')[2]) || 500, 'application/json', '{"status":"as asked"}');
          continue;
        }
        if (path.startsWith('/delay/')) {
          setTimeout(() => answer(socket, 200, 'application/json', '{"late":true}'), Number(path.split('/')[2]) || 0);
          continue;
        }
        if (path.startsWith('/page/')) {
          answer(socket, 200, 'text/html; charset=utf-8', decodeURIComponent(path.slice('/page/'.length)));
          continue;
        }
        if (path === '/ordered') {
          // Names out of alphabetical order, one repeated: the client must keep the server's order.
          const head =
            'HTTP/1.1 200 OK\r\nX-Zeta: 1\r\nContent-Type: application/json\r\nX-Alpha: 2\r\n' +
            'X-Mid: 3\r\nX-Zeta: 4\r\nX-Beta: 5\r\nContent-Length: 2\r\n\r\n{}';
          socket.write(Buffer.from(head, 'latin1'));
          continue;
        }
        if (path === '/html') {
          answer(socket, 200, 'text/html; charset=utf-8', bodies.get('html') ?? '<h1>Hello</h1>');
          continue;
        }
        answer(socket, 200, 'application/json', JSON.stringify({ received: record.raw }), { 'X-Echo': 'yes' });
      }
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    received,
    closed,
    bodies,
    async stop() {
      for (const s of sockets) s.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

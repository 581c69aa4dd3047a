// @vitest-environment node
// The samples that can run here (curl, Node, Python, PHP, Ruby) are run against a loopback origin,
// and what reaches it is compared with what the native engine sends for the same request.
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createBlankRequest, type RequestModel } from '../../model';
import { scaled } from '../../testTiming';
import { generateSnippet } from './generateSnippet';
import { buildSnippetRequest, type SnippetRequest } from './snippetRequest';

const root = resolve(import.meta.dirname, '../../..');
const engine = process.env.KELU_HTTP_BINARY || join(root, 'build', 'kelu-http');

interface Seen {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: Buffer;
}

let server: Server;
let origin = '';
let dir = '';
const seen: Seen[] = [];

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'kelu-snippets-'));
  writeFileSync(join(dir, 'x.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 255]));
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => {
      seen.push({ method: req.method ?? '', url: req.url ?? '', headers: req.headers, body: Buffer.concat(chunks) });
      res.end('ok');
    });
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => {
  server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const childEnv = {
  ...process.env,
  NO_PROXY: '*',
  no_proxy: '*',
  HTTP_PROXY: '',
  http_proxy: '',
  ALL_PROXY: '',
  all_proxy: '',
};

function run(command: string, args: string[], input?: string): Promise<string> {
  return new Promise((res, rej) => {
    const child = execFile(command, args, { env: childEnv, timeout: scaled(20_000) }, (err, stdout, stderr) =>
      err ? rej(new Error(`${command} failed: ${err.message}\n${stderr}`)) : res(stdout),
    );
    if (input !== undefined) child.stdin?.end(input);
  });
}

async function capture(send: () => Promise<unknown>): Promise<Seen> {
  const before = seen.length;
  await send();
  expect(seen.length).toBe(before + 1);
  return seen[before];
}

function engineSend(r: SnippetRequest): Promise<string> {
  const args = {
    requestId: 'snippet-wire',
    method: r.method,
    url: r.url,
    headers: r.headers,
    body: r.body ?? '',
    multipartParts: r.multipart?.map((p) =>
      p.kind === 'file'
        ? { kind: 'file', fieldName: p.name, filePath: p.filePath, fileName: p.fileName }
        : { kind: 'text', fieldName: p.name, value: p.value },
    ),
    useSystemProxy: false,
    logRequest: false,
  };
  return run(engine, [JSON.stringify(args)]);
}

const runners: Record<string, { command: string; file: string; available: boolean }> = {
  curl: { command: 'bash', file: 'sample.sh', available: true },
  javascript: { command: process.execPath, file: 'sample.mjs', available: true },
  python: { command: 'python3', file: 'sample.py', available: true },
  php: { command: 'php', file: 'sample.php', available: true },
  ruby: { command: 'ruby', file: 'sample.rb', available: true },
};
for (const r of Object.values(runners)) {
  r.available =
    ['/usr/bin', '/usr/local/bin', '/bin'].some((d) => existsSync(join(d, r.command))) ||
    r.command === process.execPath;
}

function runSample(lang: string, r: SnippetRequest): Promise<string> {
  const { command, file } = runners[lang];
  const path = join(dir, file);
  writeFileSync(path, generateSnippet(lang, r));
  return run(command, [path]);
}

/** The parts of a multipart body: name, file name and content, in order. */
function multipartParts(contentType: string, body: Buffer) {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/.exec(contentType);
  if (!boundary) return null;
  const marker = '--' + (boundary[1] ?? boundary[2]);
  const text = body.toString('latin1');
  return text
    .split(marker)
    .slice(1, -1)
    .map((chunk) => {
      const [head, ...rest] = chunk.replace(/^\r\n/, '').split('\r\n\r\n');
      const content = rest.join('\r\n\r\n').replace(/\r\n$/, '');
      return {
        name: /name="([^"]*)"/.exec(head)?.[1],
        filename: /filename="([^"]*)"/.exec(head)?.[1],
        content,
      };
    });
}

/** What must agree between the engine and a sample. */
function wire(s: Seen, r: SnippetRequest) {
  const headers: Record<string, unknown> = {};
  for (const name of Object.keys(r.headers)) headers[name.toLowerCase()] = s.headers[name.toLowerCase()];
  const contentType = String(s.headers['content-type'] ?? '');
  return {
    method: s.method,
    url: s.url,
    headers,
    body: r.multipart ? multipartParts(contentType, s.body) : s.body.toString('utf8'),
    multipart: contentType.startsWith('multipart/form-data'),
  };
}

const row = (key: string, value: string) => ({ id: key, key, value, enabled: true });

const cases: [string, Partial<RequestModel>][] = [
  [
    'GET with query and bearer',
    { url: '/items?page=2', params: [row('page', '2'), row('q', 'a b&c')], authType: 'bearer', authToken: 'tok.en' },
  ],
  [
    'JSON POST with a dollar and a quote',
    {
      method: 'POST',
      url: '/items',
      headers: [row('X-Note', `it's "$HOME" #{x}`)],
      bodyType: 'json',
      body: '{ "price": "$5", "q": "say \\"hi\\"", // c\n }',
    },
  ],
  [
    'URL-encoded PUT',
    {
      method: 'PUT',
      url: '/form',
      bodyType: 'form_urlencoded',
      bodyFields: [{ ...row('a b', '1&2=$x'), fieldType: 'text' }],
    },
  ],
  [
    'multipart with a file',
    {
      method: 'POST',
      url: '/upload',
      bodyType: 'multipart',
      bodyFields: [
        { ...row('note', "@not-a-file it's"), fieldType: 'text' },
        { ...row('file', ''), fieldType: 'file', filePath: '' },
      ],
    },
  ],
  [
    'basic auth DELETE',
    { method: 'DELETE', url: '/items/1', authType: 'basic', authUsername: 'user', authPassword: 'pa:ss' },
  ],
];

describe.skipIf(!existsSync(engine))('samples on the wire', () => {
  it.each(cases)(
    '%s: every runnable sample sends what the engine sends',
    { timeout: scaled(60_000) },
    async (_name, patch) => {
      const bodyFields = (patch.bodyFields ?? []).map((f) =>
        f.fieldType === 'file' ? { ...f, filePath: join(dir, 'x.png') } : f,
      );
      const model: RequestModel = { ...createBlankRequest(), ...patch, url: origin + patch.url, bodyFields };
      const request = buildSnippetRequest(model, [])!;
      const expected = wire(await capture(() => engineSend(request)), request);
      expect(expected.method).toBe(model.method);
      for (const lang of Object.keys(runners)) {
        if (!runners[lang].available) continue;
        const got = wire(await capture(() => runSample(lang, request)), request);
        expect({ lang, ...got }).toEqual({ lang, ...expected });
      }
    },
  );
});

// Keystroke-to-paint of the request body editor in WebKitGTK (the engine of the app's web view):
// the bench page with a 1 KB and a 5 MB JSON body, typed into by real key events over WebDriver,
// in alternating blocks (five by default). Prints median and 95th percentile per size, their ratio
// (the 1 KB body is the baseline of the same run), and the longest stall of the page's thread while
// typing and in the pause after it.
//
//   xvfb-run -a node bench/editor/run.mjs     (BENCH_KEYS, BENCH_BLOCKS to change the amounts)

import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';

const here = import.meta.dirname;
const root = resolve(here, '../..');
const keysPerBlock = Number(process.env.BENCH_KEYS || 40);
const blocks = Number(process.env.BENCH_BLOCKS || 5);
const browser = process.env.BENCH_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const out = mkdtempSync(join(tmpdir(), 'kelu-editor-bench-'));
const build = spawnSync('npx', ['vite', 'build', '--config', join(here, 'vite.config.ts')], {
  cwd: root,
  env: { ...process.env, BENCH_OUT: out },
  stdio: ['ignore', 'ignore', 'inherit'],
});
if (build.status !== 0) process.exit(build.status ?? 1);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };
const server = createServer((req, res) => {
  const path = join(out, decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = existsSync(path) && !path.endsWith('/') ? path : join(out, 'index.html');
  res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const pageBase = `http://127.0.0.1:${server.address().port}/index.html`;

const driverPort = await new Promise((r) => {
  const s = createServer().listen(0, '127.0.0.1', () => {
    const { port } = s.address();
    s.close(() => r(port));
  });
});
const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, '--host=127.0.0.1'], { stdio: 'ignore' });
const base = `http://127.0.0.1:${driverPort}`;

async function call(method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body ? { 'content-type': 'application/json' } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
  return json.value;
}

let session;
try {
  for (let i = 0; ; i++) {
    try {
      if ((await call('GET', '/status')).ready) break;
    } catch {
      if (i > 100) throw new Error('WebKitWebDriver did not start');
    }
    await sleep(100);
  }
  session = (
    await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          timeouts: { script: 60000, implicit: 5000 },
          'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] },
        },
      },
    })
  ).sessionId;
  const s = (method, path, body) => call(method, `/session/${session}${path}`, body);
  const exec = (script, ...args) => s('POST', '/execute/sync', { script, args });
  await s('POST', '/window/rect', { width: 1280, height: 900 });

  async function block(size) {
    await s('POST', '/url', { url: `${pageBase}?size=${size}` });
    for (let i = 0; !(await exec('return !!(window.__bench && window.__bench.ready)')); i++) {
      if (i > 600) throw new Error('bench page did not get ready');
      await sleep(50);
    }
    await sleep(500);
    const content = await s('POST', '/element', { using: 'css selector', value: '.cm-content' });
    const id = Object.values(content)[0];
    await s('POST', `/element/${id}/click`, {});
    // Caret to the end of the first line, then type inside the top-level array.
    await s('POST', '/actions', {
      actions: [
        {
          type: 'key',
          id: 'kb',
          actions: [
            { type: 'keyDown', value: '\uE010' },
            { type: 'keyUp', value: '\uE010' },
          ],
        },
      ],
    });
    await exec(
      'window.__bench.keyLatencies = []; window.__bench.handOvers = []; window.__bench.inputDelays = []; window.__bench.dirtyChecks = []; window.__bench.longestStall = 0;',
    );
    const actions = [];
    for (let i = 0; i < keysPerBlock; i++) {
      const k = i % 10 === 9 ? ' ' : String.fromCharCode(97 + (i % 26));
      actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k }, { type: 'pause', duration: 60 });
    }
    await s('POST', '/actions', { actions: [{ type: 'key', id: 'kb', actions }] });
    await s('DELETE', '/actions');
    await sleep(4000); // the last hand-over of a large body, and its comparison, come after a pause
    return exec(
      'return { keys: window.__bench.keyLatencies.slice(), delays: window.__bench.inputDelays.slice(), handOvers: window.__bench.handOvers.slice(), dirty: window.__bench.dirtyChecks.slice(), stall: window.__bench.longestStall, dirtyAtEnd: window.__bench.dirtyAtEnd, bytes: window.__bench.bodyBytes }',
    );
  }

  const results = {
    bare: { keys: [], delays: [], handOvers: [], dirty: [], stalls: [], dirtyAtEnd: [], bytes: 0 },
    '1k': { keys: [], delays: [], handOvers: [], dirty: [], stalls: [], dirtyAtEnd: [], bytes: 0 },
    '5m': { keys: [], delays: [], handOvers: [], dirty: [], stalls: [], dirtyAtEnd: [], bytes: 0 },
  };
  for (let b = 0; b < blocks; b++) {
    for (const size of b % 2 === 0 ? ['bare', '1k', '5m'] : ['5m', '1k', 'bare']) {
      const r = await block(size);
      results[size].keys.push(...r.keys);
      results[size].delays.push(...r.delays);
      results[size].handOvers.push(...r.handOvers);
      results[size].dirty.push(...r.dirty);
      results[size].stalls.push(r.stall);
      results[size].dirtyAtEnd.push(r.dirtyAtEnd);
      results[size].bytes = r.bytes;
    }
  }
  const pct = (list, p) => {
    const sorted = [...list].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN;
  };
  const line = (name, r) =>
    `${name.padEnd(4)} body ${String(r.bytes).padStart(8)} chars  keys ${String(r.keys.length).padStart(4)}  ` +
    `key-to-paint median ${pct(r.keys, 50).toFixed(1)} ms  p95 ${pct(r.keys, 95).toFixed(1)} ms  max ${Math.max(...r.keys).toFixed(1)} ms  ` +
    `input delay median ${pct(r.delays, 50).toFixed(1)} ms  hand-overs ${r.handOvers.length} (median ${pct(r.handOvers, 50).toFixed(1)} ms, ` +
    `store update on the page's thread median ${pct(r.dirty, 50).toFixed(1)} ms, max ${Math.max(0, ...r.dirty).toFixed(1)} ms)  ` +
    `longest stall per block median ${pct(r.stalls, 50).toFixed(0)} ms, max ${Math.max(...r.stalls).toFixed(0)} ms` +
    (name === 'bare' ? '' : `  unsaved at the end ${r.dirtyAtEnd.every(Boolean) ? 'yes' : 'no'}`);
  console.log(line('bare', results.bare));
  console.log(line('1k', results['1k']));
  console.log(line('5m', results['5m']));
  console.log(
    `ratio 5m/1k  median ${(pct(results['5m'].keys, 50) / pct(results['1k'].keys, 50)).toFixed(2)}  ` +
      `p95 ${(pct(results['5m'].keys, 95) / pct(results['1k'].keys, 95)).toFixed(2)}  ` +
      `longest stall 5m/1k ${(pct(results['5m'].stalls, 50) / pct(results['1k'].stalls, 50)).toFixed(2)}`,
  );
} finally {
  if (session) await call('DELETE', `/session/${session}`).catch(() => {});
  driver.kill('SIGTERM');
  server.close();
}

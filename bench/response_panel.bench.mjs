// Benchmark of the response panel in the real app: JSON answers of 1 KB, 1 MB and 50 MB (one line
// and indented) from a loopback origin. For each it reports, in one run and as medians of
// alternating runs, the time from pressing Send to the first painted body against the page's own
// fetch() of the same answer with its start drawn into a plain element (the floor the web view
// sets for any answer it shows), and the longest main-thread stall seen while the answer arrives and shows (a
// long-task observer where the web view has one, else a 5 ms heartbeat that measures the same
// gaps), against the same heartbeat on the idle page.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { figure, load, median, ms, printTable, ratio } from './lib/figures.mjs';
import { launchApp } from '../tests/e2e/lib/app.mjs';
import { startEchoOrigin } from '../tests/e2e/lib/echo.mjs';
import { startLocalCloud } from '../tests/e2e/lib/localcloud.mjs';
import { clickButton, loadTree, mutate, openRequest, present, signIn } from '../tests/e2e/lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const RUNS = Number(process.env.BENCH_RUNS || 5);
// The bare bridge call with the whole answer in one reply (what the panel did before it read large
// bodies in pieces); off by default, it holds the page for seconds at 50 MB.
const BRIDGE = process.env.BENCH_BRIDGE === '1';
const ONLY = process.env.BENCH_CASES ? new Set(process.env.BENCH_CASES.split(',').map(Number)) : null;

const cases = [
  { label: '1 KB JSON', size: 1024, shape: 'line' },
  { label: '1 MB JSON', size: 1024 * 1024, shape: 'line' },
  { label: '50 MB JSON, one line', size: 50 * 1024 * 1024, shape: 'line' },
  { label: '50 MB JSON, indented', size: 50 * 1024 * 1024, shape: 'pretty' },
];

const fixed = (x) => (typeof x === 'number' && Number.isFinite(x) ? x.toFixed(0) : '-');

// In the page: the engine alone, with the same arguments the executor sends.
const ENGINE = `
const [url, done] = [arguments[0], arguments[arguments.length - 1]];
let last = performance.now();
let stall = 0;
const beat = setInterval(() => { const now = performance.now(); stall = Math.max(stall, now - last - 5); last = now; }, 5);
const t0 = performance.now();
window.__KELU__.invoke('send_http_request', { requestId: crypto.randomUUID(), method: 'GET', url, headers: {},
  body: null, multipartParts: null, useSystemProxy: false, customProxyUrl: null, customProxyUsername: null,
  customProxyPassword: null, logRequest: true })
  .then((r) => { const ms = performance.now() - t0; setTimeout(() => { clearInterval(beat); done({ ms, stall, bytes: r.sizeBytes }); }, 200); },
    (e) => { clearInterval(beat); done({ error: String(e) }); });`;

// In the page: the same answer fetched by the page itself, the start of its text drawn into a
// plain element (more than a window shows: a whole 50 MB text in one element keeps the web view
// laying it out for minutes), timed to the frame that paints it as the Send case is.
const FETCH = `
const SHOWN_CHARS = 64 * 1024;
const [url, done] = [arguments[0], arguments[arguments.length - 1]];
const t0 = performance.now();
fetch(url).then((r) => r.text()).then((text) => {
  const el = document.createElement('pre');
  el.setAttribute('data-bench', 'fetched');
  el.textContent = text.slice(0, SHOWN_CHARS);
  document.body.appendChild(el);
  const check = () => {
    if (!document.querySelector('pre[data-bench="fetched"]')) { requestAnimationFrame(check); return; }
    setTimeout(() => { const ms = performance.now() - t0; el.remove(); done({ ms, bytes: text.length }); }, 0);
  };
  requestAnimationFrame(check);
}, (e) => done({ error: String(e) }));`;

// In the page: press Send, wait for the body's first rows; they are painted with the frame whose
// callback first sees them, so a task queued there runs once they are on screen.
const UI = `
const done = arguments[arguments.length - 1];
const stalls = [];
let observer = null;
const longTasks = typeof PerformanceObserver !== 'undefined' && (PerformanceObserver.supportedEntryTypes || []).includes('longtask');
if (longTasks) {
  observer = new PerformanceObserver((list) => list.getEntries().forEach((e) => stalls.push(e.duration)));
  observer.observe({ type: 'longtask' });
}
let last = performance.now();
let worstGap = 0;
let worstAt = 0; // when the longest stall ended, from Send
const gaps = []; // the stalls over 30 ms: when each ended (from Send) and how long it was
const beat = setInterval(() => { const now = performance.now(); const gap = now - last - 5; if (gap > worstGap) { worstGap = gap; worstAt = now - t0; } if (gap > 30) gaps.push([Math.round(now - t0), Math.round(gap)]); stalls.push(gap); last = now; }, 5);
const viewer = () => document.querySelector('[data-testid="response-viewer"]');
const painted = () => { const v = viewer(); return v && (v.querySelector('.cm-line') || v.querySelector('.pm-large-text__row')) && v.querySelector('[data-testid="response-meta"]'); };
const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Send' && !b.disabled);
let shownAt = 0;
const watch = new MutationObserver(() => {
  if (!shownAt && viewer()?.querySelector('[data-testid="response-meta"]')) shownAt = performance.now();
});
watch.observe(document.body, { childList: true, subtree: true });
const t0 = performance.now();
button.click();
const check = () => {
  if (!painted()) { requestAnimationFrame(check); return; }
  setTimeout(() => {
    const ms = performance.now() - t0;
    // Keep watching until the whole body is in and a little after: the rest of the transfer and
    // the background work (indexing, storing) count too.
    const whenStored = (then) => (performance.getEntriesByName('kelu-send-stored').some((e) => e.startTime >= t0) ? then() : setTimeout(() => whenStored(then), 50));
    whenStored(() => setTimeout(() => {
      clearInterval(beat);
      watch.disconnect();
      observer && observer.disconnect();
      const mark = (name) => { const e = performance.getEntriesByName(name).pop(); return e ? e.startTime - t0 : NaN; };
      const marks = performance.getEntriesByType('mark').filter((e) => e.startTime >= t0).map((e) => [e.name.replace(/^kelu-/, ''), Math.round(e.startTime - t0)]);
      performance.clearMarks();
      done({ ms, gaps, marks, answered: mark('kelu-send-answered'), stored: mark('kelu-send-stored'), shown: shownAt - t0, worstAt, stall: Math.max(0, ...stalls), source: longTasks ? 'longtask' : 'heartbeat' });
    }, 1500));
  }, 0);
};
requestAnimationFrame(check);`;

// In the page: the same heartbeat with nothing to do, the baseline of the stall figures (on a
// busy machine the scheduler alone makes gaps).
const IDLE = `
const done = arguments[arguments.length - 1];
let last = performance.now();
let worst = 0;
const beat = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
setTimeout(() => { clearInterval(beat); done(worst); }, 3000);`;

/** One fetch of `url` by the page itself, drawn into a plain element. */
async function fetchInPage(app, url) {
  const r = await app.execAsyncLong(300000, FETCH, url);
  if (r.error) throw new Error(`the page's fetch: ${r.error}`);
  return r;
}

async function sendInPage(app) {
  await app.waitFor(
    () =>
      app.exec(
        "return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Send' && !b.disabled)",
      ),
    { message: 'Send' },
  );
  return app.execAsyncLong(300000, UI);
}

async function main() {
  const cloud = await startLocalCloud({ port: Number(apiBase.port) });
  // The page reads the origin's answers itself too, from its own origin.
  const echo = await startEchoOrigin({ cors: true });
  const mobile = '09127770099';
  await cloud.createMember(mobile, { name: 'Bench' });
  const app = await launchApp();
  try {
    await signIn(app, cloud, mobile);
    const list = await app.waitFor(() => app.exec("return window.__keluCloud.data(['workspaces']) ?? null"), {
      message: 'the workspace list',
    });
    const wid = list.workspaces[0].id;
    const tree = await loadTree(app, wid);
    const folderId = tree.projects[0].folders[0].id;
    for (const c of cases) {
      const created = await mutate(app, 'createRequest', [wid], {
        folderId,
        payload: {
          name: c.label,
          method: 'GET',
          url: `${echo.url}/json/${c.size}/${c.shape}`,
          params: '[]',
          headers: '[]',
          body_type: 'none',
          body: '',
          auth_type: '',
          auth: '{}',
          auth_send: '',
        },
      });
      c.id = created.id ?? created.data?.id;
    }
    await loadTree(app, wid);
    const loadBefore = load();
    const cols = ['fetch ms', 'send→state ms', 'send→paint ms', 'paint/fetch', 'stall ms', 'stall/idle'];
    console.log(`${'case'.padEnd(24)} ${cols.map((c) => c.padStart(14)).join(' ')}`);
    const idleRuns = [];
    for (let run = 0; run < RUNS; run++) idleRuns.push(await app.execAsyncLong(60000, IDLE));
    const idle = median(idleRuns);
    console.log(
      `${'idle page (baseline)'.padEnd(24)} ${['', '', '', '', idle.toFixed(0), ''].map((c) => c.padStart(14)).join(' ')}`,
    );
    const rows = [];
    for (const [index, c] of cases.entries()) {
      if (ONLY && !ONLY.has(index)) continue;
      const url = `${echo.url}/json/${c.size}/${c.shape}`;
      await app.waitFor(() => present(app, `.pm-tree-row--request[data-request-id="${c.id}"]`), { message: c.label });
      await openRequest(app, c.id);
      await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
      const fetched = [];
      const bridge = [];
      const bridgeStalls = [];
      const ui = [];
      const stalls = [];
      const shown = [];
      let source = '';
      // The origin makes each body once: a first send warms it (and the page's lazy chunks).
      await fetchInPage(app, url);
      await sendInPage(app);
      for (let run = 0; run < RUNS; run++) {
        // Alternating: the page's fetch, then Send, so load on the machine hits both alike.
        fetched.push((await fetchInPage(app, url)).ms);
        if (BRIDGE) {
          const b = await app.execAsyncLong(300000, ENGINE, url);
          if (b.error) throw new Error(b.error);
          bridge.push(b.ms);
          bridgeStalls.push(b.stall);
        }
        const u = await sendInPage(app);
        ui.push(u.ms);
        stalls.push(u.stall);
        shown.push(u.shown);
        if (process.env.BENCH_MARKS)
          console.log(
            `  ${c.label}: answered ${fixed(u.answered)} stored ${fixed(u.stored)} state ${fixed(u.shown)} paint ${fixed(u.ms)} stall ${fixed(u.stall)} at ${fixed(u.worstAt)}\n    marks ${u.marks.map(([n, t]) => `${n}@${t}`).join(' ')}\n    stalls ${u.gaps.map(([t, g]) => `${g}ms@${t}`).join(' ')}`,
          );
        source = u.source;
      }
      const fm = median(fetched);
      const um = median(ui);
      const sm = median(stalls);
      const row = [
        fm.toFixed(1),
        median(shown).toFixed(1),
        um.toFixed(1),
        (um / fm).toFixed(2),
        sm.toFixed(0),
        (sm / idle).toFixed(2),
      ];
      console.log(`${c.label.padEnd(24)} ${row.map((v) => v.padStart(14)).join(' ')}`);
      console.log(
        `${''.padEnd(24)} (${source}` +
          (BRIDGE
            ? `; bare bridge call ${median(bridge).toFixed(1)} ms, stall ${median(bridgeStalls).toFixed(0)} ms`
            : '') +
          ')',
      );
      // The 1 KB answer has the goal: Send adds little to what the web view needs to show it at all.
      const goal = c.size === 1024 ? 1.5 : null;
      rows.push(
        figure({
          figure: `Send → painted ${c.label} answer`,
          value: ms(um),
          baseline: `${ms(fm)} page fetch()`,
          ratio: ratio(um, fm),
          goal: goal === null ? '-' : `<= ${goal}x`,
          met: goal === null ? null : um / fm <= goal,
        }),
      );
    }
    printTable(
      `response panel, medians of ${RUNS} alternating runs (load average ${loadBefore} before, ${load()} after)`,
      rows,
    );
    void clickButton;
  } finally {
    await app.quit();
    await echo.stop();
    await cloud.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

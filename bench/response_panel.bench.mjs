// Benchmark of the response panel in the real app: JSON answers of 1 KB, 1 MB and 50 MB (one line
// and indented) from a loopback origin. For each it reports, in one run and as ratios, the time
// from pressing Send to the first painted body against the engine's own send of the same body
// (the native command called bare from the page), and the longest main-thread stall seen while
// the answer arrives and shows (a long-task observer where the web view has one, else a 5 ms
// heartbeat that measures the same gaps).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../tests/e2e/lib/app.mjs';
import { startEchoOrigin } from '../tests/e2e/lib/echo.mjs';
import { startLocalCloud } from '../tests/e2e/lib/localcloud.mjs';
import { clickButton, loadTree, mutate, openRequest, present, signIn } from '../tests/e2e/lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const RUNS = Number(process.env.BENCH_RUNS || 3);
const ONLY = process.env.BENCH_CASES ? new Set(process.env.BENCH_CASES.split(',').map(Number)) : null;

const cases = [
  { label: '1 KB JSON', size: 1024, shape: 'line' },
  { label: '1 MB JSON', size: 1024 * 1024, shape: 'line' },
  { label: '50 MB JSON, one line', size: 50 * 1024 * 1024, shape: 'line' },
  { label: '50 MB JSON, indented', size: 50 * 1024 * 1024, shape: 'pretty' },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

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

// In the page: press Send, wait for the body's first rows, two frames later it is painted.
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
const beat = setInterval(() => { const now = performance.now(); stalls.push(now - last - 5); last = now; }, 5);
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
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const ms = performance.now() - t0;
    // Keep watching a little after the paint: background work (indexing, storing) counts too.
    setTimeout(() => {
      clearInterval(beat);
      watch.disconnect();
      observer && observer.disconnect();
      const mark = (name) => { const e = performance.getEntriesByName(name).pop(); return e ? e.startTime - t0 : NaN; };
      done({ ms, answered: mark('kelu-send-answered'), stored: mark('kelu-send-stored'), shown: shownAt - t0, stall: Math.max(0, ...stalls), source: longTasks ? 'longtask' : 'heartbeat' });
    }, 1500);
  }));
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

async function main() {
  const cloud = await startLocalCloud({ port: Number(apiBase.port) });
  const echo = await startEchoOrigin();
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
    console.log(
      `${'case'.padEnd(24)} ${'engine ms'.padStart(10)} ${'send→state ms'.padStart(14)} ${'send→paint ms'.padStart(14)} ${'paint/engine'.padStart(12)} ${'longest stall ms'.padStart(17)}`,
    );
    const idle = await app.execAsyncLong(60000, IDLE);
    console.log(
      `${'idle page (baseline)'.padEnd(24)} ${''.padStart(10)} ${''.padStart(14)} ${''.padStart(14)} ${''.padStart(12)} ${idle.toFixed(0).padStart(10)}`,
    );
    for (const [index, c] of cases.entries()) {
      if (ONLY && !ONLY.has(index)) continue;
      const url = `${echo.url}/json/${c.size}/${c.shape}`;
      await app.waitFor(() => present(app, `.pm-workbench__item[data-request-id="${c.id}"]`), { message: c.label });
      await openRequest(app, c.id);
      await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
      const engine = [];
      const engineStalls = [];
      const ui = [];
      const stalls = [];
      const shown = [];
      let source = '';
      for (let run = 0; run < RUNS; run++) {
        const e = await app.execAsyncLong(300000, ENGINE, url);
        if (e.error) throw new Error(e.error);
        engine.push(e.ms);
        engineStalls.push(e.stall);
        await app.waitFor(
          () =>
            app.exec(
              "return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Send' && !b.disabled)",
            ),
          { message: 'Send' },
        );
        const u = await app.execAsyncLong(300000, UI);
        ui.push(u.ms);
        stalls.push(u.stall);
        shown.push(u.shown);
        if (process.env.BENCH_MARKS)
          console.log(
            `  ${c.label}: answered ${u.answered.toFixed(0)} stored ${u.stored.toFixed(0)} state ${u.shown.toFixed(0)} paint ${u.ms.toFixed(0)}`,
          );
        source = u.source;
      }
      const em = median(engine);
      const um = median(ui);
      console.log(
        `${c.label.padEnd(24)} ${em.toFixed(1).padStart(10)} ${median(shown).toFixed(1).padStart(14)} ${um.toFixed(1).padStart(14)} ${(um / em).toFixed(2).padStart(12)} ${median(stalls).toFixed(0).padStart(10)} (${source}; engine alone ${median(engineStalls).toFixed(0)})`,
      );
    }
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

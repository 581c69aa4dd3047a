// Typing into the request body editor of the real app: two saved requests, one with a 1 KB and one
// with a 5 MB JSON body, each open in its own tab on the Body section, typed into by real key
// events over WebDriver in alternating blocks (five per size by default). Prints, per size, the
// median and 95th percentile from key press to the frame that shows it, the longest stall of the
// page's thread while typing and in the pause after it (a 5 ms heartbeat), and the 5 MB figures
// against the 1 KB ones of the same run. The floor of the key figures is the idle frame: from a
// moment with nothing to do to the end of the next frame drawn, measured in every block.
//
//   scripts/bench-app bench/editor/run.mjs     (BENCH_KEYS, BENCH_RUNS to change the amounts)

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/e2e/lib/app.mjs';
import { startLocalCloud } from '../../tests/e2e/lib/localcloud.mjs';
import { loadTree, mutate, openRequest, present, selectTab, signIn } from '../../tests/e2e/lib/workbench.mjs';
import { figure, load, median, ms, printTable, ratio } from '../lib/figures.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const KEYS = Number(process.env.BENCH_KEYS || 40);
const RUNS = Number(process.env.BENCH_RUNS || 5);
// How long the page is watched after the last key: the hand-over, checks and dirty test of a
// large body all come after a pause in typing.
const AFTER_MS = Number(process.env.BENCH_AFTER_MS || 5000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function jsonBody(targetBytes) {
  const items = [];
  let size = 2;
  for (let i = 0; size < targetBytes; i++) {
    const item = { id: i, name: `item ${i}`, tags: ['alpha', 'beta'], active: i % 2 === 0, score: i * 1.5 };
    items.push(item);
    size += JSON.stringify(item, null, 2).length + 8;
  }
  return JSON.stringify(items, null, 2);
}

const sizes = [
  { key: '1k', title: 'Body 1 KB', body: jsonBody(1024) },
  { key: '5m', title: 'Body 5 MB', body: jsonBody(5 * 1024 * 1024) },
];

// In the page: a key listener that times each key press to the first task after the next frame
// (the frame that shows it), and a heartbeat that keeps every gap with the time it ended.
const PROBE = `
if (window.__editorBench) { clearInterval(window.__editorBench.beat); window.removeEventListener('keydown', window.__editorBench.onKey, true); }
const b = { keys: [], firstKey: 0, lastKey: 0, gaps: [] };
b.onKey = (e) => {
  const start = e.timeStamp;
  if (!b.firstKey) b.firstKey = start;
  b.lastKey = start;
  requestAnimationFrame(() => setTimeout(() => b.keys.push(performance.now() - start), 0));
};
window.addEventListener('keydown', b.onKey, true);
let last = performance.now();
b.beat = setInterval(() => { const now = performance.now(); if (now - last > 15) b.gaps.push([now, now - last - 5]); last = now; }, 5);
performance.clearMeasures();
window.__editorBench = b;`;

// In the page: the figures of the block, and the probe taken down.
const COLLECT = `
const b = window.__editorBench;
clearInterval(b.beat);
window.removeEventListener('keydown', b.onKey, true);
const typingEnd = b.lastKey + 200;
let typing = 0, after = 0;
for (const [at, gap] of b.gaps) {
  if (at - gap < b.firstKey) continue;
  if (at <= typingEnd) typing = Math.max(typing, gap); else after = Math.max(after, gap);
}
const pill = [...document.querySelectorAll('.pm-request-view__bar *')].some((e) => e.children.length === 0 && e.textContent.trim() === 'unsaved');
const measures = {};
for (const m of performance.getEntriesByType('measure')) {
  const e = (measures[m.name] ??= { n: 0, total: 0, max: 0 });
  e.n++; e.total += m.duration; e.max = Math.max(e.max, m.duration);
}
const worst = b.gaps.filter(([at, gap]) => at - gap >= b.firstKey).sort((x, y) => y[1] - x[1]).slice(0, 5).map(([at, gap]) => [Math.round(at - gap - b.firstKey), Math.round(gap)]);
return { keys: b.keys, typing, after, unsaved: pill, measures, worst, typedFor: b.lastKey - b.firstKey };`;

// In the page: from a moment with nothing to do to the end of the next frame drawn (a task queued
// from the frame's callback runs once that frame is drawn), as the key figures end.
const IDLE = `
const done = arguments[arguments.length - 1];
const t0 = performance.now();
requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));`;
const IDLE_SAMPLES = 8;

const pct = (list, p) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN;
};

async function openBody(app) {
  await app.waitFor(
    () =>
      app.exec(
        `const t = [...document.querySelectorAll('.pm-sections__tab')].find((x) => x.textContent.startsWith('Body'));
         if (!t) return false;
         if (t.getAttribute('data-state') !== 'active') { t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); t.click(); }
         return !!document.querySelector('.pm-body .cm-line');`,
      ),
    { timeout: 60000, message: 'the body editor' },
  );
}

async function block(app, size) {
  await selectTab(app, size.title);
  await openBody(app);
  await sleep(3000); // the editor's first checks of a freshly shown document
  await app.click('.pm-body .cm-line');
  await app.keys([
    { type: 'keyDown', value: '\uE010' },
    { type: 'keyUp', value: '\uE010' },
  ]);
  await sleep(1000);
  await app.exec(PROBE);
  const actions = [];
  for (let i = 0; i < KEYS; i++) {
    const k = i % 10 === 9 ? ' ' : String.fromCharCode(97 + (i % 26));
    actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k }, { type: 'pause', duration: 60 });
  }
  const t0 = Date.now();
  // Straight to the driver: a slow page makes the key actions outlast the helper's time limit.
  await app.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'kb', actions }] }, 600000);
  await app.cmd('DELETE', '/actions');
  if (process.env.BENCH_VERBOSE) console.error(`  typed in ${Date.now() - t0} ms`);
  await sleep(AFTER_MS);
  const result = await app.exec(COLLECT);
  result.idle = [];
  for (let i = 0; i < IDLE_SAMPLES; i++) {
    result.idle.push(await app.execAsyncLong(60000, IDLE));
    await sleep(37); // a different phase of the frame each time
  }
  return result;
}

async function main() {
  const cloud = await startLocalCloud({ port: Number(apiBase.port) });
  const mobile = '09127770098';
  await cloud.createMember(mobile, { name: 'Bench' });
  const app = await launchApp();
  try {
    await app.setWindowRect({ width: 1400, height: 900 });
    await signIn(app, cloud, mobile);
    const list = await app.waitFor(() => app.exec("return window.__keluCloud.data(['workspaces']) ?? null"), {
      message: 'the workspace list',
    });
    const wid = list.workspaces[0].id;
    const tree = await loadTree(app, wid);
    const folderId = tree.projects[0].folders[0].id;
    for (const size of sizes) {
      const created = await mutate(app, 'createRequest', [wid], {
        folderId,
        payload: {
          name: size.title,
          method: 'POST',
          url: 'http://127.0.0.1:9/echo',
          params: '[]',
          headers: '[]',
          body_type: 'json',
          body: size.body,
          auth_type: '',
          auth: '{}',
          auth_send: '',
        },
      });
      size.id = created.id ?? created.data?.id;
    }
    await loadTree(app, wid);
    for (const size of sizes) {
      await openRequest(app, size.id);
      await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
      await openBody(app);
    }
    const loadBefore = load();
    const idle = [];
    const results = Object.fromEntries(sizes.map((s) => [s.key, { keys: [], typing: [], after: [], unsaved: [] }]));
    for (let run = 0; run < RUNS; run++) {
      for (const size of run % 2 === 0 ? sizes : [...sizes].reverse()) {
        const r = await block(app, size);
        const into = results[size.key];
        into.keys.push(...r.keys);
        into.typing.push(r.typing);
        into.after.push(r.after);
        into.unsaved.push(r.unsaved);
        idle.push(...r.idle);
        if (process.env.BENCH_VERBOSE)
          console.error(
            `  ${size.key} run ${run}: key median ${pct(r.keys, 50).toFixed(0)} ms, max ${Math.max(...r.keys).toFixed(0)} ms; stall typing ${r.typing.toFixed(0)} ms, after ${r.after.toFixed(0)} ms; keys over ${r.typedFor.toFixed(0)} ms; longest gaps [start, ms] ${JSON.stringify(r.worst)}`,
          );
        if (process.env.BENCH_VERBOSE)
          for (const [name, m] of Object.entries(r.measures))
            console.error(
              `    ${name.padEnd(20)} ×${String(m.n).padStart(3)}  total ${m.total.toFixed(0).padStart(6)} ms  max ${m.max.toFixed(0).padStart(5)} ms`,
            );
      }
    }
    const cols = ['chars', 'keys', 'key→paint ms', 'p95 ms', 'max ms', 'stall typing', 'stall after', 'unsaved'];
    console.log(`${'body'.padEnd(10)} ${cols.map((c) => c.padStart(13)).join(' ')}`);
    for (const size of sizes) {
      const r = results[size.key];
      const row = [
        String(size.body.length),
        String(r.keys.length),
        pct(r.keys, 50).toFixed(1),
        pct(r.keys, 95).toFixed(1),
        Math.max(...r.keys).toFixed(1),
        pct(r.typing, 50).toFixed(0),
        pct(r.after, 50).toFixed(0),
        r.unsaved.every(Boolean) ? 'yes' : 'no',
      ];
      console.log(`${size.title.padEnd(10)} ${row.map((v) => v.padStart(13)).join(' ')}`);
    }
    const [small, large] = sizes.map((s) => results[s.key]);
    console.log(
      `5 MB / 1 KB: key→paint median ${(pct(large.keys, 50) / pct(small.keys, 50)).toFixed(2)}, ` +
        `p95 ${(pct(large.keys, 95) / pct(small.keys, 95)).toFixed(2)}; ` +
        `longest stall while typing ${Math.max(...large.typing).toFixed(0)} ms (1 KB ${Math.max(...small.typing).toFixed(0)} ms), ` +
        `after it stops ${Math.max(...large.after).toFixed(0)} ms (1 KB ${Math.max(...small.after).toFixed(0)} ms)`,
    );
    const floor = median(idle);
    const smallKey = median(small.keys);
    const largeKey = median(large.keys);
    printTable(
      `typing in the request body, medians of ${small.keys.length} and ${large.keys.length} keys, floor of ${idle.length} idle frames (load average ${loadBefore} before, ${load()} after)`,
      [
        figure({
          figure: 'a key typed in a 1 KB body → painted',
          value: ms(smallKey),
          baseline: ms(floor),
          goal: '≤ floor + 10 ms',
          met: smallKey <= floor + 10,
        }),
        figure({
          figure: 'a key typed in a 5 MB body → painted, against 1 KB',
          value: ms(largeKey),
          baseline: ms(smallKey),
          ratio: ratio(largeKey, smallKey),
          goal: '≤ 1.2x',
          met: largeKey / smallKey <= 1.2,
        }),
      ],
    );
  } finally {
    await app.quit();
    await cloud.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

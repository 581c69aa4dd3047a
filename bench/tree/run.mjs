// The sidebar tree with a large workspace in the real app (build/kelu under Xvfb, over WebDriver):
// 10,000 requests in 500 folders, one of them holding 1,000. Measures a search keystroke (input to
// the painted, re-filtered tree), opening the 1,000-request folder with its chevron (click to its
// painted rows), and a real click on that folder's name, which also opens its overview (pointer
// press to the overview's rows and the tree's opened rows painted). Painted means the end of the
// first frame drawn with the result; each figure's baseline is the next idle frame drawn (the
// floor), measured in the same run, and each carries the longest task while it ran.
//
//   scripts/bench-app bench/tree/run.mjs   (BENCH_RUNS, default 5: folder runs; search rounds 3)
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/e2e/lib/app.mjs';
import { startLocalCloud } from '../../tests/e2e/lib/localcloud.mjs';
import { signIn } from '../../tests/e2e/lib/workbench.mjs';
import { figure, load, median, ms, percentile, printTable, ratio } from '../lib/figures.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS || 5));
const SEARCH_ROUNDS = 3;
const GOAL_SEARCH_MS = 50;
const GOAL_FOLDER_MS = 100;
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Installed in the page once. `__watch(test, t0)` follows the page from `t0` until `test()` holds
// in a frame; it gives a promise of { ms: the end of that frame, commit: when the DOM first held
// the result, stall: the longest gap between the beats of a timer loop (the longest task) }.
// `__opened(name, first)`: the named folder's row is open with its first request shown.
const HELPERS = `
window.__folderRow = (name) =>
  [...document.querySelectorAll('.pm-tree-row--folder')].find((r) => r.querySelector('.pm-tree-row__name')?.textContent === name);
window.__opened = (name, first) =>
  window.__folderRow(name)?.getAttribute('aria-expanded') === 'true' &&
  !!document.querySelector('.pm-tree-row--request[data-request-id="' + first + '"]');
window.__watch = (test, t0) => new Promise((resolve) => {
  let committed = 0;
  const watch = new MutationObserver(() => { if (!committed && test()) committed = performance.now(); });
  watch.observe(document.body, { subtree: true, childList: true, attributes: true });
  let beat = t0;
  let stall = 0;
  let beating = true;
  const tick = () => {
    const now = performance.now();
    stall = Math.max(stall, now - beat);
    beat = now;
    if (beating) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  // A task queued from a frame's callback runs once that frame is drawn.
  const check = () => {
    if (!test()) { requestAnimationFrame(check); return; }
    setTimeout(() => {
      const end = performance.now();
      beating = false;
      watch.disconnect();
      resolve({ ms: end - t0, commit: (committed || end) - t0, stall: Math.max(stall, end - beat) });
    }, 0);
  };
  requestAnimationFrame(check);
});`;

// Sets the search text as one input event; done when the tree shows that text's result, painted.
const SEARCH = `
const [text, done] = [arguments[0], arguments[arguments.length - 1]];
const input = document.querySelector('input[placeholder="Search collection..."]');
const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const t0 = performance.now();
const watched = window.__watch(() => document.querySelector('.pm-tree')?.getAttribute('data-query') === text, t0);
set.call(input, text);
input.dispatchEvent(new Event('input', { bubbles: true }));
watched.then((r) => done({ ...r, rows: document.querySelectorAll('.pm-tree-row').length }));`;

// The next idle frame drawn from a moment: the floor of every figure.
const IDLE = `
const done = arguments[arguments.length - 1];
const t0 = performance.now();
requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));`;

// Clicks the chevron of the named folder; done when its first request is painted.
const EXPAND = `
const [name, first, done] = arguments;
const t0 = performance.now();
const watched = window.__watch(() => window.__opened(name, first), t0);
window.__folderRow(name).querySelector('.pm-tree-chevron').click();
watched.then((r) => done({ ...r, rows: document.querySelectorAll('.pm-tree-row').length }));`;

// Before a real click on the folder's name: the watch starts at the press, and ends when the
// tree shows the folder open and the overview shows its requests.
const ARM_CLICK = `
const [name, first] = arguments;
const shown = () =>
  window.__opened(name, first) &&
  document.querySelector('[data-testid="folder-overview"] .kelu-ov-head__title')?.textContent === name &&
  !!document.querySelector('[data-testid="folder-overview"] .kelu-ov-request');
window.__clicked = new Promise((resolve) => {
  window.addEventListener('pointerdown', () => window.__watch(shown, performance.now()).then(resolve), { capture: true, once: true });
});
return window.__folderRow(name).querySelector('.pm-tree-row__name');`;
const CLICKED = `
const done = arguments[arguments.length - 1];
window.__clicked.then((r) => done({ ...r, rows: document.querySelectorAll('.pm-tree-row').length, overview: document.querySelectorAll('.kelu-ov-request').length }));`;

// Closes the named folder and selects an open project (a small overview), then lets the page settle.
const RESET = `
const [name, done] = [arguments[0], arguments[arguments.length - 1]];
const row = window.__folderRow(name);
if (row.getAttribute('aria-expanded') === 'true') row.querySelector('.pm-tree-chevron').click();
document.querySelector('.pm-tree-row--project[aria-expanded="true"] .pm-tree-row__name')?.click();
setTimeout(done, 400);`;

async function main() {
  const cloud = await startLocalCloud({ port: Number(apiBase.port) });
  const mobile = '09127770151';
  const { user } = await cloud.createMember(mobile, { name: 'Bench' });
  // Seeded before the app starts, so its first tree load brings the large project.
  const wid = (await cloud.state()).workspaces.find((w) => w.owner_id === user.id).id;
  const seeded = await cloud.seedLarge({ workspaceId: wid, folders: 500, requests: 10000, bigFolder: 1000 });
  const state = await cloud.state();
  const firstOf = (folderName) => {
    const folder = state.folders.find((f) => f.project_id === seeded.projectId && f.name === folderName);
    return state.requests.filter((r) => r.folder_id === folder.id).sort((a, b) => a.order - b.order || a.id - b.id)[0]
      .id;
  };
  const big = firstOf('Big folder');
  const small = firstOf('Folder 1');
  const loadBefore = load();
  const app = await launchApp();
  try {
    await app.setWindowRect({ width: 1280, height: 900 });
    await signIn(app, cloud, mobile);
    await app.waitFor(
      () =>
        app.exec(
          `const r = document.querySelector('.pm-tree-row--project[data-project-id="' + arguments[0] + '"]');
           if (!r) return false;
           if (r.getAttribute('aria-expanded') !== 'true') r.querySelector('.pm-tree-chevron').click();
           return [...document.querySelectorAll('.pm-tree-row--folder')].some((f) => f.textContent.includes('Big folder'));`,
          String(seeded.projectId),
        ),
      { timeout: 60000, message: 'the large project' },
    );
    await app.exec(HELPERS);
    await app.execAsyncLong(60000, RESET, 'Big folder');
    await app.execAsyncLong(60000, RESET, 'Folder 1');
    // Measured on a still page: the sign-in's toasts and the live-sync chip's rings have run out.
    await app.waitFor(() => app.exec(`return document.getAnimations().every((a) => a.playState !== 'running')`), {
      timeout: 30000,
      message: 'the animations to end',
    });

    const idle = [];
    for (let i = 0; i < RUNS; i++) idle.push(await app.execAsyncLong(60000, IDLE));
    const floor = median(idle);

    const runs = async (n, once) => {
      const out = [];
      for (let i = 0; i < n; i++) out.push(await once());
      return out;
    };
    const expand = await runs(RUNS, async () => {
      const r = await app.execAsyncLong(60000, EXPAND, 'Big folder', big);
      await app.execAsyncLong(60000, RESET, 'Big folder');
      return r;
    });
    // The same for a folder of 20 requests: the cost of a toggle itself.
    const expandSmall = await runs(RUNS, async () => {
      const r = await app.execAsyncLong(60000, EXPAND, 'Folder 1', small);
      await app.execAsyncLong(60000, RESET, 'Folder 1');
      return r;
    });
    // A real click (WebDriver's pointer) on the name of the closed folder's row.
    const click = await runs(RUNS, async () => {
      const name = await app.exec(ARM_CLICK, 'Big folder', big);
      await app.cmd('POST', `/element/${name[ELEMENT]}/click`, {});
      const r = await app.execAsyncLong(60000, CLICKED);
      await app.execAsyncLong(60000, RESET, 'Big folder');
      return r;
    });

    // Keystrokes: each adds one character; "R" to "Reque" match all 10,000 requests (the worst
    // case: every folder open), then narrower texts.
    const typed = 'Request 99';
    const search = [];
    for (let round = 0; round < SEARCH_ROUNDS; round++) {
      for (let i = 1; i <= typed.length; i++) {
        search.push({ ...(await app.execAsyncLong(60000, SEARCH, typed.slice(0, i))), broad: i <= 5 });
      }
      await app.execAsyncLong(60000, SEARCH, '');
    }

    const of = (xs, key) => xs.map((x) => x[key]);
    const painted = of(search, 'ms');
    const p90 = percentile(painted, 90);
    const worst = Math.max(...painted);
    const longest = Math.max(...of(search, 'stall'));
    const broad = search.filter((s) => s.broad);
    const goalRow = (name, value, goal) =>
      figure({
        figure: name,
        value: ms(value),
        baseline: ms(floor),
        ratio: ratio(value, floor),
        goal: `<= ${goal} ms`,
        met: value <= goal,
      });
    const note = (name, value) => ({ figure: name, value, baseline: ms(floor), ratio: '-', goal: '-', met: '-' });
    const folderNote = (xs) =>
      `painted ${ms(median(of(xs, 'ms')))}, rendered ${ms(median(of(xs, 'commit')))}, longest task ${ms(Math.max(...of(xs, 'stall')))}`;
    const rows = [
      goalRow('tree search keystroke, 10,000 requests: 90th percentile painted', p90, GOAL_SEARCH_MS),
      goalRow('tree search keystroke: worst painted', worst, GOAL_SEARCH_MS),
      goalRow('tree search keystroke: longest task', longest, GOAL_SEARCH_MS),
      goalRow('opening the 1,000-request folder (chevron) -> painted', median(of(expand, 'ms')), GOAL_FOLDER_MS),
      goalRow(
        "clicking the 1,000-request folder's row (opens its overview) -> painted",
        median(of(click, 'ms')),
        GOAL_FOLDER_MS,
      ),
      note(
        `search keystrokes (${search.length}): median painted, rendered`,
        `${ms(median(painted))}, ${ms(median(of(search, 'commit')))}`,
      ),
      note(`search keystrokes matching all 10,000 (${broad.length}): median painted`, ms(median(of(broad, 'ms')))),
      note('opening the 1,000-request folder', `${folderNote(expand)}, ${expand[0].rows} rows in the page`),
      note('opening a 20-request folder (for comparison)', folderNote(expandSmall)),
      note(
        "clicking the 1,000-request folder's row",
        `${folderNote(click)}, ${click[0].rows} tree rows and ${click[0].overview} overview rows in the page`,
      ),
    ];
    console.log(`workspace: ${seeded.requests} requests in ${seeded.folders} folders, one of them holding 1,000`);
    console.log(
      `search goal (worst keystroke and 90th percentile painted <= ${GOAL_SEARCH_MS} ms, no task over ${GOAL_SEARCH_MS} ms): ${
        p90 <= GOAL_SEARCH_MS && worst <= GOAL_SEARCH_MS && longest <= GOAL_SEARCH_MS ? 'met' : 'NOT met'
      }`,
    );
    printTable(
      `sidebar tree, medians of ${RUNS} (search: ${SEARCH_ROUNDS} rounds of "${typed}"); baseline: the next idle frame drawn (load average ${loadBefore} before, ${load()} after)`,
      rows,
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

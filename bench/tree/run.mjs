// The sidebar tree with a large workspace in the real app (build/kelu under Xvfb, over WebDriver):
// 10,000 requests in 500 folders, one of them holding 1,000. Prints medians of five for a search
// keystroke (input to the painted, re-filtered tree) and for opening the 1,000-request folder
// (click to painted rows), with the number of rows the page holds, which stays small.
//
//   scripts/bench-app bench/tree/run.mjs
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/e2e/lib/app.mjs';
import { startLocalCloud } from '../../tests/e2e/lib/localcloud.mjs';
import { signIn } from '../../tests/e2e/lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const RUNS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// In the page: sets the search text as one input event; done when the tree shows that text's
// result and two frames have passed (the result is painted).
const SEARCH = `
const [text, done] = [arguments[0], arguments[arguments.length - 1]];
const input = document.querySelector('input[placeholder="Search collection..."]');
const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
let committed = 0;
const watch = new MutationObserver(() => {
  if (!committed && document.querySelector('.pm-tree')?.getAttribute('data-query') === text) committed = performance.now();
});
watch.observe(document.querySelector('.pm-tree'), { attributes: true, attributeFilter: ['data-query'] });
const t0 = performance.now();
set.call(input, text);
input.dispatchEvent(new Event('input', { bubbles: true }));
// The longest gap between the beats of a timer loop: the longest task while the keystroke is handled.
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
// Painted: the end of the first frame whose rendering holds the result (a task queued from the
// frame's callback runs once that frame is drawn).
const check = () => {
  if (document.querySelector('.pm-tree')?.getAttribute('data-query') !== text) { requestAnimationFrame(check); return; }
  setTimeout(() => {
    const ms = performance.now() - t0;
    beating = false;
    watch.disconnect();
    done({ ms, commit: (committed || performance.now()) - t0, stall: Math.max(stall, performance.now() - beat), rows: document.querySelectorAll('.pm-tree-row').length });
  }, 0);
};
requestAnimationFrame(check);`;

// In the page: from a moment to the end of the next frame drawn with nothing changed (the floor
// of the search figures), and two such frames (the floor of the folder figures).
const IDLE = `
const done = arguments[arguments.length - 1];
const t0 = performance.now();
requestAnimationFrame(() => setTimeout(() => {
  const one = performance.now() - t0;
  requestAnimationFrame(() => requestAnimationFrame(() => done({ one, two: performance.now() - t0 })));
}, 0));`;

// In the page: clicks the chevron of the named folder; done when its requests are painted.
const EXPAND = `
const [name, done] = [arguments[0], arguments[arguments.length - 1]];
const row = [...document.querySelectorAll('.pm-tree-row--folder')].find((r) => r.querySelector('.pm-tree-row__name')?.textContent === name);
let committed = 0;
const watch = new MutationObserver(() => { if (!committed && row.getAttribute('aria-expanded') === 'true') committed = performance.now(); });
watch.observe(row, { attributes: true, attributeFilter: ['aria-expanded'] });
const t0 = performance.now();
row.querySelector('.pm-tree-chevron').click();
const check = () => {
  if (row.getAttribute('aria-expanded') !== 'true') { requestAnimationFrame(check); return; }
  requestAnimationFrame(() => requestAnimationFrame(() => { watch.disconnect(); done({ ms: performance.now() - t0, commit: (committed || performance.now()) - t0, rows: document.querySelectorAll('.pm-tree-row').length }); }));
};
check();`;

const COLLAPSE = `
const [name, done] = [arguments[0], arguments[arguments.length - 1]];
const row = [...document.querySelectorAll('.pm-tree-row--folder')].find((r) => r.querySelector('.pm-tree-row__name')?.textContent === name);
if (row.getAttribute('aria-expanded') === 'true') row.querySelector('.pm-tree-chevron').click();
setTimeout(done, 300);`;

async function main() {
  const cloud = await startLocalCloud({ port: Number(apiBase.port) });
  const mobile = '09127770151';
  const { user } = await cloud.createMember(mobile, { name: 'Bench' });
  // Seeded before the app starts, so its first tree load brings the large project.
  const wid = (await cloud.state()).workspaces.find((w) => w.owner_id === user.id).id;
  const seeded = await cloud.seedLarge({ workspaceId: wid, folders: 500, requests: 10000, bigFolder: 1000 });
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
    await app.execAsyncLong(60000, COLLAPSE, 'Big folder');
    await app.execAsyncLong(60000, COLLAPSE, 'Folder 1');

    const idle = [];
    const idleOne = [];
    for (let i = 0; i < RUNS; i++) {
      const r = await app.execAsyncLong(60000, IDLE);
      idle.push(r.two);
      idleOne.push(r.one);
    }
    const expand = [];
    const expandCommit = [];
    let expandRows = 0;
    for (let i = 0; i < RUNS; i++) {
      const r = await app.execAsyncLong(60000, EXPAND, 'Big folder');
      expand.push(r.ms);
      expandCommit.push(r.commit);
      expandRows = r.rows;
      await app.execAsyncLong(60000, COLLAPSE, 'Big folder');
    }
    // The same for a folder of 20 requests: the cost of a toggle itself.
    const small = [];
    const smallCommit = [];
    for (let i = 0; i < RUNS; i++) {
      const r = await app.execAsyncLong(60000, EXPAND, 'Folder 1');
      small.push(r.ms);
      smallCommit.push(r.commit);
      await app.execAsyncLong(60000, COLLAPSE, 'Folder 1');
    }

    // Keystrokes: each adds one character; "R" to "Reque" match all 10,000 requests (the worst
    // case: every folder open), then narrower texts.
    const typed = 'Request 99';
    const search = [];
    const searchCommit = [];
    const stalls = [];
    let searchRows = 0;
    const broad = [];
    const broadCommit = [];
    for (let round = 0; round < 3; round++) {
      for (let i = 1; i <= typed.length; i++) {
        const r = await app.execAsyncLong(60000, SEARCH, typed.slice(0, i));
        search.push(r.ms);
        searchCommit.push(r.commit);
        stalls.push(r.stall);
        if (i <= 5) (broad.push(r.ms), broadCommit.push(r.commit));
        searchRows = Math.max(searchRows, r.rows);
      }
      await app.execAsyncLong(60000, SEARCH, '');
    }

    const f = (x) => x.toFixed(1);
    console.log(`workspace: ${seeded.requests} requests in ${seeded.folders} folders, one of them holding 1,000`);
    console.log(
      `floor: the next idle frame drawn ${f(median(idleOne))} ms (search), two idle frames ${f(median(idle))} ms (folders); medians of ${RUNS}`,
    );
    console.log(
      `open the 1,000-request folder: painted ${f(median(expand))} ms, rendered ${f(median(expandCommit))} ms (medians of ${RUNS}; rows in the page: ${expandRows})`,
    );
    console.log(
      `open a 20-request folder (for comparison): painted ${f(median(small))} ms, rendered ${f(median(smallCommit))} ms`,
    );
    console.log(
      `search keystroke, all 10,000 matching: painted ${f(median(broad))} ms, rendered ${f(median(broadCommit))} ms (medians of ${broad.length})`,
    );
    console.log(
      `every keystroke of "${typed}" (3 times): painted median ${f(median(search))} ms, worst ${f(Math.max(...search))} ms; rendered median ${f(median(searchCommit))} ms (rows in the page at most: ${searchRows})`,
    );
    const worst = Math.max(...search);
    const p90 = [...search].sort((a, b) => a - b)[Math.floor(search.length * 0.9)];
    const longest = Math.max(...stalls);
    console.log(
      `search goal (painted <= 50 ms, no task > 100 ms): 90th percentile ${f(p90)} ms, worst keystroke ${f(worst)} ms, longest task ${f(longest)} ms: ${p90 <= 50 && longest <= 100 ? 'met' : 'NOT met'}`,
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

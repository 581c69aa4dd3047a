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
import { loadTree, signIn } from '../../tests/e2e/lib/workbench.mjs';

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
const t0 = performance.now();
set.call(input, text);
input.dispatchEvent(new Event('input', { bubbles: true }));
const check = () => {
  if (document.querySelector('.pm-tree')?.getAttribute('data-query') !== text) { requestAnimationFrame(check); return; }
  requestAnimationFrame(() => requestAnimationFrame(() => done({ ms: performance.now() - t0, rows: document.querySelectorAll('.pm-tree-row').length })));
};
check();`;

// In the page: clicks the chevron of the big folder; done when its requests are painted.
const EXPAND = `
const done = arguments[arguments.length - 1];
const row = [...document.querySelectorAll('.pm-tree-row--folder')].find((r) => r.querySelector('.pm-tree-row__name')?.textContent === 'Big folder');
const t0 = performance.now();
row.querySelector('.pm-tree-chevron').click();
const check = () => {
  if (row.getAttribute('aria-expanded') !== 'true' || !document.querySelector('.pm-tree-row--request')) { requestAnimationFrame(check); return; }
  requestAnimationFrame(() => requestAnimationFrame(() => done({ ms: performance.now() - t0, rows: document.querySelectorAll('.pm-tree-row').length })));
};
check();`;

const COLLAPSE = `
const done = arguments[arguments.length - 1];
const row = [...document.querySelectorAll('.pm-tree-row--folder')].find((r) => r.querySelector('.pm-tree-row__name')?.textContent === 'Big folder');
if (row.getAttribute('aria-expanded') === 'true') row.querySelector('.pm-tree-chevron').click();
setTimeout(done, 300);`;

async function main() {
  const cloud = await startLocalCloud({ port: Number(apiBase.port) });
  const mobile = '09127770151';
  await cloud.createMember(mobile, { name: 'Bench' });
  const app = await launchApp();
  try {
    await app.setWindowRect({ width: 1280, height: 900 });
    await signIn(app, cloud, mobile);
    const list = await app.waitFor(() => app.exec("return window.__keluCloud.data(['workspaces']) ?? null"), {
      message: 'the workspace list',
    });
    const wid = list.workspaces[0].id;
    const seeded = await cloud.seedLarge({ workspaceId: wid, folders: 500, requests: 10000, bigFolder: 1000 });
    await loadTree(app, wid);
    await app.waitFor(
      () =>
        app.exec(
          `const r = document.querySelector('.pm-tree-row--project[data-project-id="' + arguments[0] + '"]');
           if (!r) return false;
           if (r.getAttribute('aria-expanded') !== 'true') r.querySelector('.pm-tree-chevron').click();
           return !!document.querySelector('.pm-tree-row--folder');`,
          String(seeded.projectId),
        ),
      { timeout: 30000, message: 'the large project' },
    );

    const expand = [];
    let expandRows = 0;
    for (let i = 0; i < RUNS; i++) {
      const r = await app.execAsyncLong(60000, EXPAND);
      expand.push(r.ms);
      expandRows = r.rows;
      await app.execAsyncLong(60000, COLLAPSE);
    }

    // Keystrokes: each adds one character; "R" to "Reque" match all 10,000 requests (the worst
    // case: every folder open), then narrower texts.
    const typed = 'Request 99';
    const search = [];
    let searchRows = 0;
    for (let i = 1; i <= typed.length; i++) {
      const r = await app.execAsyncLong(60000, SEARCH, typed.slice(0, i));
      search.push(r.ms);
      searchRows = Math.max(searchRows, r.rows);
    }
    const broad = search.slice(0, 5);
    await app.execAsyncLong(60000, SEARCH, '');

    console.log(`workspace: ${seeded.requests} requests in ${seeded.folders} folders (one of ${1000})`);
    console.log(
      `open the 1,000-request folder: median ${median(expand).toFixed(1)} ms of ${RUNS} (rows in the page: ${expandRows})`,
    );
    console.log(
      `search keystroke, all 10,000 matching: median ${median(broad).toFixed(1)} ms of ${broad.length}; every keystroke of "${typed}": median ${median(search).toFixed(1)} ms, worst ${Math.max(...search).toFixed(1)} ms (rows in the page at most: ${searchRows})`,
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

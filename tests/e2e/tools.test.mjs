// The tools on top of the request view in the real app: the Code section's samples with Copy (read
// back from the X clipboard), the model generator loaded on first use, and the runner sending a
// project's requests to a loopback origin with Stop, examples and the remembered outcomes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startEchoOrigin } from './lib/echo.mjs';
import { useSignedInApp } from './lib/session.mjs';
import { clickButton, mutateData as mutate, present, shootBothThemes, treeScrollsTo } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const MOBILE = '09127770018';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const bodyText = (app) => app.exec('return document.body.innerText');

const codeText = (app, scope) =>
  app.exec(
    `const root = document.querySelector(arguments[0]);
     const cm = root?.querySelector('.cm-content');
     return cm ? [...cm.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\\n') : null;`,
    scope,
  );

const request = (name, url) => ({
  name,
  method: 'GET',
  url,
  params: '[]',
  headers: '[]',
  body_type: 'none',
  body: '',
  auth_type: '',
  auth: '{}',
  auth_send: '',
});

describe('code samples, models and the runner', { concurrency: false }, () => {
  const session = useSignedInApp({
    mobile: MOBILE,
    profile: { name: 'E2E Tools' },
    window: { width: 1400, height: 900 },
  });
  let echo;
  let app;
  let wid;
  let projectId;
  const ids = [];

  before(async () => {
    ({ app, workspaceId: wid } = session);
    echo = session.own(await startEchoOrigin());
    const project = await mutate(app, 'createProject', [wid], { name: 'Tools', color: '#3b82f6' });
    projectId = project.id;
    const folder = await mutate(app, 'createFolder', [wid], { projectId, name: 'Calls' });
    const paths = ['/a', '/status/404', '/delay/8000', '/b', '/c'];
    for (const [i, path] of paths.entries()) {
      const made = await mutate(app, 'createRequest', [wid], {
        folderId: folder.id,
        payload: request(`r${i + 1}`, echo.url + path),
      });
      ids.push(made?.id);
    }
    // A new project reaches the cached tree with a reload (live sync would bring it otherwise).
    await app.exec('location.reload()');
    const tree = await app.waitFor(
      async () => {
        const t = await app.exec('return window.__keluCloud?.data(arguments[0]) ?? null', ['workspace', wid]);
        return t?.projects?.some((p) => p.name === 'Tools') ? t : null;
      },
      { timeout: 20000, message: 'the new project in the tree' },
    );
    const tools = tree.projects.find((p) => p.name === 'Tools');
    assert.ok(tools, `the project in ${JSON.stringify(tree.projects.map((p) => p.name))}`);
    projectId = tools.id;
    ids.splice(0, ids.length, ...tools.folders[0].requests.map((r) => r.id));
    assert.equal(ids.length, 5);
    await app.waitFor(() => treeScrollsTo(app, `.pm-tree-row--request[data-request-id="${ids[0]}"]`), {
      timeout: 15000,
      message: 'the new requests in the tree',
    });
  });

  it('shows the request as cURL first and copies the sample to the clipboard', async () => {
    await app.click(`.pm-tree-row--request[data-request-id="${ids[0]}"]`);
    await app.waitFor(() => present(app, '.pm-sections__tab'), { message: 'the request sections' });
    await app.exec(
      `const t = [...document.querySelectorAll('.pm-sections__tab')].find((x) => x.textContent.startsWith('Code'));
       t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); t.click();`,
    );
    const expected = `curl -X GET '${echo.url}/a'`;
    await app.waitFor(async () => (await codeText(app, '[data-testid="code-snippet-panel"]')) === expected, {
      message: 'the cURL sample',
    });
    assert.equal(
      await app.exec(`return document.querySelector('.pm-snippet__choice[aria-pressed="true"]').textContent`),
      'cURL',
    );
    // A real click: the clipboard takes a write only from a user's gesture.
    await app.click('[data-testid="code-snippet-panel"] .pm-snippet__copy');
    await app.waitFor(() => app.exec(`return document.querySelector('.pm-snippet__copy').textContent === 'Copied'`), {
      message: 'Copied',
    });
    assert.equal(execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' }), expected);
    await shootBothThemes(app, 'tools-code');
  });

  it('loads the model generator only for the first generation', async () => {
    // The generator's chunk of the web build, found by a name only it exports.
    const assets = join(here, '../../build/web-dist/assets');
    const chunk = readdirSync(assets).find(
      (f) => f.endsWith('.js') && readFileSync(join(assets, f), 'utf8').includes('jsonInputForTargetLanguage'),
    );
    assert.ok(chunk, 'the generator is a chunk of its own');
    const generatorChunks = () =>
      app.exec(
        `return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes(arguments[0]))`,
        chunk,
      );
    const timed = () => app.exec(`return performance.getEntriesByType('resource').length > 0`);
    assert.deepEqual(await generatorChunks(), [], 'nothing of the generator before a model is asked for');
    await clickButton(app, 'Send');
    await app.waitFor(async () => (await bodyText(app)).includes('200'), { message: 'the response' });
    await app.exec(
      `[...document.querySelectorAll('.pm-response__tab')].find((x) => x.textContent.startsWith('Model')).click();`,
    );
    await app.waitFor(
      async () => /export interface/.test((await codeText(app, '[data-testid="model-generator-panel"]')) ?? ''),
      { timeout: 20000, message: 'TypeScript declarations' },
    );
    const first = await generatorChunks();
    if (await timed()) assert.equal(first.length, 1, 'the generator chunk was fetched once');
    // Two targets in quick succession: only the last one's output stays.
    await clickButton(app, 'Go', '[data-testid="model-generator-panel"]');
    await clickButton(app, 'Rust', '[data-testid="model-generator-panel"]');
    await app.waitFor(
      async () => /pub struct/.test((await codeText(app, '[data-testid="model-generator-panel"]')) ?? ''),
      { timeout: 20000, message: 'Rust declarations' },
    );
    await sleep(500);
    assert.match(await codeText(app, '[data-testid="model-generator-panel"]'), /pub struct/);
    assert.deepEqual(await generatorChunks(), first, 'fetched once');
    await shootBothThemes(app, 'tools-model');
  });

  it('runs the project in order, keeps a 404 as an answer, and skips the rest after Stop', async () => {
    await app.click('[aria-label="Auto request all endpoints"]');
    await app.waitFor(() => present(app, '.pm-autorun'), { message: 'the runner' });
    // Pick the project through the select.
    await app.click('.pm-autorun [aria-label="Project"]');
    await app.waitFor(
      () =>
        app.exec(
          `const o = [...document.querySelectorAll('[role="option"]')].find((x) => x.textContent.trim() === 'Tools');
           if (o) { o.dispatchEvent(new PointerEvent('pointerup', { bubbles: true })); o.click(); }
           return !!o;`,
        ),
      { message: 'the project option' },
    );
    await app.waitFor(async () => (await bodyText(app)).includes('0/5 completed'), { message: 'five rows' });
    await shootBothThemes(app, 'tools-runner-idle');
    const before = echo.received.length;
    await clickButton(app, 'Run all', '.pm-autorun');
    await app.waitFor(
      () => app.exec(`return document.querySelectorAll('.pm-autorun__row')[2]?.dataset.status === 'running'`),
      { message: 'the slow request running' },
    );
    await clickButton(app, 'Stop', '.pm-autorun');
    // The slow answer takes 8 s, and Stop lets it finish: long enough for both pictures of the run.
    await shootBothThemes(app, 'tools-runner-running', 100);
    await app.waitFor(async () => (await bodyText(app)).includes('5/5 completed'), {
      timeout: 15000,
      message: 'the run to end',
    });
    const rows = await app.exec(
      `return [...document.querySelectorAll('.pm-autorun__row')].map((r) => [r.dataset.status, r.querySelector('.pm-autorun__chip').textContent, r.querySelector('.pm-autorun__message')?.textContent ?? null])`,
    );
    assert.deepEqual(rows, [
      ['success', '200', 'OK'],
      ['success', '404', 'Not Found'],
      ['success', '200', 'OK'],
      ['skipped', 'skipped', 'Cancelled'],
      ['skipped', 'skipped', 'Cancelled'],
    ]);
    assert.deepEqual(
      echo.received.slice(before).map((r) => r.target),
      ['/a', '/status/404', '/delay/8000'],
      'in order, one at a time, none after Stop',
    );
    assert.match(await bodyText(app), /100%/);
    await shootBothThemes(app, 'tools-runner-done');

    // One example per answer, named after the request and the status, in the cloud.
    const tree = await app.execAsync(
      'const done = arguments[1]; window.__keluCloud.loadTree(arguments[0]).then(done)',
      wid,
    );
    const requests = tree.projects.find((p) => p.id === projectId).folders[0].requests;
    assert.deepEqual(
      requests.map((r) => (r.examples ?? []).map((e) => e.name)),
      [['r1 — 200'], ['r2 — 404'], ['r3 — 200'], [], []],
    );

    // Closing and opening again shows the outcomes kept for the project.
    await app.keys('\uE00C');
    await app.waitFor(async () => !(await present(app, '.pm-autorun')), { message: 'the runner closed' });
    await app.click('[aria-label="Auto request all endpoints"]');
    await app.waitFor(async () => (await bodyText(app)).includes('5/5 completed'), { message: 'the history' });
  });
});

// Workspace navigation in the real app against localcloud: requests opened from the tree into
// tabs, drag-and-drop reordering and middle-click closing with the real pointer (xdotool), the
// unsaved-changes prompt (Cancel, Discard, Save & Close, and a 500 that keeps it open), the tabs
// coming back after a restart, and a workspace switch that keeps an unsaved edit.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchApp, restartApp } from './lib/app.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';
import { api, openTreeRows, present, replaceText, requestPayload, signIn } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const MOBILE = '09127770011';
const shots = process.env.KELU_SCREENSHOT_DIR || join(here, '../../build/e2e-screenshots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The visible tabs of the strip: title, whether active, whether marked dirty. */
const strip = (app) =>
  app.exec(`return [...document.querySelectorAll('.kelu-tabbar [role="tab"]')].map((t) => ({
    title: t.getAttribute('title'),
    active: t.getAttribute('aria-selected') === 'true',
    dirty: !!t.querySelector('.kelu-tab__dirty'),
  }))`);
const titles = async (app) => (await strip(app)).map((t) => t.title);
const activeTitle = async (app) => (await strip(app)).find((t) => t.active)?.title ?? null;

/** The centre of an element in screen pixels (the window sits at 0,0 without decorations). */
async function centre(app, js, ...args) {
  const r = await app.exec(
    `const el = (${js})(...arguments); if (!el) return null; const b = el.getBoundingClientRect();
     return { x: window.screenX + b.left + b.width / 2, y: window.screenY + b.top + b.height / 2 };`,
    ...args,
  );
  assert.ok(r, 'element on screen');
  return { x: Math.round(r.x), y: Math.round(r.y) };
}
const tabEl = `(title) => [...document.querySelectorAll('.kelu-tabbar [role="tab"]')].find((t) => t.getAttribute('title') === title)`;
const xdo = (...args) => execFileSync('xdotool', args.map(String));

async function clickTreeRequest(app, name) {
  await app.waitFor(
    async () =>
      (await openTreeRows(app)) >= 0 &&
      app.exec(
        `const row = [...document.querySelectorAll('.pm-tree-row--request')].find((r) => r.textContent.includes(arguments[0]));
         if (!row) return false; row.click(); return true;`,
        name,
      ),
    { message: `the tree row ${name}` },
  );
}

async function clickTab(app, title) {
  await app.exec(`(${tabEl})(arguments[0]).click()`, title);
}

/** Types into the request's URL field the way a user would (focus, select all, type). */
async function setUrl(app, text) {
  const id = await app.find('[data-tour="request-bar"] input[aria-label="URL"]');
  await replaceText(app, id, text);
}
const urlValue = (app) =>
  app.exec('return document.querySelector(\'[data-tour="request-bar"] input[aria-label="URL"]\')?.value ?? null');

const dialog = (app) =>
  app.exec(`const d = document.querySelector('[role="dialog"]');
    return d ? { text: d.textContent, buttons: [...d.querySelectorAll('button')].map((b) => b.textContent) } : null`);
async function pressDialogButton(app, label) {
  await app.waitFor(
    () =>
      app.exec(
        `const b = [...document.querySelectorAll('[role="dialog"] button')].find((x) => x.textContent === arguments[0] && !x.disabled);
         if (!b) return false; b.click(); return true;`,
        label,
      ),
    { message: `the dialog button ${label}` },
  );
}

async function setTheme(app, label) {
  await app.click('button[aria-label^="Theme:"]');
  await app.waitFor(
    () =>
      app.exec(
        `const item = [...document.querySelectorAll('[role="menuitemradio"], [role="menuitem"]')].find((i) => i.textContent.trim() === arguments[0]);
         if (!item) return false; item.click(); return true;`,
        label,
      ),
    { message: `the theme ${label}` },
  );
  await app.waitFor(
    async () => (await app.exec("return document.documentElement.classList.contains('dark')")) === (label === 'Dark'),
    {
      message: 'the theme applied',
    },
  );
}

async function shot(app, name) {
  mkdirSync(shots, { recursive: true });
  await sleep(300);
  await app.screenshot(join(shots, `${name}.png`));
}

describe('workspace navigation and tabs', () => {
  let cloud;
  let app;
  let token;
  let wsA;
  let wsB;
  let folderA;
  const ids = {};

  before(async () => {
    cloud = await startLocalCloud({ port: Number(apiBase.port) });
    ({ token } = await cloud.createMember(MOBILE, { name: 'E2E Tabs' }));
    const list = await api(cloud, token, 'GET', '/workspaces');
    wsA = list.workspaces[0].id;
    const treeA = await api(cloud, token, 'GET', `/workspaces/${wsA}`);
    folderA = treeA.projects[0].folders[0].id;
    ids.ping = treeA.projects[0].folders[0].requests[0].id;
    ids.list = (
      await api(
        cloud,
        token,
        'POST',
        `/folder/${folderA}/requests`,
        requestPayload('List users', 'GET', 'http://127.0.0.1:9/users'),
      )
    ).id;
    ids.create = (
      await api(
        cloud,
        token,
        'POST',
        `/folder/${folderA}/requests`,
        requestPayload('Create user', 'POST', 'http://127.0.0.1:9/users'),
      )
    ).id;
    await api(cloud, token, 'POST', `/request/${ids.list}/examples`, {
      name: 'Two users',
      method: 'GET',
      url: 'http://127.0.0.1:9/users',
      params: '[]',
      headers: '[]',
      body_type: 'none',
      body: '',
    });
    await api(cloud, token, 'POST', '/workspaces', { name: 'Second space' });
    const again = await api(cloud, token, 'GET', '/workspaces');
    wsB = again.workspaces.find((w) => w.name === 'Second space').id;
    const project = await api(cloud, token, 'POST', `/workspace/${wsB}/projects`, { name: 'Beta', color: '#3366ff' });
    const projectId = project?.id ?? (await api(cloud, token, 'GET', `/workspaces/${wsB}`)).projects[0].id;
    const folder = await api(cloud, token, 'POST', `/project/${projectId}/folders`, { name: 'Main' });
    await api(
      cloud,
      token,
      'POST',
      `/folder/${folder.id}/requests`,
      requestPayload('Beta ping', 'DELETE', 'http://127.0.0.1:9/beta'),
    );

    app = await launchApp();
    await signIn(app, cloud, MOBILE);
  });

  after(async () => {
    await app?.quit();
    await cloud?.stop();
  });

  it('opens three requests from the tree as tabs, the last one active', async () => {
    await clickTreeRequest(app, 'Ping the local cloud');
    await clickTreeRequest(app, 'List users');
    await clickTreeRequest(app, 'Create user');
    await app.waitFor(async () => (await titles(app)).length === 3, { message: 'three tabs' });
    assert.deepEqual(await titles(app), ['Ping the local cloud', 'List users', 'Create user']);
    assert.equal(await activeTitle(app), 'Create user');
    assert.match(await app.exec('return location.search'), new RegExp(`workspace=${wsA}`));
    // selecting an open request again activates its tab instead of adding one
    await clickTreeRequest(app, 'Ping the local cloud');
    await app.waitFor(async () => (await activeTitle(app)) === 'Ping the local cloud', {
      message: 'the first tab active',
    });
    assert.equal((await titles(app)).length, 3);
  });

  it('reorders tabs by dragging one onto another with the pointer', async () => {
    const from = await centre(app, tabEl, 'Ping the local cloud');
    const to = await centre(app, tabEl, 'Create user');
    xdo('mousemove', from.x, from.y);
    await sleep(150);
    xdo('mousedown', 1);
    for (let i = 1; i <= 12; i++) {
      xdo('mousemove', Math.round(from.x + ((to.x - from.x) * i) / 12), to.y);
      await sleep(40);
    }
    await sleep(200);
    xdo('mouseup', 1);
    await app.waitFor(async () => (await titles(app))[2] === 'Ping the local cloud', { message: 'the dropped order' });
    assert.deepEqual(await titles(app), ['List users', 'Create user', 'Ping the local cloud']);
    assert.equal(
      await app.exec("return document.querySelectorAll('.kelu-tab--drop-target, .kelu-tab--dragging').length"),
      0,
    );
  });

  it('closes a clean tab with a middle click, without asking', async () => {
    const at = await centre(app, tabEl, 'Create user');
    xdo('mousemove', at.x, at.y);
    xdo('click', 2);
    await app.waitFor(async () => !(await titles(app)).includes('Create user'), { message: 'the tab closed' });
    assert.deepEqual(await titles(app), ['List users', 'Ping the local cloud']);
    assert.equal(await dialog(app), null);
  });

  it('asks before closing an edited tab: Cancel keeps it, Discard drops the edit', async () => {
    await clickTab(app, 'List users');
    await setUrl(app, 'http://127.0.0.1:9/users?page=2');
    await app.waitFor(async () => (await strip(app)).find((t) => t.title === 'List users')?.dirty, {
      message: 'the dirty mark',
    });

    await setTheme(app, 'Dark');
    await shot(app, 'tabbar-dark');
    await setTheme(app, 'Light');
    await shot(app, 'tabbar-light');
    await setTheme(app, 'Dark');

    await app.exec(`(${tabEl})('List users').querySelector('button[aria-label="Close List users"]').click()`);
    await app.waitFor(() => dialog(app), { message: 'the prompt' });
    const prompt = await dialog(app);
    assert.match(prompt.text, /Unsaved changes/);
    assert.match(prompt.text, /This request has unsaved changes\. Save before closing\?/);
    assert.deepEqual(prompt.buttons, ['Cancel', 'Discard', 'Save & Close']);
    await shot(app, 'unsaved-dialog-dark');

    await pressDialogButton(app, 'Cancel');
    await app.waitFor(async () => (await dialog(app)) === null, { message: 'the prompt closed' });
    assert.deepEqual(await titles(app), ['List users', 'Ping the local cloud']);
    assert.equal(await urlValue(app), 'http://127.0.0.1:9/users?page=2');

    await app.exec(`(${tabEl})('List users').querySelector('button[aria-label="Close List users"]').click()`);
    await pressDialogButton(app, 'Discard');
    await app.waitFor(async () => !(await titles(app)).includes('List users'), { message: 'the tab gone' });
    await clickTreeRequest(app, 'List users');
    await app.waitFor(async () => (await activeTitle(app)) === 'List users', { message: 'the tab back' });
    assert.equal(await urlValue(app), 'http://127.0.0.1:9/users');
    assert.equal((await strip(app)).find((t) => t.title === 'List users').dirty, false);
  });

  it('Save & Close keeps the prompt open when the save fails, and saves to the cloud on retry', async () => {
    await setUrl(app, 'http://127.0.0.1:9/users?saved=1');
    await app.waitFor(async () => (await strip(app)).find((t) => t.title === 'List users')?.dirty, {
      message: 'dirty',
    });
    await cloud.fault({ method: 'PATCH', path: `^/folder/${folderA}/requests/${ids.list}$`, status: 500, times: 1 });
    await app.exec(`(${tabEl})('List users').querySelector('button[aria-label="Close List users"]').click()`);
    await pressDialogButton(app, 'Save & Close');
    await app.waitFor(
      async () =>
        (await cloud.recent()).some(
          (r) => r.method === 'PATCH' && r.path === `/folder/${folderA}/requests/${ids.list}`,
        ),
      { message: 'the failed save' },
    );
    await app.waitFor(async () => (await dialog(app))?.buttons.every((b) => b !== ''), { message: 'the prompt idle' });
    await app.waitFor(
      () => app.exec(`return [...document.querySelectorAll('[role="dialog"] button')].every((b) => !b.disabled)`),
      { message: 'buttons enabled again' },
    );
    assert.ok(await dialog(app), 'the prompt stays open');
    assert.ok((await titles(app)).includes('List users'));
    let saved = await api(cloud, token, 'GET', `/workspaces/${wsA}`);
    assert.equal(saved.projects[0].folders[0].requests.find((r) => r.id === ids.list).url, 'http://127.0.0.1:9/users');

    await cloud.clearFaults();
    await pressDialogButton(app, 'Save & Close');
    await app.waitFor(async () => (await dialog(app)) === null, { message: 'the prompt closed after saving' });
    assert.ok(!(await titles(app)).includes('List users'));
    saved = await api(cloud, token, 'GET', `/workspaces/${wsA}`);
    assert.equal(
      saved.projects[0].folders[0].requests.find((r) => r.id === ids.list).url,
      'http://127.0.0.1:9/users?saved=1',
    );
  });

  it('brings the tabs and the active tab back after a restart', async () => {
    await clickTreeRequest(app, 'Create user');
    await clickTreeRequest(app, 'List users');
    await clickTab(app, 'Create user');
    const before = await titles(app);
    assert.deepEqual(before, ['Ping the local cloud', 'Create user', 'List users']);
    await app.waitFor(
      () =>
        app.exec(
          `const map = JSON.parse(localStorage.getItem('kelu-pm-open-tabs-v2') || '{}');
           const entry = Object.values(map).find((e) => e.tabs?.length === 3);
           return !!entry && entry.tabs.map((t) => t.title).join() === arguments[0] &&
             entry.tabs.find((t) => t.id === entry.activeTabId)?.title === 'Create user';`,
          before.join(),
        ),
      { message: 'the tabs saved' },
    );

    app = await restartApp(app);
    await app.waitFor(async () => (await titles(app)).length === 3, {
      timeout: 20000,
      message: 'the tabs after the restart',
    });
    assert.deepEqual(await titles(app), before);
    assert.equal(await activeTitle(app), 'Create user');
    assert.equal(await urlValue(app), 'http://127.0.0.1:9/users');
  });

  it('switching to another workspace and back keeps an unsaved edit', async () => {
    await setUrl(app, 'http://127.0.0.1:9/users/unsaved');
    await app.waitFor(async () => (await strip(app)).find((t) => t.title === 'Create user')?.dirty, {
      message: 'dirty',
    });

    await app.click('button[aria-label="Workspaces"]');
    await app.waitFor(() => present(app, '.kelu-ws-menu'), { message: 'the menu' });
    await shot(app, 'workspace-menu-dark');
    await app.exec(
      `[...document.querySelectorAll('.kelu-ws-row__main')].find((b) => b.textContent.includes('Second space')).click()`,
    );
    await app.waitFor(async () => (await app.exec('return location.search')).includes(`workspace=${wsB}`), {
      message: 'the second workspace',
    });
    await app.waitFor(async () => (await titles(app)).length === 0, { message: 'no tabs of the first workspace' });
    await clickTreeRequest(app, 'Beta ping');
    await app.waitFor(async () => (await titles(app)).join() === 'Beta ping', { message: 'the second workspace tab' });

    await app.click('button[aria-label="Workspaces"]');
    await app.waitFor(() => present(app, '.kelu-ws-menu'), { message: 'the menu' });
    await app.exec(
      `[...document.querySelectorAll('.kelu-ws-row__main')].find((b) => b.textContent.includes('My Workspace')).click()`,
    );
    await app.waitFor(async () => (await titles(app)).length === 3, { message: 'the first workspace tabs back' });
    assert.deepEqual(await titles(app), ['Ping the local cloud', 'Create user', 'List users']);
    assert.equal(await activeTitle(app), 'Create user');
    assert.equal((await strip(app)).find((t) => t.title === 'Create user').dirty, true);
    assert.equal(await urlValue(app), 'http://127.0.0.1:9/users/unsaved');
  });
});

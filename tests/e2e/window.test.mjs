// The workspace window in the real app against localcloud: the layout in both themes, the sidebar
// edge dragged and kept across a restart, the load-error screen with its connection check, the
// unavailable page, and the close flow through a real close request from a window manager.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { appBinary, launchApp, restartApp } from './lib/app.mjs';
import { activateWindow, startWindowManager, xdotool } from './lib/desktop.mjs';
import { shootBothThemes, submitSignIn, treeShows } from './lib/workbench.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const MOBILE = '09127770014';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const shotDir = process.env.KELU_E2E_SHOTS || join(tmpdir(), 'kelu-window-shots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const present = (app, css) => app.exec('return document.querySelector(arguments[0]) !== null', css);
const bodyText = (app) => app.exec('return document.body.innerText');
const textOf = (app, css) => app.exec('return document.querySelector(arguments[0])?.innerText ?? null', css);

async function clickText(app, text, css = 'button, [role="menuitemradio"], [role="menuitem"]') {
  const xpath = `//*[self::button or @role="menuitemradio" or @role="menuitem"][normalize-space(.)=${JSON.stringify(text)}]`;
  const el = await app.cmd('POST', '/element', { using: 'xpath', value: xpath });
  await app.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
  void css;
}

/** Signs in unless the stored session already leads to the workspace. */
async function reachWorkspace(app, cloud) {
  const probe = async () =>
    (await treeShows(app, '[data-tour="sidebar-tree"] .pm-tree-row--request'))
      ? 'workspace'
      : (await present(app, 'input[name="phone"]'))
        ? 'login'
        : (await bodyText(app)).includes('Sign in again')
          ? 'expired'
          : null;
  let where = await app.waitFor(probe, { timeout: 20000, message: 'the sign-in page or the workspace' });
  if (where === 'expired') {
    // The keyring still holds the session of another test file's cloud.
    await clickText(app, 'Sign in again');
    where = await app.waitFor(probe, { message: 'the sign-in page' });
  }
  if (where === 'login') {
    await app.type('input[name="phone"]', MOBILE);
    await submitSignIn(app);
    await app.waitFor(() => present(app, 'input[aria-label="Digit 1"]'), { message: 'the code step' });
    const code = await cloud.lastCode(MOBILE);
    for (let i = 0; i < 6; i++) await app.type(`input[aria-label="Digit ${i + 1}"]`, code[i]);
    await submitSignIn(app);
  }
  try {
    await app.waitFor(() => treeShows(app, '[data-tour="sidebar-tree"] .pm-tree-row--request'), {
      timeout: 20000,
      message: 'the workspace with its tree',
    });
  } catch (e) {
    await app.screenshot(join(shotDir, 'no-workspace.png')).catch(() => {});
    throw new Error(`${e.message} at ${await app.exec('return location.href')}: ${await bodyText(app)}`, { cause: e });
  }
}

const sidebarWidth = (app) =>
  app.exec('return Math.round(document.querySelector(".pm-layout__sidebar").getBoundingClientRect().width)');

async function dragSidebarEdge(app, dx) {
  const divider = await app.find('.pm-layout__sidebar > .pm-split-divider');
  await app.cmd('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: { [ELEMENT]: divider }, x: 0, y: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerMove', origin: 'pointer', x: Math.round(dx / 2), y: 0, duration: 60 },
          { type: 'pointerMove', origin: 'pointer', x: dx - Math.round(dx / 2), y: 0, duration: 60 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
  await app.cmd('DELETE', '/actions');
}

async function setTheme(app, label) {
  await app.click('button[aria-label^="Theme:"]');
  await clickText(app, label);
  const dark = label === 'Dark';
  await app.waitFor(
    async () => (await app.exec('return document.documentElement.classList.contains("dark")')) === dark,
    {
      message: 'the theme',
    },
  );
  await sleep(300);
}

// One cloud for the file: the session that the keyring keeps between launches stays valid.
let cloud;
before(async () => {
  mkdirSync(shotDir, { recursive: true });
  cloud = await startLocalCloud({ port: Number(apiBase.port) });
  await cloud.createMember(MOBILE, { name: 'Window Tester' });
});
after(async () => {
  await cloud?.stop();
});

describe('workspace window', () => {
  let app;

  before(async () => {
    app = await launchApp();
    await app.setWindowRect({ width: 1280, height: 800 });
    await reachWorkspace(app, cloud);
  });

  after(async () => {
    await app?.quit();
  });

  it('draws header, toolbar, sidebar and main area; a request opens from the tree', async () => {
    const geometry = await app.exec(`
      const r = (css) => { const e = document.querySelector(css); if (!e) return null;
        const b = e.getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width, h: b.height }; };
      return { header: r('.pm-header'), toolbar: r('.pm-toolbar'), sidebar: r('.pm-layout__sidebar'),
               main: r('.pm-layout__main'), tour: [...document.querySelectorAll('[data-tour]')].map((e) => e.dataset.tour) };`);
    assert.equal(geometry.header.h, 48);
    assert.equal(geometry.toolbar.h, 36);
    assert.equal(geometry.sidebar.w, 300, 'the default sidebar width');
    assert.equal(geometry.toolbar.x, geometry.sidebar.w, 'the toolbar heads the main column');
    for (const target of [
      'sidebar-tree',
      'environments-btn',
      'export-docs-btn',
      'workspace-switcher',
      'auto-request-btn',
      'account-menu',
    ]) {
      assert.ok(geometry.tour.includes(target), `tour target ${target}`);
    }
    assert.match(await textOf(app, '.pm-toolbar'), /Import[\s\S]*Environments[\s\S]*Generate docs/);

    await app.click('.pm-tree-row--request');
    await app.waitFor(() => present(app, '[data-tour="request-bar"] [aria-label="URL"]'), {
      message: 'the request view',
    });
    await app.waitFor(() => present(app, '.kelu-tabbar [role="tab"], [role="tablist"] [role="tab"]'), {
      message: 'the tab',
    });

    await setTheme(app, 'Dark');
    await app.screenshot(join(shotDir, 'window-dark.png'));
    await setTheme(app, 'Light');
    await app.screenshot(join(shotDir, 'window-light.png'));
  });

  it('keeps the sidebar width within 200..520 and across a restart', async () => {
    await dragSidebarEdge(app, 400);
    assert.equal(await sidebarWidth(app), 520);
    await dragSidebarEdge(app, -400);
    assert.equal(await sidebarWidth(app), 200);
    await dragSidebarEdge(app, 150);
    assert.equal(await sidebarWidth(app), 350);
    assert.equal(await app.exec('return localStorage.getItem("kelu-pm-sidebar-width")'), '350');

    app = await restartApp(app);
    await app.setWindowRect({ width: 1280, height: 800 });
    await reachWorkspace(app, cloud);
    assert.equal(await sidebarWidth(app), 350, 'kept after a restart');

    // A stored width below the minimum comes back clamped.
    await app.exec('localStorage.setItem("kelu-pm-sidebar-width", "100"); location.reload();');
    await reachWorkspace(app, cloud);
    assert.equal(await sidebarWidth(app), 200);
  });

  it('shows the load-error screen when the workspace list fails; both connection answers; Try again recovers', async () => {
    await cloud.fault({
      method: 'GET',
      path: '^/workspaces$',
      status: 500,
      body: { status: false, message: 'List is down' },
    });
    await app.exec('location.reload()');
    await app.waitFor(() => present(app, '[data-testid="load-error"]'), {
      timeout: 20000,
      message: 'the load-error screen',
    });
    const screen = await textOf(app, '[data-testid="load-error"]');
    assert.match(screen, /Something went wrong/);
    assert.match(screen, /Try again/);
    assert.match(screen, /Logout/);

    await clickText(app, 'Test Connection');
    await app.waitFor(async () => /Server is reachable\./.test(await bodyText(app)), { message: 'reachable' });

    await cloud.fault({ method: 'HEAD', path: '^/$', status: 503 });
    await clickText(app, 'Test Connection');
    await app.waitFor(async () => /Cannot reach the server\./.test(await bodyText(app)), { message: 'unreachable' });
    await app.screenshot(join(shotDir, 'load-error.png'));

    await cloud.clearFaults();
    await clickText(app, 'Try again');
    await reachWorkspace(app, cloud);
  });

  it('keeps the load-error screen in place while a check against a silent server runs out', async () => {
    await cloud.fault({ method: 'GET', path: '^/workspaces$', status: 500, body: { status: false, message: 'Down' } });
    // The base takes the request and says nothing for longer than the check waits.
    await cloud.fault({ method: 'HEAD', path: '^/$', delayMs: 20000, times: 1 });
    await app.exec('location.reload()');
    await app.waitFor(() => present(app, '[data-testid="load-error"]'), {
      timeout: 20000,
      message: 'the load-error screen',
    });
    // The screen shown now must be the one that shows the result: no skeleton in between.
    await app.exec(`
      window.__errorScreen = document.querySelector('[data-testid="load-error"]');
      window.__sawSkeleton = false;
      new MutationObserver(() => {
        if (document.querySelector('[aria-label="Loading application"]')) window.__sawSkeleton = true;
      }).observe(document.body, { childList: true, subtree: true });`);
    await clickText(app, 'Test Connection');
    assert.equal(
      await present(app, '[data-testid="load-error"] button[aria-busy="true"]'),
      true,
      'busy while checking',
    );
    await app.waitFor(async () => /Cannot reach the server\./.test(await bodyText(app)), {
      message: 'the check to give up',
    });
    const after = await app.exec(`return {
      same: window.__errorScreen === document.querySelector('[data-testid="load-error"]'),
      skeleton: window.__sawSkeleton,
      busy: document.querySelector('[data-testid="load-error"] button[aria-busy="true"]') !== null,
    }`);
    assert.deepEqual(after, { same: true, skeleton: false, busy: false });
    await shootBothThemes(app, 'load-error-silent-server');

    await cloud.clearFaults();
    await clickText(app, 'Try again');
    await reachWorkspace(app, cloud);
  });

  it('shows the unavailable page when the tree fails; Retry brings the workspace back', async () => {
    await cloud.fault({ method: 'GET', path: '^/workspaces/\\d+$', status: 500 });
    await app.exec('location.reload()');
    await app.waitFor(() => present(app, '[data-testid="workspace-unavailable"]'), {
      timeout: 20000,
      message: 'the unavailable page',
    });
    assert.equal(await present(app, '.pm-layout__sidebar'), false, 'no sidebar');
    assert.equal(await present(app, '.pm-toolbar'), false, 'no toolbar');
    assert.match(await textOf(app, '[data-testid="workspace-unavailable"]'), /unavailable/);
    await app.screenshot(join(shotDir, 'unavailable.png'));
    await cloud.clearFaults();
    await clickText(app, 'Retry');
    await reachWorkspace(app, cloud);
  });
});

// ---- the close flow, through a real close request ------------------------------------------

/** The app behind a wrapper that writes its exit code, so a test can read how it ended. */
function exitRecordingBinary() {
  const dir = mkdtempSync(join(tmpdir(), 'kelu-exit-'));
  const codeFile = join(dir, 'code');
  const wrapper = join(dir, 'kelu');
  writeFileSync(wrapper, `#!/bin/sh\n"${appBinary}" "$@"\necho $? > "${codeFile}"\n`);
  chmodSync(wrapper, 0o755);
  return { dir, wrapper, codeFile };
}

async function requestClose(app) {
  const wid = await app.waitFor(() => xdotool('search', '--onlyvisible', '--name', '^Kelu'), { message: 'the window' });
  const id = wid.split('\n')[0];
  await activateWindow(id);
  xdotool('key', '--clearmodifiers', 'alt+F4');
}

async function exitCode(codeFile, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (existsSync(codeFile)) {
      const text = readFileSync(codeFile, 'utf8').trim();
      if (text !== '') return Number(text);
    }
    await sleep(100);
  }
  return null;
}

describe('closing the window', () => {
  let wm;
  const runs = [];

  before(async () => {
    wm = await startWindowManager();
  });

  after(async () => {
    for (const run of runs) {
      await run.app.quit();
      rmSync(run.dir, { recursive: true, force: true });
    }
    await wm?.stop();
  });

  async function start() {
    // A window left by a failed case would take the next close request.
    for (const run of runs) await run.app.quit();
    const rec = exitRecordingBinary();
    const app = await launchApp({ binary: rec.wrapper });
    runs.push({ app, dir: rec.dir });
    await reachWorkspace(app, cloud);
    return { app, codeFile: rec.codeFile };
  }

  async function dirtyTheRequest(app) {
    await app.click('.pm-tree-row--request');
    await app.waitFor(() => present(app, '[data-tour="request-bar"] [aria-label="URL"]'), {
      message: 'the request view',
    });
    await app.type('[data-tour="request-bar"] [aria-label="URL"]', '/edited');
    await app.waitFor(() => present(app, '[aria-label="Unsaved changes"], [title="Unsaved changes"]'), {
      message: 'the dirty mark',
    });
  }

  it('ends with exit code 0 and no question when nothing is unsaved', async () => {
    const { app, codeFile } = await start();
    await requestClose(app);
    assert.equal(await exitCode(codeFile), 0);
  });

  it('asks about a dirty tab: Cancel keeps the window, "Close anyway" ends the program', async () => {
    const { app, codeFile } = await start();
    await dirtyTheRequest(app);
    await requestClose(app);
    await app.waitFor(async () => /You have unsaved changes in one or more tabs\./.test(await bodyText(app)), {
      message: 'the close question',
    });
    await clickText(app, 'Cancel');
    await app.waitFor(async () => !(await present(app, '[role="alertdialog"], [role="dialog"]')), {
      message: 'closed dialog',
    });
    await sleep(500);
    assert.equal(existsSync(codeFile), false, 'the program still runs');

    await requestClose(app);
    await app.waitFor(async () => /Close anyway/.test(await bodyText(app)), { message: 'the close question again' });
    // The program may end before the click is answered.
    await clickText(app, 'Close anyway').catch(() => {});
    assert.equal(await exitCode(codeFile), 0);
  });

  it('asks nothing for a dirty tab that is hidden behind its example tabs', async () => {
    const { app, codeFile } = await start();
    await dirtyTheRequest(app);
    // The tab controller keeps a request's own tab hidden behind its example tabs; hide it so.
    const [tab] = await app.exec('return window.__keluTabs.list()');
    assert.equal(tab.isDirty, true);
    await app.exec('window.__keluTabs.hide(arguments[0])', tab.id);
    assert.deepEqual(await app.exec('return window.__keluTabs.list()'), [{ ...tab, isHidden: true }]);
    await requestClose(app);
    assert.equal(await exitCode(codeFile), 0);
  });
});

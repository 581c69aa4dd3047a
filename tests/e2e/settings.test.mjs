// The settings dialog in the real app: a new member's onboarding (referral page, first tour step),
// every tab in both themes, a custom proxy confirmed through real proxies (Basic credentials with
// a wrong and a right password, and SOCKS5), logged sends in the viewer in the chosen zone, the
// export through the GTK save dialog, and the MCP tab's copy and test against localcloud.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchApp } from './lib/app.mjs';
import { answerFileDialog } from './lib/desktop.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';
import { startAuthProxy, startMicrosocks, TEST_HOST } from './lib/proxies.mjs';
import { replaceText, submitSignIn } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const shotDir = process.env.KELU_E2E_SHOTS || join(here, '../../build/e2e-shots');
const MOBILE = '09127770019';
const PROXY_USER = 'kelu-proxy';
const PROXY_PASS = 'right horse battery';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const pathname = (app) => app.exec('return location.pathname');
const present = (app, css) => app.exec('return document.querySelector(arguments[0]) !== null', css);
const bodyText = (app) => app.exec('return document.body.innerText');
const storedSettings = (app) => app.exec("return JSON.parse(localStorage.getItem('kelu-app-settings') || 'null')");

/** Software rendering paints a moment after the DOM settles. */
async function shot(app, path) {
  await sleep(600);
  await app.screenshot(path);
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
async function byXPath(app, xpath) {
  const el = await app.cmd('POST', '/element', { using: 'xpath', value: xpath });
  return el[ELEMENT];
}
const lit = (t) => (t.includes("'") ? `"${t}"` : `'${t}'`);
async function clickButton(app, name) {
  const id = await byXPath(
    app,
    `//*[(self::button or @role='tab' or @role='switch') and (normalize-space(.)=${lit(name)} or @aria-label=${lit(name)})]`,
  );
  await app.cmd('POST', `/element/${id}/click`, {});
}
async function clickContaining(app, text) {
  const id = await byXPath(app, `//button[contains(normalize-space(.), ${lit(text)})]`);
  await app.cmd('POST', `/element/${id}/click`, {});
}
async function fill(app, label, text) {
  const id = await byXPath(app, `//input[@aria-label=${lit(label)} or @placeholder=${lit(label)}]`);
  await replaceText(app, id, text);
}
/** The username and password fields sit under their visible labels. */
async function fillLabelled(app, label, text) {
  const id = await byXPath(app, `//label[span[normalize-space(.)=${lit(label)}]]//input`);
  await replaceText(app, id, text);
}

async function signInNewMember(app, cloud) {
  await app.waitFor(async () => (await pathname(app)) === '/login' && (await present(app, 'input[name="phone"]')), {
    timeout: 20000,
    message: 'the sign-in page',
  });
  await app.type('input[name="phone"]', MOBILE);
  await submitSignIn(app);
  await app.waitFor(() => present(app, 'input[aria-label="Digit 1"]'), { message: 'the code step' });
  const code = await cloud.lastCode(MOBILE);
  for (let i = 0; i < 6; i++) await app.type(`input[aria-label="Digit ${i + 1}"]`, code[i]);
  await submitSignIn(app);
}

/** Opens Settings from the account control (a popover with a "Settings" item, or the button itself). */
async function openSettings(app) {
  await app.click('[data-tour="account-menu"]');
  await sleep(150);
  if (!(await present(app, '.pm-settings'))) await clickButton(app, 'Settings');
  await app.waitFor(() => present(app, '.pm-settings'), { message: 'the settings dialog' });
}
async function closeSettings(app) {
  await app.keys('\uE00C');
  await app.waitFor(async () => !(await present(app, '.pm-settings')), { message: 'the dialog to close' });
}
async function showTab(app, name) {
  await clickButton(app, name);
  await app.waitFor(
    () => app.exec("return document.querySelector('.pm-settings__tab[data-state=active]')?.textContent", name),
    { message: `tab ${name}` },
  );
  await sleep(250);
}
async function setTheme(app, dark) {
  await showTab(app, 'Appearance');
  await clickContaining(app, dark ? 'Kelu Dark' : 'Kelu Light');
  await app.waitFor(
    async () => (await app.exec("return document.documentElement.classList.contains('dark')")) === dark,
    { message: 'the theme' },
  );
}
const tourTitle = (app) => app.exec("return document.querySelector('.driver-popover-title')?.textContent ?? null");
const dialogTitle = (app) =>
  app.exec("return document.querySelector('[role=dialog]:not(.driver-popover) h2')?.textContent ?? null");
const STEP_1 = 'Step 1 — Create a workspace';

/** Clicks a button of the open dialog the way a pointer does: the driver refuses a covered one. */
async function clickDialogButton(app, name) {
  const id = await byXPath(
    app,
    `//*[@role='dialog' and not(contains(@class, 'driver-popover'))]//button[normalize-space(.)=${lit(name)}]`,
  );
  await app.cmd('POST', `/element/${id}/click`, {});
}

/** The release list the cloud serves from now on. */
async function serveVersions(cloud, versions) {
  const res = await fetch(`http://127.0.0.1:${cloud.controlPort}/app-versions`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ versions }),
  });
  assert.ok(res.ok);
}

/** A fresh start of the interface in `theme` with the tour pending; done once its first step shows. */
async function startWithTour(app, theme, { checkButton = false } = {}) {
  await app.exec(
    `localStorage.setItem('kelu-theme', arguments[0]);
     localStorage.setItem('kelu_pending_tour', '1');
     localStorage.removeItem('kelu_tour_completed');
     localStorage.removeItem('kelu-known-app-version');
     if (arguments[1]) sessionStorage.setItem('kelu-automation-check-updates', '1');
     else sessionStorage.removeItem('kelu-automation-check-updates');
     location.reload();`,
    theme,
    checkButton,
  );
  await app.waitFor(async () => (await tourTitle(app)) === STEP_1, { timeout: 20000, message: 'the tour' });
}

async function confirmProxy(app) {
  await clickButton(app, 'Confirm');
  await sleep(100);
  await app.waitFor(() => app.exec("return !document.querySelector('.pm-settings button[aria-busy]')"), {
    timeout: 25000,
    message: 'the proxy test',
  });
  return app.text('[data-testid="custom-proxy-status"]');
}

describe('settings dialog', { concurrency: false }, () => {
  let cloud;
  let app;
  let authProxy;
  let socks;
  let proxyTestHost = '';

  before(async () => {
    mkdirSync(shotDir, { recursive: true });
    cloud = await startLocalCloud({ port: Number(apiBase.port) });
    authProxy = await startAuthProxy({ username: PROXY_USER, password: PROXY_PASS });
    // microsocks needs a private mount namespace for its hosts file, which needs root.
    socks = process.getuid?.() === 0 ? await startMicrosocks() : null;
    // The app itself cannot resolve TEST_HOST: a proxy test that went direct would fail.
    app = await launchApp();
    // This file starts signed out: a session an earlier file left in the shared Secret Service
    // would meet this run's localcloud, be rejected and leave the "Session expired" dialog open.
    await app.invoke('delete_credential_cmd', { name: 'memberSession' });
    // The tests' first wait must meet the reloaded page, not the sign-in page shown before it.
    await app.exec('window.__keluBeforeReload = true; location.reload();');
    await app.waitFor(() => app.exec('return !window.__keluBeforeReload && document.readyState === "complete"'), {
      message: 'the reloaded page',
    });
  });

  after(async () => {
    // The Secret Service is shared by every file of the run: leave it as found.
    for (const name of ['memberSession', 'customProxyPassword']) {
      await app?.invoke('delete_credential_cmd', { name }).catch(() => {});
    }
    await app?.quit();
    await authProxy?.stop();
    await socks?.stop();
    await cloud?.stop();
  });

  it('leads a new member through the referral page to the first tour step', async () => {
    await signInNewMember(app, cloud);
    await app.waitFor(async () => (await pathname(app)) === '/referral', { timeout: 15000, message: '/referral' });
    await app.waitFor(() => present(app, '[data-testid="referral-page"]'), { message: 'the referral page' });
    assert.match(await bodyText(app), /Have a referral code\?/);
    await app.waitFor(async () => (await bodyText(app)).includes(MOBILE), { message: 'the account line' });
    await shot(app, join(shotDir, 'referral.png'));
    await clickButton(app, 'Skip for now');
    await app.waitFor(async () => (await pathname(app)) === '/', { message: 'home' });
    assert.equal(await app.exec("return localStorage.getItem('kelu_referral_skipped')"), '1');
    await app.waitFor(async () => (await tourTitle(app)) === 'Step 1 — Create a workspace', {
      timeout: 15000,
      message: 'the first tour step',
    });
    const dark = await app.exec("return document.documentElement.classList.contains('dark')");
    const theme = dark ? 'dark' : 'light';
    await shot(app, join(shotDir, `tour-step1-${theme}.png`));
    await clickButton(app, 'Next →');
    await app.waitFor(async () => (await tourTitle(app)) !== 'Step 1 — Create a workspace', { message: 'step 2' });
    await sleep(300);
    await shot(app, join(shotDir, `tour-next-${theme}.png`));
    await clickButton(app, 'Skip tour');
    await app.waitFor(async () => (await tourTitle(app)) === null, { message: 'the tour to end' });
    assert.equal(await app.exec("return localStorage.getItem('kelu_tour_completed')"), '1');
    assert.equal(await app.exec("return localStorage.getItem('kelu_pending_tour')"), null);
  });

  it('shows an update offer that opens during the tour above it, taking the pointer and the keys', async () => {
    await serveVersions(cloud, [
      {
        version: '9.9.9',
        status: 'latest',
        windows_url: '',
        mac_url: '',
        linux_url: `http://127.0.0.1:${cloud.port}/releases/missing.bin`,
        description: 'Offered while the tour shows.',
      },
    ]);
    for (const theme of ['dark', 'light']) {
      await startWithTour(app, theme);
      // The silent check offers the release 4 s after the list has loaded: over the running tour.
      await app.waitFor(async () => (await dialogTitle(app)) === 'Version 9.9.9 is available', {
        timeout: 20000,
        message: 'the offer',
      });
      await shot(app, join(shotDir, `tour-update-offer-${theme}.png`));
      if (theme === 'dark') {
        const focused = () =>
          app.exec(
            `const d = document.querySelector('[role=dialog]:not(.driver-popover)');
             return d && d.contains(document.activeElement) ? document.activeElement.outerHTML : null;`,
          );
        const first = await focused();
        await app.keys('\uE004');
        const next = await focused();
        assert.ok(next && next !== first, `Tab moves within the dialog: ${first} -> ${next}`);
        await app.keys('\uE014');
        await app.keys('\uE00C');
      } else {
        await clickDialogButton(app, 'Download');
        await app.waitFor(async () => (await dialogTitle(app)) === 'Download failed', { message: 'the download' });
        await clickDialogButton(app, 'Later');
      }
      await app.waitFor(async () => (await dialogTitle(app)) === null, { message: 'the offer to close' });
      // Neither the arrow nor Escape nor the clicks reached the tour.
      assert.equal(await tourTitle(app), STEP_1);
      assert.equal(await app.exec("return localStorage.getItem('kelu_tour_completed')"), null);
    }
    await clickButton(app, 'Skip tour');
    await app.waitFor(async () => (await tourTitle(app)) === null, { message: 'the tour to end' });
    await serveVersions(cloud, [{ version: config.version, status: 'latest', linux_url: '' }]);
  });

  it('shows the self-update dialog that opens during the tour above it as well', async () => {
    for (const theme of ['dark', 'light']) {
      await startWithTour(app, theme, { checkButton: true });
      await app.waitFor(
        () =>
          app.exec(
            `const b = [...document.querySelectorAll('button')].find((x) => x.textContent.startsWith('Check for updates'));
             b?.click();
             return !!b;`,
          ),
        { message: 'the check button' },
      );
      // No manifest is served here: the signed check fails, and its dialog says so.
      await app.waitFor(async () => (await dialogTitle(app)) === 'Something went wrong', {
        timeout: 30000,
        message: 'the self-update dialog',
      });
      await shot(app, join(shotDir, `tour-self-update-${theme}.png`));
      await clickDialogButton(app, 'Dismiss');
      await app.waitFor(async () => (await dialogTitle(app)) === null, { message: 'the dialog to close' });
      assert.equal(await tourTitle(app), STEP_1);
      assert.equal(await app.exec("return localStorage.getItem('kelu_tour_completed')"), null);
    }
    await clickButton(app, 'Skip tour');
    await app.waitFor(async () => (await tourTitle(app)) === null, { message: 'the tour to end' });
    await app.exec("sessionStorage.removeItem('kelu-automation-check-updates'); location.reload();");
    await app.waitFor(() => present(app, '[data-tour="account-menu"]'), { timeout: 20000, message: 'the workspace' });
  });

  it('marks the tour completed when "Skip tour" is pressed the moment the first step shows', async () => {
    await app.exec("localStorage.removeItem('kelu_tour_completed')");
    await openSettings(app);
    await showTab(app, 'Help');
    await app.exec(`
      window.__skipped = false;
      const skip = () => {
        const b = document.querySelector('.driver-popover .pm-tour__skip');
        if (!b || window.__skipped) return;
        window.__skipped = true;
        b.click();
      };
      new MutationObserver(skip).observe(document.body, { childList: true, subtree: true });`);
    await clickButton(app, 'Start onboarding');
    await app.waitFor(() => app.exec('return window.__skipped'), { message: 'the tour to show and be skipped' });
    await app.waitFor(async () => (await tourTitle(app)) === null, { message: 'the tour to end' });
    assert.equal(await app.exec("return localStorage.getItem('kelu_tour_completed')"), '1');
    assert.equal(await app.exec("return localStorage.getItem('kelu_pending_tour')"), null);
  });

  it('shows every tab in both themes', async () => {
    await openSettings(app);
    for (const dark of [true, false]) {
      await setTheme(app, dark);
      const theme = dark ? 'dark' : 'light';
      for (const [tab, file] of [
        ['Appearance', 'appearance'],
        ['Network', 'network'],
        ['Request logs', 'logs'],
        ['MCP Server', 'mcp'],
        ['Help', 'help'],
      ]) {
        await showTab(app, tab);
        await shot(app, join(shotDir, `settings-${file}-${theme}.png`));
      }
    }
    await showTab(app, 'Network');
    const text = await bodyText(app);
    proxyTestHost = /Confirm tests the proxy by loading (\S+) through it/.exec(text)?.[1] ?? '';
    assert.ok(proxyTestHost, 'the proxy-test site is named');
  });

  it('confirms a Basic proxy only with the right password, which goes to the credential store', async (t) => {
    if (proxyTestHost !== TEST_HOST) {
      t.skip(`the build's proxy test address must be on ${TEST_HOST} (KELU_PROXY_TEST_URL), not ${proxyTestHost}`);
      return;
    }
    await showTab(app, 'Network');
    await fill(app, 'Custom proxy URL for requests', authProxy.url);
    await fillLabelled(app, 'Username', PROXY_USER);
    await fillLabelled(app, 'Password', 'wrong');
    assert.equal(await confirmProxy(app), 'Proxy authentication failed. Check username and password.');
    assert.ok(authProxy.refused.length >= 1, 'the proxy was asked');
    assert.equal((await storedSettings(app))?.state?.customProxyUrl ?? '', '');
    const none = await app.invoke('read_credential_cmd', { name: 'customProxyPassword' });
    assert.ok(none.ok && !none.value, 'nothing stored');

    await fillLabelled(app, 'Password', PROXY_PASS);
    assert.equal(await confirmProxy(app), `Connected. ${TEST_HOST} responded with HTTP 200.`);
    assert.ok(
      authProxy.seen.some((u) => u.includes(`${TEST_HOST}:`)),
      'forwarded through the proxy',
    );
    const stored = await storedSettings(app);
    assert.equal(stored.state.customProxyUrl, authProxy.url);
    assert.equal(stored.state.customProxyUsername, PROXY_USER);
    assert.ok(!JSON.stringify(stored).includes(PROXY_PASS), 'no password in local storage');
    await app.waitFor(
      async () => (await app.invoke('read_credential_cmd', { name: 'customProxyPassword' })).value === PROXY_PASS,
      { message: 'the password in the credential store' },
    );

    // An unconfirmed edit is dropped when the tab is shown again.
    await fill(app, 'Custom proxy URL for requests', 'http://127.0.0.1:1');
    await showTab(app, 'Help');
    await showTab(app, 'Network');
    assert.equal(await app.text('[data-testid="custom-proxy-status"]'), `Active: ${authProxy.url}`);
  });

  it('confirms a SOCKS5 proxy that resolves the name itself', async (t) => {
    if (proxyTestHost !== TEST_HOST || !socks) {
      t.skip(socks ? `the build's proxy test address must be on ${TEST_HOST}` : 'needs root for microsocks');
      return;
    }
    await showTab(app, 'Network');
    await fill(app, 'Custom proxy URL for requests', socks.url);
    await fillLabelled(app, 'Username', '');
    await fillLabelled(app, 'Password', '');
    assert.equal(await confirmProxy(app), `Connected. ${TEST_HOST} responded with HTTP 200.`);
    assert.equal((await storedSettings(app)).state.customProxyUrl, socks.url);
    await app.waitFor(
      async () => (await app.invoke('read_credential_cmd', { name: 'customProxyPassword' })).value === null,
      { message: 'the old password removed' },
    );
    await fill(app, 'Custom proxy URL for requests', 'ftp://127.0.0.1:21');
    assert.match(await confirmProxy(app), /^Unsupported proxy scheme/);
    assert.equal((await storedSettings(app)).state.customProxyUrl, socks.url);
  });

  it('lists logged sends in the chosen zone and exports them through the save dialog', async () => {
    const send = (url) =>
      app.invoke('send_http_request', {
        requestId: `e2e-${Math.random()}`,
        method: 'get',
        url,
        headers: {},
        body: null,
        multipartParts: null,
        useSystemProxy: false,
        customProxyUrl: null,
        customProxyUsername: null,
        customProxyPassword: null,
        logRequest: true,
      });
    const origin = `http://127.0.0.1:${apiBase.port}`;
    assert.equal((await send(`${origin}/api/users/ping`)).ok, true);
    assert.equal((await send(`${origin}/nothing-here`)).ok, true);
    await showTab(app, 'Request logs');
    await app.exec(
      `const s = document.querySelector('select[aria-label="Log timezone"]');
       s.value = 'Asia/Tokyo'; s.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await showTab(app, 'Help');
    await showTab(app, 'Request logs');
    const list = await app.waitFor(
      async () => {
        const text = await app.text('[data-testid="request-log-list"]');
        return text.includes('/nothing-here') ? text : null;
      },
      { message: 'the two sends in the list' },
    );
    assert.match(list, /GMT\+9\s*404\s*GET/);
    assert.match(list, /GMT\+9\s*200\s*GET/);
    assert.match(list, /GMT\+9/);
    assert.ok(!list.includes('proxy-test') && !list.includes(TEST_HOST), 'the proxy test is not logged');
    const shownTimes = await app.exec(
      "return [...document.querySelectorAll('.pm-log__time')].map((e) => e.textContent)",
    );
    await shot(app, join(shotDir, 'settings-logs-entries-light.png'));

    const target = join(app.home, 'Documents', 'exported-logs.json');
    await clickButton(app, 'Export logs');
    await answerFileDialog('Save', target);
    // The file is written in place: wait until it holds the whole document.
    const doc = await app.waitFor(() => (existsSync(target) ? JSON.parse(readFileSync(target, 'utf8')) : null), {
      timeout: 10000,
      message: 'the exported file',
    });
    assert.deepEqual(Object.keys(doc), ['exportedAt', 'timeZone', 'count', 'logs']);
    assert.equal(doc.timeZone, 'Asia/Tokyo');
    assert.equal(doc.count, doc.logs.length);
    assert.deepEqual(
      doc.logs.map((l) => l.timestampLocal),
      shownTimes,
    );
    assert.equal(doc.logs[0].url, `${origin}/nothing-here`);
    // Each entry keeps the log line's member order, as the host wrote it, with the local time last.
    const members = ['timestampUtc', 'method', 'url', 'status', 'statusText', 'timeMs', 'sizeBytes', 'clientIp'];
    members.push('userId', 'userLabel', 'useProxy', 'error', 'timestampLocal');
    for (const entry of doc.logs) assert.deepEqual(Object.keys(entry), members);
    await app.waitFor(async () => (await bodyText(app)).includes('Request logs exported'), { message: 'the toast' });
  });

  it('copies the MCP config with the real token and tests the server', async () => {
    await showTab(app, 'MCP Server');
    await clickButton(app, 'Enable Kelu MCP Server');
    await app.waitFor(async () => (await bodyText(app)).includes('Token linked from session'), { message: 'MCP on' });
    const token = (await app.invoke('read_credential_cmd', { name: 'memberSession' })).value;
    assert.match(token, /^[0-9a-f]{64}$/);
    assert.ok(!(await bodyText(app)).includes(token), 'the token is never drawn');
    await clickButton(app, 'Claude');
    await clickButton(app, 'Copy Config');
    await app.waitFor(async () => (await bodyText(app)).includes('Copied'), { message: 'Copied' });
    const clip = execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });
    const parsed = JSON.parse(clip);
    assert.equal(parsed.mcpServers.kelu.args.at(-1), `Authorization: Bearer ${token}`);

    await clickButton(app, 'Test MCP');
    const result = await app.waitFor(
      () => app.exec('return document.querySelector(\'[data-testid="mcp-test-result"]\')?.textContent ?? null'),
      { timeout: 15000, message: 'the MCP check' },
    );
    assert.equal(result, 'Connected • 2 MCP tools ready');
    await shot(app, join(shotDir, 'settings-mcp-on-light.png'));
  });

  it('restarts the tour from Help, in the other theme', async () => {
    await setTheme(app, true);
    await showTab(app, 'Help');
    await clickButton(app, 'Start onboarding');
    await app.waitFor(async () => !(await present(app, '.pm-settings')), { message: 'the dialog to close' });
    await app.waitFor(async () => (await tourTitle(app)) === 'Step 1 — Create a workspace', {
      message: 'the restarted tour',
    });
    await sleep(300);
    await shot(app, join(shotDir, 'tour-step1-dark.png'));
    await clickButton(app, 'Next →');
    await app.waitFor(async () => (await tourTitle(app)) !== 'Step 1 — Create a workspace', { message: 'next' });
    await sleep(300);
    await shot(app, join(shotDir, 'tour-next-dark.png'));
    await clickButton(app, 'Skip tour');
    await app.waitFor(async () => (await tourTitle(app)) === null, { message: 'the tour to end' });
    void closeSettings;
  });
});

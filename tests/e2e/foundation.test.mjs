// The web foundation in the real app: boot order and routes, the session and proxy password in
// the credential store, the settings record across restarts, the theme tokens and the guards.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chord, Key, launchApp, restartApp } from './lib/app.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const shotDir = process.env.KELU_E2E_SHOTS || join(here, '../../build/e2e-shots');

const TOKEN = 'e2e-member-token-5f1c';

// A loopback stand-in for the three cloud calls the home page makes, recording who asked.
function startCloudStub() {
  const seen = [];
  const server = createServer((req, res) => {
    seen.push({ method: req.method, url: req.url, authorization: req.headers.authorization ?? '' });
    const path = (req.url ?? '').split('?')[0].slice(apiBase.pathname.replace(/\/$/, '').length);
    const reply = (status, body) => {
      res.writeHead(status, { 'content-type': 'application/json' });
      res.end(JSON.stringify(body));
    };
    if (req.headers.authorization !== `Bearer ${TOKEN}`)
      return reply(401, { status: false, message: 'Unauthenticated.' });
    if (path === '/workspaces') {
      return reply(200, {
        status: true,
        message: '',
        data: { workspaces: [{ id: 1, slug: 'main', name: 'Main', created_at: '2026-01-01' }], invited_workspaces: [] },
      });
    }
    if (path === '/userInfo') return reply(200, { status: true, data: { name: 'E2E Member', mobile: '09120000000' } });
    return reply(200, { status: true, message: '', data: [] });
  });
  return new Promise((resolve, reject) => {
    server.once('error', (e) => reject(new Error(`cannot serve the cloud stub on ${apiBase.host}: ${e.message}`)));
    server.listen(Number(apiBase.port), apiBase.hostname, () => resolve({ server, seen }));
  });
}

const pathname = (app) => app.exec('return location.pathname');
const byTestId = (app, id) => app.exec('return document.querySelector(arguments[0]) !== null', `[data-testid="${id}"]`);
const rootToken = (app, name) =>
  app.exec('return getComputedStyle(document.documentElement).getPropertyValue(arguments[0]).trim()', name);

async function waitForSignIn(app) {
  await app.waitFor(
    async () =>
      (await pathname(app)) === '/login' &&
      (await app.exec('return !!document.querySelector(\'input[name="phone"]\')')),
    {
      timeout: 15000,
    },
  );
}

async function readCredential(app, name) {
  const r = await app.invoke('read_credential_cmd', { name });
  assert.equal(r.ok, true, `reading ${name}: ${r.error}`);
  return r.value;
}

describe('web foundation', () => {
  let app;
  let cloud;

  // The keyring outlives each app (one Secret Service for the whole run): start and end clean.
  const forgetCredentials = async () => {
    for (const name of ['memberSession', 'customProxyPassword']) await app.invoke('delete_credential_cmd', { name });
  };

  before(async () => {
    cloud = await startCloudStub();
    app = await launchApp();
    await forgetCredentials();
    app = await restartApp(app);
  });

  after(async () => {
    if (app) {
      await forgetCredentials().catch(() => {});
      await app.quit();
    }
    cloud?.server.close();
  });

  it('boots to the sign-in page without a session, titled Kelu', async () => {
    await waitForSignIn(app);
    assert.equal(await app.exec('return document.title'), 'Kelu');
    assert.equal(await app.exec("return localStorage.getItem('memberSession')"), null);
  });

  it('switching the theme changes the colour tokens', async () => {
    mkdirSync(shotDir, { recursive: true });
    const choose = async (label) => {
      await app.click('button[aria-label^="Theme:"]');
      await app.waitFor(() => app.exec('return !!document.querySelector(\'[role="menuitemradio"]\')'));
      await app.exec(
        `const item = [...document.querySelectorAll('[role="menuitemradio"]')].find((el) => el.textContent.trim() === arguments[0]);
         item.click(); return true;`,
        label,
      );
    };
    await choose('Light');
    await app.waitFor(async () => (await rootToken(app, '--pm-bg')) === '#f0f0f0');
    assert.equal(await app.exec("return document.documentElement.classList.contains('dark')"), false);
    assert.equal(await rootToken(app, '--pm-text'), '#1a1a1a');
    assert.equal(await app.exec("return localStorage.getItem('kelu-theme')"), 'light');
    assert.equal(
      await app.exec('return document.querySelector(\'button[aria-label^="Theme:"]\').getAttribute("aria-label")'),
      'Theme: Light (light)',
    );
    await app.screenshot(join(shotDir, 'foundation-light.png'));

    await choose('Dark');
    await app.waitFor(async () => (await rootToken(app, '--pm-bg')) === '#1c1c1c');
    assert.equal(await app.exec("return document.documentElement.classList.contains('dark')"), true);
    assert.equal(await rootToken(app, '--pm-text'), '#ededed');
    assert.equal(await rootToken(app, '--pm-orange'), '#ff6c37');
    assert.equal(await app.exec('return document.documentElement.style.colorScheme'), 'dark');
    await app.screenshot(join(shotDir, 'foundation-dark.png'));
  });

  it('the guards stop reload, devtools and history keys and the browser menu outside fields', async () => {
    const prevented = await app.exec(`
      const field = document.querySelector('input[name="phone"]');
      const press = (target, code, mods = {}) => {
        const e = new KeyboardEvent('keydown', { code, bubbles: true, cancelable: true, ...mods });
        target.dispatchEvent(e);
        return e.defaultPrevented;
      };
      const menu = (target) => {
        const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        target.dispatchEvent(e);
        return e.defaultPrevented;
      };
      return {
        f5: press(document.body, 'F5'),
        f12: press(document.body, 'F12'),
        ctrlR: press(field, 'KeyR', { ctrlKey: true }),
        ctrlShiftR: press(field, 'KeyR', { ctrlKey: true, shiftKey: true }),
        ctrlShiftI: press(document.body, 'KeyI', { ctrlKey: true, shiftKey: true }),
        ctrlShiftC: press(field, 'KeyC', { ctrlKey: true, shiftKey: true }),
        ctrlC: press(field, 'KeyC', { ctrlKey: true }),
        ctrlV: press(field, 'KeyV', { ctrlKey: true }),
        shiftEnter: press(field, 'Enter', { shiftKey: true }),
        altLeft: press(document.body, 'ArrowLeft', { altKey: true }),
        ctrlBracket: press(document.body, 'BracketLeft', { ctrlKey: true }),
        browserBack: press(document.body, 'BrowserBack'),
        menuOnPage: menu(document.body),
        menuInField: menu(field),
      };`);
    assert.deepEqual(prevented, {
      f5: true,
      f12: true,
      ctrlR: true,
      ctrlShiftR: true,
      ctrlShiftI: true,
      ctrlShiftC: true,
      ctrlC: false,
      ctrlV: false,
      shiftEnter: false,
      altLeft: true,
      ctrlBracket: true,
      browserBack: true,
      menuOnPage: true,
      menuInField: false,
    });

    // Real key presses and a history step leave the page where it is: a marker set on this page
    // survives, which a reload or a navigation away would have wiped.
    await app.exec('window.__foundationMarker = "still here"; return 1');
    await app.click('input[name="phone"]');
    await app.keys(chord(Key.control, 'r'));
    await app.keys(chord(Key.control, Key.shift, 'r'));
    await app.keys(Key.f5);
    await app.keys(chord(Key.alt, '\uE012')); // Alt+ArrowLeft
    await app.exec('history.back(); return 1');
    const roundTrip = await app.invoke('read_credential_cmd', { name: 'memberSession' });
    assert.equal(roundTrip.ok, true);
    await app.type('input[name="phone"]', '0912');
    assert.equal(await app.exec('return window.__foundationMarker'), 'still here');
    assert.equal(await pathname(app), '/login');
    assert.equal(await app.exec('return document.querySelector(\'input[name="phone"]\').value'), '0912');
  });

  it('a session in the credential store opens the workspace and carries its token', async () => {
    const written = await app.invoke('write_credential_cmd', { name: 'memberSession', secret: TOKEN });
    assert.equal(written.ok, true, written.error);
    app = await restartApp(app);
    await app.waitFor(() => byTestId(app, 'workspace-page'), { timeout: 15000 });
    await app.waitFor(
      () => cloud.seen.some((r) => r.url.endsWith('/workspaces') && r.authorization === `Bearer ${TOKEN}`),
      { timeout: 15000, message: `the workspace list asked for with the stored token: ${JSON.stringify(cloud.seen)}` },
    );
    assert.equal(await pathname(app), '/');
  });

  it('moves a legacy local-storage session into the credential store', async () => {
    assert.equal((await app.invoke('delete_credential_cmd', { name: 'memberSession' })).ok, true);
    await app.exec(
      "localStorage.setItem('memberSession', JSON.stringify({ member_token: arguments[0] })); return 1",
      TOKEN,
    );
    app = await restartApp(app);
    await app.waitFor(() => byTestId(app, 'workspace-page'), { timeout: 15000 });
    assert.equal(await app.exec("return localStorage.getItem('memberSession')"), null);
    assert.equal(await readCredential(app, 'memberSession'), TOKEN);
    assert.equal(await pathname(app), '/');
  });

  it('the settings record survives restarts; an old record is migrated and its password moved', async () => {
    await app.exec(
      `localStorage.setItem('kelu-app-settings', JSON.stringify({ version: 3, state: {
         useSystemProxyForApp: true, customProxyUrl: 'http://127.0.0.1:3128', customProxyUsername: 'bob',
         customProxyPassword: 'e2e-proxy-secret', logTimezone: 'Asia/Tokyo', mcpEnabled: true } }));
       localStorage.setItem('kelu-theme', 'light');
       return 1`,
    );
    assert.equal((await app.invoke('delete_credential_cmd', { name: 'customProxyPassword' })).ok, true);
    app = await restartApp(app);
    await app.waitFor(() => byTestId(app, 'workspace-page'), { timeout: 15000 });
    const expected = {
      version: 4,
      state: {
        useSystemProxyForRequests: false,
        useSystemProxyForApp: true,
        customProxyUrl: 'http://127.0.0.1:3128',
        customProxyUsername: 'bob',
        logTimezone: 'Asia/Tokyo',
        mcpEnabled: false,
      },
    };
    const record = async () => JSON.parse(await app.exec("return localStorage.getItem('kelu-app-settings')"));
    assert.deepEqual(await record(), expected);
    await app.waitFor(async () => (await readCredential(app, 'customProxyPassword')) === 'e2e-proxy-secret');

    app = await restartApp(app);
    await app.waitFor(() => byTestId(app, 'workspace-page'), { timeout: 15000 });
    assert.deepEqual(await record(), expected);
    assert.equal(await readCredential(app, 'customProxyPassword'), 'e2e-proxy-secret');
    // The stored theme is applied before the first frame and kept across the restart.
    assert.equal(await app.exec("return document.documentElement.classList.contains('dark')"), false);
  });

  it('paths outside the route table render no page', async () => {
    await app.exec("history.pushState(null, '', '/nowhere'); dispatchEvent(new PopStateEvent('popstate')); return 1");
    await app.waitFor(async () => !(await byTestId(app, 'workspace-page')));
    assert.equal(await app.exec("return document.getElementById('root').innerText.trim()"), '');
  });
});

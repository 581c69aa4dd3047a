// Live sync between two running apps (two HOME folders, two members of one workspace) against
// localcloud: renames and deletes made in A reach B's tree and tabs, a dirty tab in B keeps its
// edits and asks before overwriting, and a dropped or silent socket shows the banner in B until
// it recovers and reloads the tree. Screenshots of the chip states, the banner and the dialogs.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchApp } from './lib/app.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';
import { clickButton, mutate, openRequest, present, replaceText, selectTab, signIn } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const shots = process.env.KELU_SCREENSHOT_DIR || join(here, '../../build/e2e-screenshots');
const OWNER = '09127770031';
const GUEST = '09127770032';

async function rest(cloud, token, method, path, body) {
  const res = await fetch(`${cloud.baseUrl}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  assert.ok(res.ok, `${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  return json.data;
}

/** The request rows of the tree: id and the text shown. */
const treeRows = (app) =>
  app.exec(`return [...document.querySelectorAll('.pm-tree-row--request[data-request-id]')].map((r) => ({
    id: Number(r.getAttribute('data-request-id')), text: r.textContent.trim() }))`);
const rowText = async (app, id) => (await treeRows(app)).find((r) => r.id === id)?.text ?? null;

/** The tabs of the strip: title, active, dirty. */
const strip = (app) =>
  app.exec(`return [...document.querySelectorAll('[role="tab"][data-tab-id]')].map((t) => ({
    title: t.querySelector('.kelu-tab__title')?.textContent ?? t.getAttribute('title'),
    active: t.getAttribute('aria-selected') === 'true',
    dirty: !!t.querySelector('.kelu-tab__dirty'),
    draft: !!t.querySelector('.kelu-tab__badge--draft'),
  }))`);
const tabTitles = async (app) => (await strip(app)).map((t) => t.title);

const URL_FIELD = '[data-tour="request-bar"] input[aria-label="URL"]';
async function setUrl(app, text) {
  const id = await app.find(URL_FIELD);
  await replaceText(app, id, text);
}
const urlValue = (app) => app.exec('return document.querySelector(arguments[0])?.value ?? null', URL_FIELD);
const dialogText = (app) =>
  app.exec(`const d = document.querySelector('[role="dialog"]'); return d ? d.textContent : null`);
const live = (app) => app.exec('return window.__keluLive.state()');
const chip = (app) =>
  app.exec(`const c = document.querySelector('[data-tour="realtime-status-btn"]');
    return c ? { text: c.textContent, label: c.getAttribute('aria-label'), cls: c.className } : null`);
const banner = (app) =>
  app.exec(
    `return [...document.querySelectorAll('[role="alert"]')].find((a) => a.classList.contains('pm-livesync-banner'))?.textContent ?? null`,
  );

async function chooseTheme(app, label) {
  await app.click('button[aria-label^="Theme:"]');
  await app.waitFor(() => app.exec('return !!document.querySelector(\'[role="menuitemradio"]\')'));
  await app.exec(
    `[...document.querySelectorAll('[role="menuitemradio"]')].find((el) => el.textContent.trim() === arguments[0]).click();`,
    label,
  );
  await app.waitFor(
    () => app.exec('return document.documentElement.classList.contains("dark") === arguments[0]', label === 'Dark'),
    { message: `the ${label} theme` },
  );
}

const waitLive = (app, who) =>
  app.waitFor(async () => (await chip(app))?.text === 'Live', { timeout: 30000, message: `${who} live` });

describe('live sync between two apps', () => {
  let cloud;
  let a;
  let b;
  let ownerToken;
  let wid;
  let folderId;
  const ids = {};

  before(async () => {
    mkdirSync(shots, { recursive: true });
    cloud = await startLocalCloud({ port: Number(apiBase.port) });
    ownerToken = (await cloud.createMember(OWNER, { name: 'Owner' })).token;
    const guestToken = (await cloud.createMember(GUEST, { name: 'Guest' })).token;
    wid = (await rest(cloud, ownerToken, 'GET', '/workspaces')).workspaces[0].id;
    const tree = await rest(cloud, ownerToken, 'GET', `/workspaces/${wid}`);
    folderId = tree.projects[0].folders[0].id;
    for (const name of ['Orders', 'Invoices', 'Refunds', 'Users']) {
      ids[name] = (
        await rest(cloud, ownerToken, 'POST', `/folder/${folderId}/requests`, {
          name,
          method: 'GET',
          url: `https://api.example/${name.toLowerCase()}`,
          params: '[]',
          headers: '[]',
          body_type: 'none',
          body: '',
        })
      ).id;
    }
    // The guest works only in the owner's workspace.
    for (const w of (await rest(cloud, guestToken, 'GET', '/workspaces')).workspaces) {
      await rest(cloud, guestToken, 'DELETE', `/workspaces/${w.id}`);
    }
    await rest(cloud, ownerToken, 'POST', `/workspace/${wid}/invitations`, { mobile: GUEST });
    const [invitation] = await rest(cloud, guestToken, 'GET', '/invitations');
    await rest(cloud, guestToken, 'PATCH', `/invitations/${invitation.id}`, { status: 'accepted' });

    a = await launchApp();
    b = await launchApp();
    await signIn(a, cloud, OWNER);
    await signIn(b, cloud, GUEST);
    await waitLive(a, 'A');
    await waitLive(b, 'B');
    await b.waitFor(async () => (await cloud.subscriptions())[`private-workspace.${wid}`] === 2, {
      timeout: 20000,
      message: 'both apps on the workspace channel',
    });
  });

  after(async () => {
    await a?.quit();
    await b?.quit();
    await cloud?.stop();
  });

  it('keeps no decoration of the live workspace running endlessly', async () => {
    // Without GPU compositing a running animation keeps the window repainting.
    const endless = await b.exec(
      'return document.getAnimations().filter((a) => a.effect.getComputedTiming().iterations === Infinity).map((a) => a.animationName ?? String(a.id))',
    );
    assert.deepEqual(endless, []);
  });

  it('shows a rename made in A in B’s tree and in B’s clean tab', async () => {
    await openRequest(b, ids.Orders);
    await b.waitFor(async () => (await tabTitles(b)).includes('Orders'), { message: 'the Orders tab' });
    await mutate(a, 'updateRequest', [wid], { folderId, requestId: ids.Orders, fields: { name: 'Orders (renamed)' } });
    await b.waitFor(async () => (await rowText(b, ids.Orders))?.includes('Orders (renamed)'), {
      message: 'the renamed tree row in B',
    });
    await b.waitFor(async () => (await tabTitles(b)).includes('Orders (renamed)'), { message: 'the renamed tab in B' });
    const tab = (await strip(b)).find((t) => t.title === 'Orders (renamed)');
    assert.equal(tab.dirty, false);
    await b.screenshot(join(shots, 'live-chip-live.png'));
  });

  it('keeps the edits of a dirty tab and asks before overwriting the newer copy', async () => {
    await openRequest(b, ids.Invoices);
    await selectTab(b, 'Invoices');
    await b.waitFor(async () => (await urlValue(b)) === 'https://api.example/invoices', { message: 'the URL' });
    await setUrl(b, 'https://b.example/edited');
    await b.waitFor(async () => (await strip(b)).find((t) => t.title === 'Invoices')?.dirty, { message: 'dirty' });
    await mutate(a, 'updateRequest', [wid], { folderId, requestId: ids.Invoices, fields: { name: 'Invoices v2' } });
    await b.waitFor(async () => (await tabTitles(b)).includes('Invoices v2'), { message: 'the title follows' });
    // Past the debounced refetch: the edits are still there.
    await new Promise((r) => setTimeout(r, 600));
    assert.equal(await urlValue(b), 'https://b.example/edited');
    assert.equal((await strip(b)).find((t) => t.title === 'Invoices v2').dirty, true);

    await clickButton(b, 'Save', '[data-tour="request-bar"]');
    await b.waitFor(async () => (await dialogText(b))?.includes('Newer copy on the server'), {
      message: 'the question',
    });
    assert.match(await dialogText(b), /Server copy.*Invoices v2.*GET https:\/\/api\.example\/invoices/);
    await new Promise((r) => setTimeout(r, 400));
    await b.screenshot(join(shots, 'live-save-conflict-light.png'));
    // The theme menu sits behind the modal: the dark look is switched on the root for this shot.
    await b.exec("document.documentElement.classList.add('dark')");
    await new Promise((r) => setTimeout(r, 400));
    await b.screenshot(join(shots, 'live-save-conflict-dark.png'));
    await b.exec("document.documentElement.classList.remove('dark')");
    await clickButton(b, 'Keep editing', '[role="dialog"]');
    await b.waitFor(async () => (await dialogText(b)) === null, { message: 'the question closed' });
    let saved = await rest(cloud, ownerToken, 'GET', `/workspaces/${wid}`);
    const invoices = () => saved.projects[0].folders[0].requests.find((r) => r.id === ids.Invoices);
    assert.equal(invoices().url, 'https://api.example/invoices');
    assert.equal(await urlValue(b), 'https://b.example/edited');

    await clickButton(b, 'Save', '[data-tour="request-bar"]');
    await b.waitFor(async () => (await dialogText(b))?.includes('Newer copy on the server'), {
      message: 'asked again',
    });
    await clickButton(b, 'Overwrite', '[role="dialog"]');
    // The tab's own copy, its name included, is what was saved.
    await b.waitFor(async () => (await strip(b)).some((t) => t.title === 'Invoices' && !t.dirty), {
      message: 'saved and clean',
    });
    saved = await rest(cloud, ownerToken, 'GET', `/workspaces/${wid}`);
    assert.equal(invoices().url, 'https://b.example/edited');
    // A got B's save back over live sync.
    await a.waitFor(
      () =>
        a
          .exec(
            `const tree = window.__keluCloud.data(['workspace', arguments[0]]);
           const r = tree && tree.projects[0].folders[0].requests.find((x) => x.id === arguments[1]);
           return r ? r.url : null;`,
            wid,
            ids.Invoices,
          )
          .then((url) => url === 'https://b.example/edited'),
      { message: 'A sees B’s save' },
    );
  });

  it('closes B’s clean tab of a request deleted in A and detaches a dirty one', async () => {
    await openRequest(b, ids.Refunds);
    await openRequest(b, ids.Users);
    await selectTab(b, 'Users');
    await b.waitFor(async () => (await urlValue(b)) === 'https://api.example/users', { message: 'the Users URL' });
    await setUrl(b, 'https://b.example/users-draft');
    await b.waitFor(async () => (await strip(b)).find((t) => t.title === 'Users')?.dirty, { message: 'dirty' });
    await mutate(a, 'deleteRequest', [wid], { folderId, requestId: ids.Refunds });
    await mutate(a, 'deleteRequest', [wid], { folderId, requestId: ids.Users });
    await b.waitFor(async () => (await rowText(b, ids.Users)) === null && (await rowText(b, ids.Refunds)) === null, {
      message: 'the rows gone in B',
    });
    await b.waitFor(async () => !(await tabTitles(b)).includes('Refunds'), { message: 'the clean tab closed' });
    const users = (await strip(b)).find((t) => t.title === 'Users');
    assert.ok(users, 'the dirty tab stays');
    // Detached: no longer tied to the deleted request, shown as a draft with its edits.
    assert.equal(users.draft, true);
    await selectTab(b, 'Users');
    assert.equal(await urlValue(b), 'https://b.example/users-draft');
  });

  it('shows the banner while the socket is down, then recovers and reloads the tree', async () => {
    await cloud.socketFaults({ refuse: true, drop: true });
    await b.waitFor(async () => (await chip(b))?.text === 'Syncing', { timeout: 10000, message: 'syncing in B' });
    await b.screenshot(join(shots, 'live-chip-syncing.png'));
    // Missed while down: only the reload after the recovery brings it.
    await rest(cloud, ownerToken, 'PATCH', `/folder/${folderId}/requests/${ids.Orders}`, { name: 'Orders (offline)' });
    await b.waitFor(async () => (await banner(b)) !== null, { timeout: 30000, interval: 100, message: 'the banner' });
    assert.match(
      await banner(b),
      /Live sync (unavailable|disconnected|failed)\. Changes from other devices may not appear until the connection is restored\./,
    );
    assert.equal((await chip(b))?.label, 'Reconnect live sync');
    await b.screenshot(join(shots, 'live-banner.png'));
    assert.ok((await rowText(b, ids.Orders)).includes('Orders (renamed)'));
    await cloud.clearFaults();
    await waitLive(b, 'B again');
    await b.waitFor(async () => (await rowText(b, ids.Orders))?.includes('Orders (offline)'), {
      timeout: 20000,
      message: 'the tree reloaded after the recovery',
    });
    assert.equal(await banner(b), null);
  });

  it('notices pings that go unanswered and recovers when the server answers again', async () => {
    // New sockets are told to ping after one second of silence; the server then stays silent.
    await cloud.socketFaults({ activityTimeout: 1, drop: true });
    await waitLive(b, 'B on a new socket');
    await cloud.socketFaults({ noPong: true, refuse: true });
    await b.waitFor(async () => (await banner(b)) !== null, { timeout: 90000, interval: 100, message: 'the banner' });
    await cloud.clearFaults();
    await waitLive(b, 'B after the pongs');
    assert.equal(await banner(b), null);
  });

  it('draws the chip states, the banner and the lost-connection dialog in both themes', async () => {
    for (const theme of ['Dark', 'Light']) {
      await chooseTheme(b, theme);
      const t = theme.toLowerCase();
      const states = [
        ['live', 'connected', true, null, 'Live'],
        ['syncing', 'connecting', true, null, 'Syncing'],
        ['broken', 'connected', false, 'WebSocket is not open', 'Sync lost'],
        ['offline', 'unconfigured', true, null, 'Offline'],
      ];
      // The real connection may move the state on under a screenshot (a frame arriving, the
      // periodic check): each shot is taken again until the state held across it.
      const shoot = async (file, arrange, holds) => {
        for (let i = 0; i < 5; i++) {
          await b.exec(arrange);
          await b.waitFor(holds, { message: file });
          // Software rendering: let the repaint after the theme and state change finish.
          await new Promise((r) => setTimeout(r, 400));
          await b.screenshot(join(shots, file));
          if (await holds()) return;
        }
        assert.fail(`the state for ${file} did not hold`);
      };
      for (const [name, status, healthy, reason, text] of states) {
        await shoot(
          `live-state-${name}-${t}.png`,
          `window.__keluLive.show(${JSON.stringify(status)}, ${healthy}, ${JSON.stringify(reason)})`,
          async () => (await chip(b))?.text === text,
        );
      }
      await shoot(
        `live-lost-dialog-${t}.png`,
        'window.__keluLive.show("connected", false, "WebSocket is not open"); window.__keluLive.openLostDialog()',
        async () => /Realtime connection lost.*Reason: WebSocket is not open/.test((await dialogText(b)) ?? ''),
      );
      // Its own width, not the common dialogs' 400 px (the window is wider than both).
      assert.equal(
        await b.exec(`return document.querySelector('.pm-realtime-lost').getBoundingClientRect().width`),
        420,
      );
      await b.exec(
        `[...document.querySelectorAll('[role="dialog"] button')].find((x) => x.textContent.trim() === 'Continue offline')?.click()`,
      );
      await b.waitFor(async () => (await dialogText(b)) === null, { message: 'the dialog dismissed' });
    }
    // Back to the real state: the next reconnect rebuilds it.
    await b.exec('window.__keluLive.show("disconnected", false, "WebSocket disconnected")');
    await waitLive(b, 'B after the screenshots');
    assert.equal((await live(b)).status, 'connected');
    assert.ok(await present(b, '[data-tour="realtime-status-btn"]'));
  });
});

// Overview pages and workspace invitations in the real app against localcloud: the workspace,
// project and folder pages count what the cloud holds and their buttons lead where they say; the
// owner invites by mobile number and cancels an invitation; the invited member signs in on the
// same app, finds the badge, accepts one invitation (the workspace joins the list and opens),
// rejects another; the owner then revokes the member. Screenshots of each screen in both themes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { useSignedInApp } from './lib/session.mjs';
import { api, clickButton, present, replaceText, requestPayload, signIn } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const shots = process.env.KELU_SCREENSHOT_DIR || join(here, '../../build/e2e-screenshots');
const OWNER = '09127770031';
const GUEST = '09127770032';
const OTHER = '09127770033';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Counts of a workspace tree as the overview defines them. */
function countTree(tree) {
  let folders = 0;
  let requests = 0;
  const walk = (f) => {
    folders += 1;
    requests += f.requests.length;
    f.children.forEach(walk);
  };
  for (const p of tree.projects) p.folders.forEach(walk);
  const vars = tree.projects.reduce((n, p) => n + p.environments.length, 0);
  return { projects: tree.projects.length, folders, requests, environments: vars || tree.environments.length };
}

const text = (app, css) => app.exec('return document.querySelector(arguments[0])?.textContent ?? null', css);
const statValue = (app, label) =>
  text(app, `[data-testid="overview-stat-${label.toLowerCase()}"] .kelu-ov-stat__value`).then(Number);

async function waitText(app, css, wanted, message = css) {
  return app.waitFor(
    async () => {
      const t = await text(app, css);
      return typeof wanted === 'string' ? t?.includes(wanted) : wanted.test(t ?? '');
    },
    { message: `${message} to show ${wanted}` },
  );
}

const toastSeen = (app, message) =>
  app.waitFor(
    () =>
      app.exec(
        `return [...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.includes(arguments[0]))`,
        message,
      ),
    { message: `the toast ${message}` },
  );

/** Clicks the first element matching css whose text contains `label` (after the page shows it). */
async function clickByText(app, css, label) {
  await app.waitFor(
    () =>
      app.exec(
        `const el = [...document.querySelectorAll(arguments[0])].find((x) => x.textContent.includes(arguments[1]) && !x.disabled);
         if (!el) return false; el.click(); return true;`,
        css,
        label,
      ),
    { message: `${css} with ${label}` },
  );
}

const openDialogTitles = (app) =>
  app.exec(`return [...document.querySelectorAll('[role="dialog"]')].map((d) =>
    d.querySelector('h2')?.textContent ?? d.getAttribute('aria-label'))`);

async function setTheme(app, dark) {
  await app.click('button[aria-label^="Theme:"]');
  await clickByText(app, '[role="menuitemradio"]', dark ? 'Dark' : 'Light');
  await app.waitFor(
    async () => (await app.exec("return document.documentElement.classList.contains('dark')")) === dark,
    { message: 'the theme applied' },
  );
}

async function shot(app, name) {
  mkdirSync(shots, { recursive: true });
  // Let toasts and transitions settle, and the page paint, before the picture.
  await sleep(400);
  await app.execAsync(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));',
  );
  await app.screenshot(join(shots, `${name}.png`));
}

/** Shoots a screen in both themes; `open` brings it up after each theme change, `close` ends it. */
async function shootBoth(app, name, open = async () => {}, close = async () => {}) {
  for (const dark of [true, false]) {
    await setTheme(app, dark);
    await open();
    await shot(app, `${name}-${dark ? 'dark' : 'light'}`);
    await close();
  }
  await setTheme(app, true);
}

async function signOut(app) {
  await app.click('button[aria-label="Account"]');
  await clickByText(app, '.pm-account__item', 'Log out');
  await app.waitFor(async () => (await app.exec('return location.pathname')) === '/login', {
    message: 'the sign-in page after logging out',
  });
}

const inviteDialog = '.kelu-invite';
const inbox = '.kelu-inbox';

async function openInviteDialog(app) {
  await app.click('button[aria-label="Invite to workspace"]');
  await app.waitFor(() => present(app, inviteDialog), { message: 'the invite dialog' });
}
async function closeInviteDialog(app) {
  await clickButton(app, 'Close', `${inviteDialog} .pm-dialog__footer`);
  await app.waitFor(async () => !(await present(app, inviteDialog)), { message: 'the invite dialog closed' });
}
async function openInbox(app) {
  if (!(await present(app, inbox))) await app.click('button[aria-label="Invitations"]');
  await app.waitFor(() => present(app, inbox), { message: 'the inbox' });
}
async function closeInbox(app) {
  await app.keys('\uE00C');
  await app.waitFor(async () => !(await present(app, inbox)), { message: 'the inbox closed' });
}
const badge = (app) => text(app, '[data-testid="invitations-badge"]');
const sentEntries = (app) =>
  app.exec(`return [...document.querySelectorAll('.kelu-invite__entry')].map((e) => ({
    name: e.querySelector('.kelu-invite__name').textContent,
    meta: e.querySelector('.kelu-invite__meta').textContent,
    status: e.querySelector('.kelu-inv-chip').textContent,
  }))`);
const inboxEntries = (app) =>
  app.exec(`return [...document.querySelectorAll('.kelu-inbox__entry')].map((e) => ({
    title: e.querySelector('.kelu-inbox__entry-title').textContent,
    pill: e.querySelector('.kelu-inv-pill')?.textContent ?? null,
    buttons: [...e.querySelectorAll('button')].map((b) => b.textContent),
  }))`);

describe('overview pages and invitations', () => {
  let cloud;
  let app;
  let ownerToken;
  let guestToken;
  let ownWid;
  let sideWid;
  let shop;

  // Both members and the owner's records exist before the app starts; the tests sign in.
  const session = useSignedInApp({ beforeLaunch: (s) => seed(s.cloud) });
  before(() => ({ app } = session));

  async function seed(started) {
    cloud = started;
    ({ token: ownerToken } = await cloud.createMember(OWNER, { name: 'Olivia Owner' }));
    ({ token: guestToken } = await cloud.createMember(GUEST, { name: 'Gus Guest' }));
    ownWid = (await api(cloud, ownerToken, 'GET', '/workspaces')).workspaces[0].id;
    // Every new member's workspace has the same name: the owner's gets its own.
    await api(cloud, ownerToken, 'PATCH', `/workspaces/${ownWid}`, { name: 'Olivia Team' });
    // A project with eight root folders of three requests each, a sub-folder with two more and
    // two variables, beside the sample project every new member gets.
    shop = await api(cloud, ownerToken, 'POST', `/workspace/${ownWid}/projects`, { name: 'Shop', color: '#5fa6f5' });
    shop.folders = [];
    for (let i = 1; i <= 8; i++) {
      const f = await api(cloud, ownerToken, 'POST', `/project/${shop.id}/folders`, { name: `Area ${i}` });
      for (let j = 1; j <= 3; j++) {
        await api(
          cloud,
          ownerToken,
          'POST',
          `/folder/${f.id}/requests`,
          requestPayload(`Call ${i}.${j}`, j === 2 ? 'post' : 'GET', `/area/${i}/${j}`),
        );
      }
      shop.folders.push(f);
    }
    const sub = await api(cloud, ownerToken, 'POST', `/folder/${shop.folders[0].id}/children`, { name: 'Nested' });
    await api(cloud, ownerToken, 'POST', `/folder/${sub.id}/requests`, requestPayload('Deep one', 'DELETE', '/deep/1'));
    await api(cloud, ownerToken, 'POST', `/folder/${sub.id}/requests`, requestPayload('Deep two', 'PUT', '/deep/2'));
    for (const name of ['host', 'token']) {
      await api(cloud, ownerToken, 'POST', `/project/${shop.id}/environments`, { name, value: 'x' });
    }
    // A second workspace of the owner, whose invitation the guest will turn down.
    sideWid = (await api(cloud, ownerToken, 'POST', '/workspaces', { name: 'Side Lab' })).id;
    await api(cloud, ownerToken, 'POST', `/workspace/${sideWid}/invitations`, { mobile: GUEST });
  }

  it('the workspace overview counts what the cloud holds and lists the first 25 requests', async () => {
    await signIn(app, cloud, OWNER);
    await app.waitFor(() => present(app, '[data-testid="workspace-overview"]'), { message: 'the workspace overview' });
    const tree = await api(cloud, ownerToken, 'GET', `/workspaces/${ownWid}`);
    const want = countTree(tree);
    assert.ok(want.requests > 25, 'the seed holds more than 25 requests');
    await app.waitFor(async () => (await statValue(app, 'Requests')) === want.requests, {
      message: 'the request count',
    });
    for (const [label, key] of [
      ['Projects', 'projects'],
      ['Folders', 'folders'],
      ['Environments', 'environments'],
    ]) {
      assert.equal(await statValue(app, label), want[key], label);
    }
    assert.equal(Number(await text(app, '[data-testid="overview-requests-count"]')), want.requests);
    assert.equal(await app.exec("return document.querySelectorAll('.kelu-ov-requests .kelu-ov-request').length"), 25);
    // Shop lists six of its eight folders and the rest as a count.
    const shopRow =
      await app.exec(`const row = [...document.querySelectorAll('.kelu-ov-project')].find((r) => r.textContent.includes('Shop'));
      return { chips: [...row.querySelectorAll('button.kelu-ov-chip')].map((c) => c.textContent), more: row.querySelector('.kelu-ov-chip--more')?.textContent, badge: row.querySelector('.kelu-ov-badge').textContent }`);
    assert.deepEqual(
      shopRow.chips,
      [1, 2, 3, 4, 5, 6].map((i) => `Area ${i}`),
    );
    assert.equal(shopRow.more, '+2 more');
    assert.equal(shopRow.badge, '26');
    await shootBoth(app, 'overview-workspace');

    // "New project" asks for the project's name through the tree's prompt.
    await clickButton(app, 'New project', '[data-testid="workspace-overview"]');
    await app.waitFor(async () => (await openDialogTitles(app)).includes('New project'), {
      message: 'the project prompt',
    });
    await clickButton(app, 'Cancel', '[role="dialog"]');
  });

  it('a folder chip opens the folder overview with its count line and buttons', async () => {
    await clickByText(app, '.kelu-ov-chip', 'Area 1');
    await app.waitFor(() => present(app, '[data-testid="folder-overview"]'), { message: 'the folder overview' });
    assert.equal(await text(app, '.kelu-ov-head__title'), 'Area 1');
    assert.equal(await text(app, '[data-testid="overview-count-line"]'), '3 requests · 1 sub-folder');
    assert.deepEqual(
      await app.exec(
        "return [...document.querySelectorAll('.kelu-ov-folder-requests .kelu-ov-request')].map((r) => r.textContent)",
      ),
      ['GETCall 1.1/area/1/1', 'POSTCall 1.2/area/1/2', 'GETCall 1.3/area/1/3'],
    );
    await shootBoth(app, 'overview-folder');
    await clickButton(app, 'Add sub-folder', '[data-testid="folder-overview"]');
    await app.waitFor(async () => (await openDialogTitles(app)).includes('New sub-folder'), {
      message: 'the sub-folder prompt',
    });
    await clickButton(app, 'Cancel', '[role="dialog"]');
  });

  it('the project overview lists its root folders; a card opens the folder, a request opens its tab', async () => {
    await clickByText(app, '[data-tour="sidebar-tree"] .pm-tree-row--project', 'Shop');
    await app.waitFor(() => present(app, '[data-testid="project-overview"]'), { message: 'the project overview' });
    assert.equal(await text(app, '[data-testid="overview-count-line"]'), '8 folders');
    const cards = await app.exec(
      "return [...document.querySelectorAll('button.kelu-ov-card')].map((c) => c.textContent)",
    );
    assert.equal(cards.length, 9);
    assert.equal(cards[0], 'Area 13 requests · 1 sub-folder');
    assert.equal(cards[7], 'Area 83 requests · 0 sub-folders');
    assert.equal(cards[8], '+ Add folder');
    await shootBoth(app, 'overview-project');
    await clickButton(app, 'Add folder', '[data-testid="project-overview"] .kelu-ov-head');
    await app.waitFor(async () => (await openDialogTitles(app)).includes('New folder'), {
      message: 'the folder prompt',
    });
    await clickButton(app, 'Cancel', '[role="dialog"]');

    await clickByText(app, 'button.kelu-ov-card', 'Area 2');
    await waitText(app, '[data-testid="folder-overview"] .kelu-ov-head__title', 'Area 2');
    await clickByText(app, '.kelu-ov-folder-requests .kelu-ov-request', 'Call 2.2');
    await app.waitFor(() => present(app, '[data-tour="request-bar"] input[aria-label="URL"]'), {
      message: 'the request tab',
    });
    assert.equal(
      await app.exec('return document.querySelector(\'[data-tour="request-bar"] input[aria-label="URL"]\').value'),
      '/area/2/2',
    );
    // With the tab closed the workspace page comes back; "Environments" opens the editor.
    await app.click('button[aria-label="Close Call 2.2"]');
    await app.waitFor(() => present(app, '[data-testid="workspace-overview"]'), {
      message: 'the workspace overview again',
    });
    await clickButton(app, 'Environments', '[data-testid="workspace-overview"]');
    await app.waitFor(async () => !(await present(app, '[data-testid="workspace-overview"]')), {
      message: 'the environments editor in place of the overview',
    });
  });

  it('the owner invites by mobile number and cancels an invitation', async () => {
    await openInviteDialog(app);
    const ownName = (await api(cloud, ownerToken, 'GET', '/workspaces')).workspaces[0].name;
    assert.equal(await text(app, '.kelu-invite__subtitle'), `Workspace · ${ownName}`);
    await waitText(app, inviteDialog, 'No invitations yet');
    // Spaces only: refused here, nothing sent.
    await app.type(`${inviteDialog} input[placeholder="09xxxxxxxxx"]`, '   ');
    await clickButton(app, 'Invite', inviteDialog);
    await toastSeen(app, 'Mobile number is required');
    const field = await app.find(`${inviteDialog} input[placeholder="09xxxxxxxxx"]`);
    await replaceText(app, field, '');
    for (const mobile of [GUEST, OTHER]) {
      await app.type(`${inviteDialog} input[placeholder="09xxxxxxxxx"]`, `${mobile}\uE007`);
      await toastSeen(app, 'Invitation sent');
      await app.waitFor(
        async () =>
          (await app.exec('return document.querySelector(arguments[0]).value', `${inviteDialog} input`)) === '',
        { message: 'the field emptied' },
      );
    }
    await app.waitFor(async () => (await sentEntries(app)).length === 2, { message: 'two invitations listed' });
    const entries = await sentEntries(app);
    assert.equal(entries[0].name, 'Gus Guest');
    assert.match(entries[0].meta, new RegExp(`^${GUEST} · `));
    assert.deepEqual(
      entries.map((e) => e.status),
      ['pending', 'pending'],
    );
    // The second number has no member yet: its number is the title.
    assert.equal(entries[1].name, OTHER);
    await waitText(app, `${inviteDialog} section[aria-label="Invitations sent"] h3`, 'Invitations sent2');
    await closeInviteDialog(app);
    await shootBoth(
      app,
      'invite-dialog',
      () => openInviteDialog(app),
      () => closeInviteDialog(app),
    );

    await openInviteDialog(app);
    await app.waitFor(async () => (await sentEntries(app)).length === 2, { message: 'the list again' });
    await app.exec(
      `[...document.querySelectorAll('.kelu-invite__entry')].find((e) => e.textContent.includes(arguments[0])).querySelector('button').click()`,
      OTHER,
    );
    await app.waitFor(async () => (await openDialogTitles(app)).includes('Cancel this invitation?'), {
      message: 'the cancel confirmation',
    });
    await clickButton(app, 'Cancel invitation', '.pm-dialog:not(.kelu-invite)');
    await toastSeen(app, 'Invitation removed');
    await app.waitFor(async () => (await sentEntries(app)).length === 1, { message: 'the invitation gone' });
    const left = await api(cloud, ownerToken, 'GET', `/workspace/${ownWid}/invitations`);
    assert.deepEqual(
      left.map((i) => i.user.mobile),
      [GUEST],
    );
    await closeInviteDialog(app);
  });

  it('the invited member signs in, accepts from the inbox and then sees the workspace', async () => {
    const ownName = (await api(cloud, ownerToken, 'GET', '/workspaces')).workspaces[0].name;
    await signOut(app);
    await signIn(app, cloud, GUEST);
    await app.waitFor(async () => (await badge(app)) === '2', { message: 'the badge of two invitations' });
    await openInbox(app);
    await app.waitFor(async () => (await inboxEntries(app)).length === 2, { message: 'two inbox entries' });
    await closeInbox(app);
    await shootBoth(
      app,
      'inbox',
      () => openInbox(app),
      () => closeInbox(app),
    );

    // Two quick presses of the refresh button fetch once.
    await openInbox(app);
    // The calls since a marker request of the test's own.
    const marker = `/marker-${Date.now()}`;
    await fetch(cloud.baseUrl + marker);
    const inboxCalls = async () => {
      const calls = await cloud.recent();
      const from = calls.findIndex((c) => c.path === marker);
      return calls.slice(from + 1).filter((c) => c.method === 'GET' && c.path === '/invitations').length;
    };
    await app.exec(
      `const b = document.querySelector('button[aria-label="Refresh notifications"]'); b.click(); b.click();`,
    );
    assert.equal(
      await app.exec(`return document.querySelector('button[aria-label="Refresh notifications"]').disabled`),
      true,
    );
    await app.waitFor(async () => (await inboxCalls()) === 1, { message: 'one refetch' });
    await sleep(300);
    assert.equal(await inboxCalls(), 1);

    const entries = await inboxEntries(app);
    const own = entries.findIndex((e) => e.title === `Invitation to join ${ownName}`);
    assert.ok(own >= 0, JSON.stringify(entries));
    await app.exec(
      `[...document.querySelectorAll('.kelu-inbox__entry')][arguments[0]].querySelector('button').click()`,
      own,
    );
    await toastSeen(app, 'Invitation accepted');
    await app.waitFor(async () => (await inboxEntries(app))[own]?.pill === 'accepted', {
      message: 'the accepted pill',
    });
    await app.waitFor(async () => (await badge(app)) === '1', { message: 'the badge of one' });
    await closeInbox(app);

    // The workspace joins the list under "Invited"; the active one stays.
    const activeBefore = await app.exec("return new URLSearchParams(location.search).get('workspace')");
    await app.click('button[aria-label="Workspaces"]');
    await app.waitFor(
      () =>
        app.exec(
          `const rows = [...document.querySelectorAll('.kelu-ws-row')];
           return rows.some((r) => r.textContent.includes(arguments[0]) && r.querySelector('.kelu-ws-chip'));`,
          ownName,
        ),
      { message: 'the invited workspace in the menu' },
    );
    assert.equal(await app.exec("return new URLSearchParams(location.search).get('workspace')"), activeBefore);
    await clickByText(app, '.kelu-ws-row__main', ownName);
    await app.waitFor(
      async () => (await app.exec("return new URLSearchParams(location.search).get('workspace')")) === String(ownWid),
      { message: 'the invited workspace active' },
    );
    await app.waitFor(
      () =>
        app.exec(
          `return [...document.querySelectorAll('[data-tour="sidebar-tree"] .pm-tree-row--project')].some((r) => r.textContent.includes('Shop'))`,
        ),
      { message: "the owner's project in the tree" },
    );
    await waitText(app, '[data-testid="workspace-overview"] .kelu-ov-head__title', ownName);
    assert.equal(
      await app.exec('return document.querySelector(\'button[aria-label="Invite to workspace"]\').disabled'),
      true,
    );
  });

  it('rejecting an invitation takes it off the pending list and out of the owner’s list', async () => {
    await openInbox(app);
    const entries = await inboxEntries(app);
    const side = entries.findIndex((e) => e.title === 'Invitation to join Side Lab');
    assert.deepEqual(entries[side].buttons, ['Accept', 'Reject']);
    await app.exec(
      `[...document.querySelectorAll('.kelu-inbox__entry')][arguments[0]].querySelectorAll('button')[1].click()`,
      side,
    );
    await toastSeen(app, 'Invitation rejected');
    await app.waitFor(async () => (await inboxEntries(app))[side]?.pill === 'rejected', {
      message: 'the rejected pill',
    });
    await app.waitFor(async () => (await badge(app)) === null, { message: 'no badge' });
    await closeInbox(app);
    const sideList = await api(cloud, ownerToken, 'GET', `/workspace/${sideWid}/invitations`);
    assert.deepEqual(sideList, []);
    const lists = await api(cloud, guestToken, 'GET', '/workspaces');
    assert.deepEqual(
      lists.invited_workspaces.map((w) => w.id),
      [ownWid],
    );
  });

  it('the owner sees the member as accepted and revokes the access', async () => {
    await signOut(app);
    await signIn(app, cloud, OWNER);
    await openInviteDialog(app);
    await app.waitFor(async () => (await sentEntries(app))[0]?.status === 'accepted', {
      message: 'the accepted member',
    });
    const title = await app.exec(`return document.querySelector('.kelu-invite__entry button').getAttribute('title')`);
    assert.equal(title, 'Revoke access');
    await app.click('.kelu-invite__entry button');
    await app.waitFor(async () => (await openDialogTitles(app)).includes('Revoke member access?'), {
      message: 'the revoke confirmation',
    });
    await clickButton(app, 'Revoke access', '.pm-dialog:not(.kelu-invite)');
    await toastSeen(app, 'Access revoked');
    await waitText(app, inviteDialog, 'No invitations yet');
    await closeInviteDialog(app);
    const lists = await api(cloud, guestToken, 'GET', '/workspaces');
    assert.deepEqual(lists.invited_workspaces, []);
    const res = await fetch(`${cloud.baseUrl}/workspaces/${ownWid}`, {
      headers: { Authorization: `Bearer ${guestToken}` },
    });
    assert.equal(res.status, 403);
  });
});

// The cloud connection in the real app against localcloud, through the native engine: sign-in
// with the printed code (on a page whose decorations come to rest), the workspace list and tree,
// record changes arriving in the cache, a server error with the envelope's text, and a 401 that
// ends the session with its dialog.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { useSignedInApp } from './lib/session.mjs';
import { submitSignIn } from './lib/workbench.mjs';
const MOBILE = '09127770001';

const pathname = (app) => app.exec('return location.pathname');
const present = (app, css) => app.exec('return document.querySelector(arguments[0]) !== null', css);
const bodyText = (app) => app.exec('return document.body.innerText');

/** Runs a mutation of the cloud client in the page: `{ ok, value }` or `{ ok: false, error }`. */
const mutate = (app, name, bound, variables) =>
  app.execAsync(
    'const done = arguments[arguments.length - 1]; window.__keluCloud.mutate(arguments[0], arguments[1], arguments[2]).then(done, (e) => done({ ok: false, error: String(e) }));',
    name,
    bound,
    variables,
  );
const edit = (app, name, ...args) =>
  app.exec('return window.__keluCloud.edit(arguments[0], ...arguments[1])', name, args);
const cached = (app, key) => app.exec('return window.__keluCloud.data(arguments[0]) ?? null', key);
const tree = (app, wid) => cached(app, ['workspace', wid]);

// Own changes come back over live sync, each naming the place its record had then. Before a move,
// the broadcasts of the changes made so far are awaited: a late one would put the record back
// where it was until the move's own broadcast arrives.
const heard = (app) => app.exec('return window.__keluLive.applied().count');
async function broadcastsIn(app, since, count, message) {
  if ((await app.exec('return window.__keluLive.state().status')) !== 'connected') return;
  await app.waitFor(async () => (await heard(app)) >= since + count, { message });
}

function folders(t) {
  const out = [];
  const walk = (list, projectId, parent) => {
    for (const f of list) {
      out.push({ ...f, projectId, parent });
      walk(f.children, projectId, f.id);
    }
  };
  for (const p of t.projects) walk(p.folders, p.id, null);
  return out;
}
const folderIn = (t, id) => folders(t).find((f) => f.id === id);
const requestIn = (t, id) =>
  folders(t)
    .flatMap((f) => f.requests.map((r) => ({ ...r, at: f.id })))
    .find((r) => r.id === id);

async function signIn(app, cloud) {
  await app.waitFor(async () => (await pathname(app)) === '/login' && (await present(app, 'input[name="phone"]')), {
    timeout: 20000,
    message: 'the sign-in page',
  });
  // Without GPU compositing a running animation keeps the page repainting: the decorations of
  // the idle page must all come to an end.
  const endless = await app.exec(
    'return document.getAnimations().filter((a) => a.effect.getComputedTiming().iterations === Infinity).map((a) => a.animationName ?? String(a.id))',
  );
  assert.deepEqual(endless, [], 'no endless animation on the sign-in page');
  await app.type('input[name="phone"]', MOBILE);
  await submitSignIn(app);
  await app.waitFor(() => present(app, 'input[aria-label="Digit 1"]'), { message: 'the code step' });
  const code = await cloud.lastCode(MOBILE);
  assert.match(code, /^\d{6}$/);
  assert.ok(
    cloud.lines.some((l) => l.endsWith(`sign-in code for ${MOBILE}: ${code}`)),
    'the code is printed',
  );
  for (let i = 0; i < 6; i++) await app.type(`input[aria-label="Digit ${i + 1}"]`, code[i]);
  await submitSignIn(app);
  await app.waitFor(
    async () => (await pathname(app)) === '/' && (await present(app, '[data-testid="workspace-page"]')),
    {
      timeout: 15000,
      message: 'the workspace route',
    },
  );
}

describe('cloud connection', () => {
  // A returning member, so that sign-in leads to the workspace rather than the referral page.
  const session = useSignedInApp({ mobile: MOBILE, profile: { name: 'E2E Cloud' }, signIn: false });
  let cloud;
  let app;
  let wid;

  before(() => ({ app, cloud } = session));

  it('signs in with the printed code and lands on the workspace route', async () => {
    await signIn(app, cloud);
    const stored = await app.invoke('read_credential_cmd', { name: 'memberSession' });
    assert.equal(stored.ok, true);
    assert.match(stored.value, /^[0-9a-f]{64}$/);
    assert.equal(await app.exec("return localStorage.getItem('memberSession')"), null);
    const login = (await cloud.recent()).filter((r) => r.path === '/login');
    assert.equal(login.length, 2);
    for (const r of login) {
      assert.equal(r.userAgent, 'Kelu-Desktop/1.0', 'sent by the native engine');
      assert.equal(r.kelu, 'Desktop-Client');
    }
  });

  it('loads the workspace list and a tree', async () => {
    const list = await app.waitFor(() => cached(app, ['workspaces']), { message: 'the workspace list' });
    assert.equal(list.workspaces.length, 1);
    wid = list.workspaces[0].id;
    const t = await app.execAsync(
      'const done = arguments[1]; window.__keluCloud.loadTree(arguments[0]).then(done)',
      wid,
    );
    assert.equal(t.projects[0].name, 'Sample API');
    assert.equal(t.projects[0].folders[0].requests[0].name, 'Ping the local cloud');
  });

  it('creates, renames, moves and deletes folders, requests and examples in the cache', async () => {
    const projectId = (await tree(app, wid)).projects[0].id;
    const state = () => cloud.state();

    // Folders: create at the root and under a parent; a move applied locally first; a delete.
    const beforeFolders = await heard(app);
    const a = await mutate(app, 'createFolder', [wid], { projectId, name: 'Orders' });
    assert.equal(a.ok, true, a.error);
    const b = await mutate(app, 'createChildFolder', [wid], { folderId: a.value.id, name: 'Archive' });
    assert.equal(b.ok, true, b.error);
    let t = await tree(app, wid);
    assert.equal(folderIn(t, a.value.id).parent, null);
    assert.equal(folderIn(t, b.value.id).parent, a.value.id);
    const renamed = await mutate(app, 'updateFolder', [], {
      projectId,
      folderId: a.value.id,
      fields: { name: 'Orders v2' },
    });
    assert.equal(renamed.ok, true, renamed.error);
    assert.equal((await state()).folders.find((f) => f.id === a.value.id).name, 'Orders v2');
    await broadcastsIn(app, beforeFolders, 3, "the folders' broadcasts");
    await edit(app, 'moveFolderInCache', wid, b.value.id, { projectId });
    const moved = await mutate(app, 'updateChildFolder', [], {
      folderId: a.value.id,
      childId: b.value.id,
      fields: { parent_id: null, project_id: projectId },
    });
    assert.equal(moved.ok, true, moved.error);
    assert.equal(folderIn(await tree(app, wid), b.value.id).parent, null);
    assert.equal((await state()).folders.find((f) => f.id === b.value.id).parent_id, null);

    // Requests: create, rename, move to the other folder, delete.
    const beforeRequests = await heard(app);
    const r = await mutate(app, 'createRequest', [wid], {
      folderId: a.value.id,
      payload: {
        name: 'List',
        method: 'GET',
        url: '{{baseUrl}}/orders',
        params: '[]',
        headers: '[]',
        body_type: 'none',
        body: '',
        auth_type: '',
        auth: '',
        auth_send: '',
      },
    });
    assert.equal(r.ok, true, r.error);
    const rid = r.value.id;
    assert.equal(requestIn(await tree(app, wid), rid).name, 'List');
    assert.equal(
      (
        await mutate(app, 'updateRequest', [wid], {
          folderId: a.value.id,
          requestId: rid,
          fields: { name: 'List all' },
        })
      ).ok,
      true,
    );
    assert.equal(requestIn(await tree(app, wid), rid).name, 'List all');
    await broadcastsIn(app, beforeRequests, 2, "the request's broadcasts");
    assert.equal(
      (
        await mutate(app, 'updateRequest', [wid], {
          folderId: a.value.id,
          requestId: rid,
          fields: { folder_id: b.value.id },
        })
      ).ok,
      true,
    );
    t = await tree(app, wid);
    assert.equal(requestIn(t, rid).at, b.value.id);
    assert.equal((await state()).requests.find((x) => x.id === rid).folder_id, b.value.id);

    // Examples: create, rename, move to another request, delete.
    const beforeExamples = await heard(app);
    const other = await mutate(app, 'createRequest', [wid], {
      folderId: b.value.id,
      payload: { name: 'Other', method: 'POST', url: 'x' },
    });
    const e = await mutate(app, 'createExample', [wid], {
      requestId: rid,
      payload: {
        name: 'OK',
        method: 'GET',
        url: 'x',
        params: '[]',
        body_type: 'none',
        body: '',
        headers: '[]',
        response: '{"n":1}',
        response_info:
          '{"status":200,"message":"OK","headers":{},"timeMs":3,"sizeBytes":7,"contentType":"application/json"}',
      },
    });
    assert.equal(e.ok, true, e.error);
    const eid = e.value.id;
    assert.equal(requestIn(await tree(app, wid), rid).examples[0].status, '200');
    assert.equal(
      (await mutate(app, 'updateExample', [wid], { requestId: rid, exampleId: eid, fields: { name: 'Fine' } })).ok,
      true,
    );
    assert.equal(requestIn(await tree(app, wid), rid).examples[0].name, 'Fine');
    await broadcastsIn(app, beforeExamples, 3, 'the broadcasts of the other request and the example');
    assert.equal(
      (
        await mutate(app, 'updateExample', [wid], {
          requestId: rid,
          exampleId: eid,
          fields: { request_id: other.value.id },
        })
      ).ok,
      true,
    );
    t = await tree(app, wid);
    assert.deepEqual(requestIn(t, rid).examples, []);
    assert.equal(requestIn(t, other.value.id).examples[0].id, eid);
    assert.equal((await mutate(app, 'deleteExample', [wid], { requestId: other.value.id, exampleId: eid })).ok, true);
    assert.deepEqual(requestIn(await tree(app, wid), other.value.id).examples, []);

    assert.equal((await mutate(app, 'deleteRequest', [wid], { folderId: b.value.id, requestId: rid })).ok, true);
    assert.equal(requestIn(await tree(app, wid), rid), undefined);
    assert.equal((await mutate(app, 'deleteFolder', [wid], { projectId, folderId: b.value.id })).ok, true);
    t = await tree(app, wid);
    assert.equal(folderIn(t, b.value.id), undefined);
    assert.equal(
      (await state()).requests.find((x) => x.id === other.value.id),
      undefined,
    );

    // Projects change through live sync only; here the calls themselves must succeed.
    const p = await mutate(app, 'createProject', [wid], { name: 'Billing', color: '#ff6c37' });
    assert.equal(p.ok, true, p.error);
    const pid = (await state()).projects.find((x) => x.name === 'Billing').id;
    assert.equal(
      (await mutate(app, 'updateProject', [wid], { projectId: pid, fields: { name: 'Billing 2' } })).ok,
      true,
    );
    assert.equal((await mutate(app, 'deleteProject', [wid], pid)).ok, true);
    assert.equal(
      (await state()).projects.some((x) => x.id === pid),
      false,
    );

    // A refused call shows the envelope's field texts.
    const refused = await mutate(app, 'createFolder', [wid], { projectId, name: '   ' });
    assert.deepEqual(refused, { ok: false, error: 'The name field is required.' });
  });

  it("shows a server error's envelope text on the load-error screen", async () => {
    // The list query retries once, so both tries fail.
    await cloud.fault({
      method: 'GET',
      path: '^/workspaces$',
      status: 503,
      body: { status: false, message: 'Scheduled maintenance' },
      times: 2,
    });
    await app.exec('location.reload()');
    await app.waitFor(() => present(app, '[data-testid="load-error"]'), {
      timeout: 20000,
      message: 'the load-error screen',
    });
    assert.match(await bodyText(app), /Scheduled maintenance/);
    await app.click('[data-testid="load-error"] button');
    await app.waitFor(() => present(app, '[data-testid="workspace-page"]'), { message: 'the workspace after a retry' });
  });

  it('ends the session on a 401 and shows the "Session expired" dialog', async () => {
    const token = (await app.invoke('read_credential_cmd', { name: 'memberSession' })).value;
    await cloud.revokeToken(token);
    const failed = await mutate(app, 'createWorkspace', [], 'After expiry');
    assert.equal(failed.ok, false);
    await app.waitFor(async () => /Your session has ended/.test(await bodyText(app)), { message: 'the dialog' });
    assert.match(await bodyText(app), /Sign in again to keep working in Kelu\./);
    // The dialog is portalled outside the window's container and still draws its dividers.
    const dividers = await app.exec(
      "return ['header', 'footer'].map((part) => { const s = getComputedStyle(document.querySelector('.pm-session-expired__' + part)); return s.borderTopStyle + '/' + s.borderBottomStyle; })",
    );
    assert.deepEqual(dividers, ['none/solid', 'solid/none']);
    assert.equal(await cached(app, ['workspaces']), null, 'the cache is cleared');
    await app.waitFor(async () => (await app.invoke('read_credential_cmd', { name: 'memberSession' })).value === null, {
      message: 'the stored token to go',
    });
    await app.click('.pm-session-expired__footer button');
    await app.waitFor(async () => (await pathname(app)) === '/login', { message: 'the sign-in page' });
  });
});

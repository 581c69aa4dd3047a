// The sidebar tree in the real app against localcloud: creating from the menus with the name
// prompt, inline rename with F2, pointer drag and drop (move, threshold, reorder, a failed move),
// copy and paste of a folder, deleting a folder with an open tab, search, and the project export
// through the real GTK save dialog. Screenshots of the tree, its menu and a drag in both themes.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, describe, it } from 'node:test';
import { answerFileDialog, startWindowManager } from './lib/desktop.mjs';
import { useSignedInApp } from './lib/session.mjs';
import { loadTree, mutate, present, setTheme as setThemeClass, themes } from './lib/workbench.mjs';

const MOBILE = '09127770161';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const shots = process.env.KELU_E2E_SHOTS || join(tmpdir(), 'kelu-tree-shots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const F2 = '\uE032';
const BACKSPACE = '\uE003';
const CONTROL = '\uE009';

// ---- the tree as the page shows it ----

/** CSS-free row lookup by kind and visible name; gives the row's element reference. */
async function rowRef(app, kind, name) {
  const el = await app.exec(
    `return [...document.querySelectorAll('.pm-tree-row--' + arguments[0])].find((r) => r.querySelector('.pm-tree-row__name, input')?.textContent.trim() === arguments[1] || r.querySelector('.pm-tree-row__name')?.textContent.trim() === arguments[1]) ?? null`,
    kind,
    name,
  );
  return el ? el[ELEMENT] : null;
}
const waitRow = (app, kind, name) => app.waitFor(() => rowRef(app, kind, name), { message: `the ${kind} row ${name}` });

async function openContextMenu(app, kind, name) {
  const id = await waitRow(app, kind, name);
  await app.exec(
    `const r = arguments[0].getBoundingClientRect();
     arguments[0].dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: r.left + 40, clientY: r.top + r.height / 2 }));`,
    { [ELEMENT]: id },
  );
  await app.waitFor(() => present(app, '[role="menu"].pm-context-menu'), { message: 'the context menu' });
}
const menuLabels = (app) =>
  app.exec(
    `return [...document.querySelectorAll('[role="menu"] [role="menuitem"] .pm-menu__label')].map((x) => x.textContent)`,
  );
async function chooseMenu(app, label) {
  const ok = await app.exec(
    `const i = [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].find((x) => x.querySelector('.pm-menu__label')?.textContent === arguments[0]);
     if (i) i.click();
     return !!i;`,
    label,
  );
  assert.ok(ok, `menu entry ${label}`);
}
async function menuCommand(app, kind, name, label) {
  await openContextMenu(app, kind, name);
  await chooseMenu(app, label);
}

/** Empties a field as a user would (select all, delete), so the page sees the input. */
async function clearField(app, css) {
  await app.click(css);
  await app.keys([
    { type: 'keyDown', value: CONTROL },
    { type: 'keyDown', value: 'a' },
    { type: 'keyUp', value: 'a' },
    { type: 'keyUp', value: CONTROL },
    { type: 'keyDown', value: BACKSPACE },
    { type: 'keyUp', value: BACKSPACE },
  ]);
}

/** Fills the open name prompt and submits it with its button. */
async function answerPrompt(app, { placeholder, value, submit }) {
  const css = `[role="dialog"] input[placeholder="${placeholder}"]`;
  await app.waitFor(() => present(app, css), { message: `the prompt ${placeholder}` });
  await clearField(app, css);
  await app.type(css, value);
  const clicked = await app.exec(
    `const b = [...document.querySelectorAll('[role="dialog"] button')].find((x) => x.textContent.trim() === arguments[0]);
     if (b) b.click();
     return !!b;`,
    submit,
  );
  assert.ok(clicked, `button ${submit}`);
  await app.waitFor(async () => !(await present(app, css)), { message: 'the prompt to close' });
}

const toastShown = (app, text) =>
  app.waitFor(
    () =>
      app.exec(
        `return [...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.includes(arguments[0]))`,
        text,
      ),
    { message: `the toast ${text}` },
  );

async function setTheme(app, label) {
  await app.click('button[aria-label^="Theme:"]');
  const xpath = `//*[self::button or @role="menuitemradio" or @role="menuitem"][normalize-space(.)=${JSON.stringify(label)}]`;
  const el = await app.cmd('POST', '/element', { using: 'xpath', value: xpath });
  await app.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
  const dark = label === 'Dark';
  await app.waitFor(
    async () => (await app.exec('return document.documentElement.classList.contains("dark")')) === dark,
    { message: 'the theme' },
  );
  await sleep(250);
}

// ---- pointer drags through W3C actions (the input state lasts until it is released) ----

const handleOf = (app, rowId) =>
  app.exec(`return arguments[0].querySelector('.pm-tree-drag-handle')`, { [ELEMENT]: rowId }).then((e) => e[ELEMENT]);

function pointer(app, actions) {
  return app.cmd('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
}
const pressOn = (el) => [
  { type: 'pointerMove', origin: { [ELEMENT]: el }, x: 0, y: 0, duration: 0 },
  { type: 'pointerDown', button: 0 },
];
const moveBy = (dx, dy) => ({ type: 'pointerMove', origin: 'pointer', x: dx, y: dy, duration: 0 });
const moveTo = (el) => ({ type: 'pointerMove', origin: { [ELEMENT]: el }, x: 0, y: 0, duration: 0 });
const release = { type: 'pointerUp', button: 0 };
const dragging = (app) => app.exec(`return document.body.classList.contains('pm-tree-dnd-active')`);

async function dragRow(app, from, onto) {
  await pointer(app, [...pressOn(await handleOf(app, from)), moveBy(0, 8), moveTo(onto), moveBy(0, 1), release]);
  await app.cmd('DELETE', '/actions');
}

// ---- localcloud state ----

const requestsOf = (state, folderId) =>
  state.requests.filter((r) => r.folder_id === folderId).sort((a, b) => a.order - b.order || a.id - b.id);
const folderNamed = (state, name) => state.folders.find((f) => f.name === name);

describe('sidebar tree', () => {
  const session = useSignedInApp({ mobile: MOBILE, profile: { name: 'Tree' }, window: { width: 1280, height: 860 } });
  let cloud;
  let app;
  let wid;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    ({ app, cloud, workspaceId: wid } = session);
    await setTheme(app, 'Dark');
  });

  it('creates a project, a folder, a sub-folder and a request from the menus', async () => {
    await openContextMenu(app, 'project', 'Sample API');
    assert.deepEqual(await menuLabels(app), ['New Folder', 'New Request', 'Export project', 'Rename', 'Delete']);
    await app.keys('\uE00C'); // Escape
    // The workspace header's menu: New Project.
    await app.exec(
      `const h = document.querySelector('.pm-tree__header'); const r = h.getBoundingClientRect();
       h.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: r.left + 20, clientY: r.top + 10 }));`,
    );
    await chooseMenu(app, 'New Project');
    await answerPrompt(app, { placeholder: 'Project name', value: 'Tree Project', submit: 'Create project' });
    await toastShown(app, 'Project created');
    await waitRow(app, 'project', 'Tree Project');

    await menuCommand(app, 'project', 'Tree Project', 'New Folder');
    await answerPrompt(app, { placeholder: 'Folder name', value: 'Alpha', submit: 'Create folder' });
    await waitRow(app, 'folder', 'Alpha');
    await menuCommand(app, 'folder', 'Alpha', 'New Folder');
    await answerPrompt(app, { placeholder: 'Sub-folder name', value: 'Nested', submit: 'Create folder' });
    await waitRow(app, 'folder', 'Nested');
    await menuCommand(app, 'folder', 'Alpha', 'New Request');
    // The new request is named after its folder and opens in a tab at once.
    await waitRow(app, 'request', 'Alpha');

    const state = await cloud.state();
    const project = state.projects.find((p) => p.name === 'Tree Project');
    const alpha = folderNamed(state, 'Alpha');
    assert.ok(project && alpha);
    assert.equal(alpha.project_id, project.id);
    assert.equal(folderNamed(state, 'Nested').parent_id, alpha.id);
    assert.deepEqual(
      requestsOf(state, alpha.id).map((r) => [r.name, r.method]),
      [['Alpha', 'GET']],
    );
  });

  it('renames the selected request in place with F2', async () => {
    const row = await waitRow(app, 'request', 'Alpha');
    await app.cmd('POST', `/element/${row}/click`, {});
    await app.waitFor(() => app.exec(`return arguments[0].hasAttribute('data-active')`, { [ELEMENT]: row }), {
      message: 'the selected row',
    });
    await app.exec('document.activeElement?.blur()');
    await app.keys(F2);
    await app.waitFor(() => present(app, '.pm-tree-row--request input.pm-tree-rename'), { message: 'the name field' });
    // The field takes the focus as it mounts (an effect, a moment after it is drawn).
    await app.waitFor(() => app.exec('return document.activeElement?.classList.contains("pm-tree-rename")'), {
      message: 'the focus in the name field',
      timeout: 2000,
    });
    await app.keys([
      { type: 'keyDown', value: CONTROL },
      { type: 'keyDown', value: 'a' },
      { type: 'keyUp', value: 'a' },
      { type: 'keyUp', value: CONTROL },
      { type: 'keyDown', value: BACKSPACE },
      { type: 'keyUp', value: BACKSPACE },
    ]);
    await app.keys('Alpha renamed\uE007');
    await toastShown(app, 'Request Updated');
    await waitRow(app, 'request', 'Alpha renamed');
    const state = await cloud.state();
    assert.ok(state.requests.some((r) => r.name === 'Alpha renamed'));
  });

  it('drags a request into another folder: 5 px is no drag, 6 px is', async () => {
    const state = await cloud.state();
    const alpha = folderNamed(state, 'Alpha');
    const nested = folderNamed(state, 'Nested');
    const request = requestsOf(state, alpha.id)[0];
    const row = await waitRow(app, 'request', 'Alpha renamed');
    const handle = await handleOf(app, row);

    await pointer(app, [...pressOn(handle), moveBy(3, 4)]);
    assert.equal(await dragging(app), false, '5 px is not a drag');
    await pointer(app, [release]);
    await app.cmd('DELETE', '/actions');

    await pointer(app, [...pressOn(handle), moveBy(0, 6)]);
    assert.equal(await dragging(app), true, '6 px starts the drag');
    const target = await waitRow(app, 'folder', 'Nested');
    await pointer(app, [moveTo(target), moveBy(0, 1)]);
    await app.waitFor(() => app.exec(`return arguments[0].hasAttribute('data-drop-over')`, { [ELEMENT]: target }), {
      message: 'the highlighted destination',
    });
    assert.equal(await app.exec(`return arguments[0].hasAttribute('data-dragging')`, { [ELEMENT]: row }), true);
    await app.screenshot(join(shots, 'tree-drag-dark.png'));
    await pointer(app, [release]);
    await app.cmd('DELETE', '/actions');
    assert.equal(await dragging(app), false);

    await toastShown(app, 'Request moved');
    await app.waitFor(
      async () => (await cloud.state()).requests.find((r) => r.id === request.id).folder_id === nested.id,
      {
        message: 'the request in Nested in localcloud',
      },
    );
  });

  it('three quick reorders send one PATCH with the last order', async () => {
    const reorderDebounceMs = 300; // the tree's wait after a drop before it sends the order
    const state = await cloud.state();
    const nested = folderNamed(state, 'Nested');
    for (const name of ['R2', 'R3']) {
      await mutate(app, 'createRequest', [wid], {
        folderId: nested.id,
        payload: { name, method: 'POST', url: '', params: '[]', headers: '[]', body_type: 'none', body: '' },
      });
    }
    await loadTree(app, wid);
    const ids = requestsOf(await cloud.state(), nested.id).map((r) => r.id);
    assert.equal(ids.length, 3);
    const [a, b, c] = ids;
    const ref = (id) =>
      app.waitFor(
        () =>
          app
            .exec(
              `return document.querySelector('.pm-tree-row--request[data-request-id="' + arguments[0] + '"]')`,
              String(id),
            )
            .then((e) => e?.[ELEMENT]),
        { message: `row ${id}` },
      );
    await ref(a);
    await ref(b);
    await ref(c);
    // A "request.created" arriving during the drags would rightly drop the unsent order, so the
    // drags wait until the creations' broadcasts are in: one more event on the same channel is
    // applied after them.
    const { count } = await app.exec('return window.__keluLive.applied()');
    const sent = await cloud.emit(wid, 'request.updated', { request: { id: c, folder_id: nested.id, name: 'R3' } });
    assert.equal(sent.delivered, 1, 'the app hears the workspace channel');
    await app.waitFor(
      async () => {
        const now = await app.exec('return window.__keluLive.applied()');
        return now.count > count && now.last === 'request.updated';
      },
      { message: 'the broadcasts applied' },
    );
    const before = (await cloud.recent()).length;
    // Three drags, each as soon as the rows show the previous one, well inside the wait between
    // them: pointer events sent in the page to the same handlers (the real pointer path is
    // driven above).
    const done = await app.execAsync(
      `const [moves, finish] = [arguments[0], arguments[arguments.length - 1]];
       const row = (id) => document.querySelector('.pm-tree-row--request[data-request-id="' + id + '"]');
       const shown = () => [...document.querySelectorAll('.pm-tree-row--request')].map((r) => r.dataset.requestId).filter((id) => moves[0][2].includes(id)).join();
       const settled = async (order) => {
         for (let t = 0; t < 50 && shown() !== order.join(); t++) await new Promise((r) => setTimeout(r, 5));
       };
       const at = (el) => { const b = el.getBoundingClientRect(); return { clientX: b.left + b.width / 2, clientY: b.top + b.height / 2 }; };
       // Around each drop: just before it and just after its handler returned, so the time
       // between two drops' reorder calls is at most the next 'after' less this 'before'.
       const marks = [];
       (async () => {
         for (const [from, onto, after] of moves) {
           const handle = row(from).querySelector('.pm-tree-drag-handle');
           const start = at(handle);
           handle.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, ...start }));
           window.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, clientX: start.clientX, clientY: start.clientY + 8 }));
           const end = at(row(onto));
           window.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, ...end }));
           const before = performance.now();
           window.dispatchEvent(new PointerEvent('pointerup', { bubbles: true, ...end }));
           marks.push([before, performance.now()]);
           await settled(after);
         }
         finish(marks.slice(1).map(([, after], i) => after - marks[i][0]));
       })();`,
      [
        [String(a), String(c), [b, c, a].map(String)],
        [String(c), String(b), [c, b, a].map(String)],
        [String(a), String(b), [c, a, b].map(String)],
      ],
    );
    assert.equal(done.length, 2);
    await app
      .waitFor(() => present(app, '[aria-label="Saving order"]'), { timeout: 1500, message: 'the saving mark' })
      .catch(() => {});
    await app.waitFor(async () => !(await present(app, '[data-reorder-saving]')), { message: 'the order saved' });
    await sleep(400);
    const calls = (await cloud.recent())
      .slice(before)
      .filter((r) => r.method === 'PATCH' && /\/requests\/reorder$/.test(r.path));
    // A machine slow enough to leave the wait between two drops may rightly send one PATCH per
    // series: only drops surely inside the wait must share one.
    const broken = done.filter((gap) => gap >= reorderDebounceMs).length;
    assert.ok(
      calls.length >= 1 && calls.length <= 1 + broken,
      `${calls.length} PATCHes for drops ${done.map((g) => g.toFixed(0)).join(', ')} ms apart at most: ${JSON.stringify(calls)}`,
    );
    assert.deepEqual(
      requestsOf(await cloud.state(), nested.id).map((r) => r.id),
      [c, a, b],
    );
  });

  it('a move that the cloud refuses with 500 puts the row back', async () => {
    const state = await cloud.state();
    const nested = folderNamed(state, 'Nested');
    const alpha = folderNamed(state, 'Alpha');
    const moving = requestsOf(state, nested.id)[0];
    await cloud.fault({ method: 'PATCH', path: `^/folder/${nested.id}/requests/${moving.id}$`, status: 500, times: 1 });
    const row = await app
      .exec(
        `return document.querySelector('.pm-tree-row--request[data-request-id="' + arguments[0] + '"]')`,
        String(moving.id),
      )
      .then((e) => e[ELEMENT]);
    await dragRow(app, row, await waitRow(app, 'folder', 'Alpha'));
    await app.waitFor(
      () => app.exec(`return [...document.querySelectorAll('[data-sonner-toast][data-type="error"]')].length > 0`),
      {
        message: 'the error toast',
      },
    );
    const cached = await app.exec(
      `const t = window.__keluCloud.data(['workspace', arguments[0]]);
       const walk = (fs) => fs.flatMap((f) => [f, ...walk(f.children || [])]);
       const all = t.projects.flatMap((p) => walk(p.folders || []));
       return all.find((f) => (f.requests || []).some((r) => Number(r.id) === arguments[1]))?.id ?? null;`,
      wid,
      moving.id,
    );
    assert.equal(Number(cached), nested.id, 'the cache holds the request in its old folder');
    assert.notEqual(nested.id, alpha.id);
    assert.equal((await cloud.state()).requests.find((r) => r.id === moving.id).folder_id, nested.id);
    await cloud.clearFaults();
  });

  it('copies a folder and pastes it into another project', async () => {
    await menuCommand(app, 'folder', 'Nested', 'Copy');
    await toastShown(app, 'Folder copied');
    await openContextMenu(app, 'project', 'Sample API');
    assert.ok((await menuLabels(app)).includes('Paste'));
    await app.screenshot(join(shots, 'tree-menu-dark.png'));
    await chooseMenu(app, 'Paste');
    await toastShown(app, 'Pasted');
    const state = await cloud.state();
    const sample = state.projects.find((p) => p.name === 'Sample API');
    const copies = state.folders.filter((f) => f.project_id === sample.id && f.name.startsWith('Nested'));
    assert.equal(copies.length, 1, JSON.stringify(copies));
    assert.equal(copies[0].parent_id, null);
    assert.equal(requestsOf(state, copies[0].id).length, 3);
  });

  it('deleting a folder closes the tabs of its requests', async () => {
    const state = await cloud.state();
    const nested = folderNamed(state, 'Nested');
    const first = requestsOf(state, nested.id)[0];
    const row = await app
      .exec(
        `return document.querySelector('.pm-tree-row--request[data-request-id="' + arguments[0] + '"]')`,
        String(first.id),
      )
      .then((e) => e[ELEMENT]);
    await app.cmd('POST', `/element/${row}/click`, {});
    const tabOpen = () =>
      app.exec(
        `return [...document.querySelectorAll('.kelu-tab__title')].some((t) => t.textContent === arguments[0])`,
        first.name,
      );
    await app.waitFor(tabOpen, { message: 'the open tab' });
    await menuCommand(app, 'folder', 'Nested', 'Delete');
    await app.waitFor(
      () =>
        app.exec(
          `return document.querySelector('[role="alertdialog"], [role="dialog"]')?.textContent.includes('Delete folder "Nested"?')`,
        ),
      {
        message: 'the confirmation',
      },
    );
    await app.exec(
      `[...document.querySelectorAll('[role="alertdialog"] button, [role="dialog"] button')].find((b) => b.textContent.trim() === 'Delete').click()`,
    );
    await toastShown(app, 'Folder deleted');
    await app.waitFor(async () => !(await tabOpen()), { message: 'the tab to close' });
    assert.equal(
      (await cloud.state()).folders.some((f) => f.id === nested.id),
      false,
    );
    assert.equal(await rowRef(app, 'folder', 'Nested'), null);
  });

  it('search filters the tree and clearing it restores the rows', async () => {
    const names = () =>
      app.exec(
        `return [...document.querySelectorAll('.pm-tree-row--request .pm-tree-row__name')].map((n) => n.textContent)`,
      );
    const all = await names();
    await app.type('input[placeholder="Search collection..."]', 'renamed');
    await app.waitFor(async () => JSON.stringify(await names()) === JSON.stringify(['Alpha renamed']), {
      message: 'only the matching request',
    });
    assert.equal(
      await present(app, '.pm-tree-row--request .pm-tree-drag-handle--empty'),
      true,
      'no drag while searching',
    );
    await app.type('input[placeholder="Search collection..."]', 'zzz');
    await app.waitFor(() => app.exec(`return document.body.innerText.includes('No matches in this workspace.')`), {
      message: 'no matches',
    });
    await clearField(app, 'input[placeholder="Search collection..."]');
    await app.waitFor(async () => (await names()).length === all.length, { message: 'the whole tree again' });
  });

  it('looks right in both themes', async () => {
    // A row under the pointer shows its toolbar.
    const hovered = async (name) => {
      await pointer(app, [moveTo(await waitRow(app, 'request', 'Ping the local cloud'))]);
      await app.waitFor(
        () =>
          app.exec(
            `const r = [...document.querySelectorAll('.pm-tree-row--request')].find((x) => x.matches(':hover'));
             return !!r && getComputedStyle(r.querySelector('.pm-tree-row__toolbar')).visibility === 'visible';`,
          ),
        { message: 'the hover toolbar' },
      );
      await app.screenshot(join(shots, `tree-hover-${name}.png`));
      // The hovered row's More actions button opens the row's menu at the pointer.
      await app.click('.pm-tree-row--request:hover button[aria-label="More actions"]');
      await app.waitFor(() => present(app, '[role="menu"].pm-context-menu'), { message: 'the row menu' });
      assert.deepEqual(await menuLabels(app), ['New Example', 'Copy', 'Rename', 'Duplicate', 'Delete']);
      await app.keys('\uE00C');
      await app.waitFor(async () => !(await present(app, '[role="menu"].pm-context-menu')), { message: 'closed' });
      await pointer(app, [moveTo(await app.find('input[placeholder="Search collection..."]'))]);
      await app.cmd('DELETE', '/actions');
    };
    await setTheme(app, 'Light');
    await app.screenshot(join(shots, 'tree-light.png'));
    await hovered('light');
    await openContextMenu(app, 'folder', 'Alpha');
    await app.screenshot(join(shots, 'tree-menu-light.png'));
    await app.keys('\uE00C');
    const row = await waitRow(app, 'request', 'Ping the local cloud');
    await pointer(app, [
      ...pressOn(await handleOf(app, row)),
      moveBy(0, 8),
      moveTo(await waitRow(app, 'folder', 'Alpha')),
      moveBy(0, 1),
    ]);
    await sleep(150);
    await app.screenshot(join(shots, 'tree-drag-light.png'));
    await pointer(app, [moveTo(await app.find('input[placeholder="Search collection..."]')), release]);
    await app.cmd('DELETE', '/actions');
    await setTheme(app, 'Dark');
    await app.screenshot(join(shots, 'tree-dark.png'));
    await hovered('dark');
  });

  it('exports a project through the save dialog', async () => {
    const wm = await startWindowManager();
    try {
      await sleep(500);
      await menuCommand(app, 'project', 'Tree Project', 'Export project');
      // Outside the home folder: the file the user named may still be written.
      const file = join(mkdtempSync(join(tmpdir(), 'kelu-export-')), 'tree-project-export.json');
      await answerFileDialog('Save', file);
      await app.waitFor(() => existsSync(file), { timeout: 15000, message: 'the file on disk' });
      await toastShown(app, 'Project exported');
      await app.waitFor(() => app.exec(`return document.body.innerText.includes('was saved successfully.')`), {
        message: 'the export dialog',
      });
      for (const { dark, name } of themes) {
        await setThemeClass(app, dark);
        await sleep(300);
        await app.screenshot(join(shots, `tree-export-done-${name}.png`));
      }
      const doc = JSON.parse(readFileSync(file, 'utf8'));
      assert.ok(JSON.stringify(doc).includes('Alpha'), 'the document holds the project');
      await app.exec(
        `[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Done').click()`,
      );
    } finally {
      await wm.stop();
    }
  });
});

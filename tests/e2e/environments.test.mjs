// Project variables in the real app against localcloud: a variable created from the URL field's
// popover, the suggestion list, a variable switched off on this machine refusing the send, the
// environments tab saving edits in order, keeping typed values over a refetch, and keeping the tab
// when a save fails. Screenshots of the field states, the list, the popover and the editor in
// both themes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chord, Key } from './lib/app.mjs';
import { startEchoOrigin } from './lib/echo.mjs';
import { useSignedInApp } from './lib/session.mjs';
import { clickButton, loadTree, mutate, openRequest, present, shootBothThemes } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const shots = process.env.KELU_SCREENSHOTS || join(here, '../../build/screenshots');
const MOBILE = '09127770015';

const urlRef = (name) => `.pm-urlbar__url [data-env-name="${name}"]`;
const urlInput = 'input[aria-label="URL"]';

describe('environments', () => {
  const session = useSignedInApp({ mobile: MOBILE, profile: { name: 'E2E Environments' }, dark: true });
  let cloud;
  let echo;
  let app;
  let wid;
  let project;
  let requestId;
  /** The variables the seeded project already had, as [name, value]. */
  let seeded;

  const refClass = (css) => app.exec('return document.querySelector(arguments[0])?.className ?? null', css);
  const toasts = () =>
    app.exec(`return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent).join(' | ')`);
  const waitToast = (text) =>
    app.waitFor(async () => (await toasts()).includes(text), { message: `the toast "${text}"` });
  const variables = async () => (await cloud.state()).environments.filter((v) => v.project_id === project.id);
  const rowField = (name, label) =>
    app.exec(
      `const row = [...document.querySelectorAll('.pm-envs__row[data-env-row-id]')].find((r) => r.querySelector('input[aria-label="Variable"]').value === arguments[0]);
       return row ? row.querySelector('input[aria-label="' + arguments[1] + '"]').value : null;`,
      name,
      label,
    );
  /** Types into the value field of the row with that name. */
  const typeInRow = async (name, text) => {
    const id = await app.exec(
      `const row = [...document.querySelectorAll('.pm-envs__row[data-env-row-id]')].find((r) => r.querySelector('input[aria-label="Variable"]').value === arguments[0]);
       return row?.dataset.envRowId ?? null;`,
      name,
    );
    assert.ok(id, `row ${name}`);
    await app.type(`.pm-envs__row[data-env-row-id="${id}"] input[aria-label="Current Value"]`, text);
  };
  /** Moves the mouse to the middle of an element's box. */
  const hover = async (css) => {
    const box = await app.exec(
      'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };',
      css,
    );
    await app.cmd('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(box.x) - 3, y: Math.round(box.y) },
            { type: 'pointerMove', duration: 50, origin: 'viewport', x: Math.round(box.x), y: Math.round(box.y) },
          ],
        },
      ],
    });
  };
  /** Waits until the open dropdown has finished appearing, for a screenshot. */
  const settled = () =>
    app.waitFor(
      () =>
        app.exec(
          `const d = document.querySelector('.pm-env-dropdown--open'); return !!d && getComputedStyle(d).opacity === '1';`,
        ),
      { message: 'the dropdown shown' },
    );
  const setTheme = (theme) =>
    app.exec(`document.documentElement.classList.toggle('dark', arguments[0] === 'dark');`, theme);
  const openEnvironments = async () => {
    await app.click('[data-tour="environments-btn"]');
    await app.waitFor(() => present(app, 'section.pm-envs'), { message: 'the environments tab' });
  };
  // A click on the field could land on a reference and open its popover; the caret goes to the end.
  const focusUrlEnd = () =>
    app.exec(
      `const i = document.querySelector(arguments[0]); i.focus(); i.setSelectionRange(i.value.length, i.value.length);`,
      urlInput,
    );
  const openTarget = async () => {
    await openRequest(app, requestId);
    await app.waitFor(() => present(app, urlInput), { message: 'the URL field' });
  };

  before(async () => {
    mkdirSync(shots, { recursive: true });
    ({ app, cloud, workspaceId: wid } = session);
    echo = session.own(await startEchoOrigin());
    project = (await loadTree(app, wid)).projects[0];
    seeded = (await variables()).map((v) => [v.name, v.value]);
    await mutate(app, 'createEnvironment', [wid, project.id], { name: 'ALPHA', value: 'a1' });
    await mutate(app, 'createEnvironment', [wid, project.id], { name: 'BETA', value: '' });
    const created = await mutate(app, 'createRequest', [wid], {
      folderId: project.folders[0].id,
      payload: {
        name: 'Env target',
        method: 'GET',
        url: '{{base}}/hello?a={{ALPHA}}&b={{BETA}}&c={{ nope }}',
        params: '[]',
        headers: '[]',
        body_type: 'none',
        body: '',
        auth_type: '',
        auth: '{}',
        auth_send: '',
      },
    });
    requestId = created.id ?? created.data?.id;
    await loadTree(app, wid);
    await app.waitFor(() => present(app, `.pm-tree-row--request[data-request-id="${requestId}"]`), {
      message: 'the request in the tree',
    });
  });

  it('colours each reference by its state and creates a missing variable from the hover popover', async () => {
    await openTarget();
    await app.waitFor(() => present(app, urlRef('base')), { message: 'the highlight layer' });
    assert.match(await refClass(urlRef('ALPHA')), /pm-env-ref-ok/);
    assert.match(await refClass(urlRef('BETA')), /pm-env-ref-empty/);
    assert.match(await refClass(urlRef('nope')), /pm-env-ref-missing/);
    assert.match(await refClass(urlRef('base')), /pm-env-ref-missing/);
    assert.equal(
      await app.exec(`return document.querySelector(arguments[0]).title`, urlRef('base')),
      'Variable "base" is not defined — hover to add',
    );

    await hover(urlRef('base'));
    await app.waitFor(() => present(app, '.pm-env-dropdown--open .pm-env-pop'), { message: 'the popover' });
    // The popover fades in: read its text once it is shown.
    const pop = await app.waitFor(
      async () => {
        const t = await app.text('.pm-env-pop');
        return /\{\{base\}\}\s*\(not defined\)/.test(t) ? t : null;
      },
      { message: 'the popover text' },
    );
    assert.match(pop, /\{\{base\}\}\s*\(not defined\)/);
    assert.equal(await app.exec(`return document.querySelector('.pm-env-pop__save').textContent`), 'Add');
    await settled();
    await app.screenshot(join(shots, 'env-popover-missing-dark.png'));

    await app.type('.pm-env-pop input[aria-label="Variable value"]', echo.url);
    await clickButton(app, 'Add', '.pm-env-pop');
    await waitToast('Variable "base" added');
    await app.waitFor(async () => /pm-env-ref-ok/.test(await refClass(urlRef('base'))), {
      message: 'base coloured as set',
    });
    assert.deepEqual(
      (await variables()).map((v) => [v.name, v.value]),
      [...seeded, ['ALPHA', 'a1'], ['BETA', ''], ['base', echo.url]],
    );
    await app.screenshot(join(shots, 'env-input-states-dark.png'));

    // The popover of a defined variable shows its value.
    await hover(urlRef('ALPHA'));
    await app.waitFor(
      () => app.exec(`return document.querySelector('.pm-env-dropdown--open .pm-env-pop input')?.value === 'a1'`),
      { message: 'the popover of ALPHA' },
    );
    await settled();
    await app.screenshot(join(shots, 'env-popover-set-dark.png'));
    await app.keys('\uE00C'); // Escape
    await app.waitFor(async () => !(await present(app, '.pm-env-dropdown')), { message: 'the popover closed' });
  });

  it('offers suggestions after "{{", picks one with Enter, and undoes the pick', async () => {
    const before = await app.exec(`return document.querySelector(arguments[0]).value`, urlInput);
    await focusUrlEnd();
    await app.keys('&d={{AL');
    // Only the names holding "AL" (any case) are offered.
    await app.waitFor(
      async () =>
        (await app.exec(
          `return [...document.querySelectorAll('.pm-env-dropdown--open [role="option"]')].map((o) => o.textContent).join()`,
        )) === 'EALPHAa1',
      { message: 'the suggestions for AL' },
    );
    await settled();
    await app.screenshot(join(shots, 'env-suggestions-dark.png'));
    await app.keys(Key.enter);
    await app.waitFor(
      async () =>
        (await app.exec(`return document.querySelector(arguments[0]).value`, urlInput)) === `${before}&d={{ALPHA}}`,
      { message: 'the picked reference' },
    );
    assert.equal(
      await app.exec(`return document.querySelector(arguments[0]).selectionStart`, urlInput),
      before.length + '&d={{ALPHA}}'.length,
    );
    await app.keys(chord(Key.control, 'z'));
    await app.waitFor(
      async () =>
        (await app.exec(`return document.querySelector(arguments[0]).value`, urlInput)) === `${before}&d={{AL}}`,
      { message: 'the pick undone' },
    );
  });

  it('a variable switched off keeps its colour but the send refuses it as unresolved', async () => {
    await openEnvironments();
    await app.waitFor(async () => (await rowField('base', 'Variable')) === 'base', { message: 'the base row' });
    await app.exec(
      `const row = [...document.querySelectorAll('.pm-envs__row[data-env-row-id]')].find((r) => r.querySelector('input[aria-label="Variable"]').value === 'base');
       row.querySelector('button[aria-label="Disable variable"]').click();`,
    );
    await app.waitFor(() => present(app, '.pm-envs__row--off button[aria-label="Enable variable"]'), {
      message: 'the row switched off',
    });
    assert.equal(await app.exec(`return document.querySelector('.pm-envs__save').disabled`), true);
    await shootBothThemes(app, 'env-editor-switched-off');
    await openTarget();
    assert.match(await refClass(urlRef('base')), /pm-env-ref-ok/);
    await clickButton(app, 'Send');
    await app.waitFor(() => present(app, '[data-testid="request-error-panel"]'), { message: 'the refused send' });
    assert.match(
      await app.text('[data-testid="request-error-panel"]'),
      /Environment variable not resolved: \{\{base\}\}, \{\{nope\}\}, \{\{AL\}\}/,
    );
    await app.screenshot(join(shots, 'env-input-switched-off-dark.png'));
    await openEnvironments();
    await app.click('.pm-envs__row--off button[aria-label="Enable variable"]');
    await app.waitFor(async () => !(await present(app, '.pm-envs__row--off')), { message: 'the row back on' });
  });

  it('saves two edited rows and a new one in order', async () => {
    await typeInRow('ALPHA', '-x');
    await typeInRow('BETA', 'b1');
    await clickButton(app, 'Add variable');
    await app.type('input[aria-label="New variable name"]', ' GAMMA ');
    await app.type('input[aria-label="New variable value"]', 'g1');
    await app.screenshot(join(shots, 'env-editor-dirty-dark.png'));
    const mark = (await cloud.recent()).length;
    await clickButton(app, 'Save', '.pm-envs__header');
    await waitToast('Variables saved');
    const calls = (await cloud.recent())
      .slice(mark)
      .filter((c) => /environments/.test(c.path))
      .map((c) => c.method);
    assert.deepEqual(calls, ['PATCH', 'PATCH', 'POST']);
    assert.deepEqual(
      (await variables()).map((v) => [v.name, v.value]),
      [...seeded, ['ALPHA', 'a1-x'], ['BETA', 'b1'], ['base', echo.url], ['GAMMA', 'g1']],
    );
    await app.waitFor(async () => (await rowField('GAMMA', 'Current Value')) === 'g1', { message: 'the GAMMA row' });
    assert.equal(await present(app, '.pm-envs__row--changed'), false);
    assert.match(await app.text('.pm-envs__subtitle'), new RegExp(`· ${seeded.length + 4} variables$`));
    await app.screenshot(join(shots, 'env-editor-dark.png'));
    await setTheme('light');
    await app.screenshot(join(shots, 'env-editor-light.png'));
  });

  it('a value being typed survives a refetch; clean rows take the new stored values', async () => {
    await typeInRow('GAMMA', '-typing');
    const alpha = (await variables()).find((v) => v.name === 'ALPHA');
    // A change from elsewhere: the tree is reloaded.
    await mutate(app, 'updateEnvironment', [wid, project.id], {
      environmentId: alpha.id,
      name: 'ALPHA',
      value: 'theirs',
    });
    await app.waitFor(async () => (await rowField('ALPHA', 'Current Value')) === 'theirs', {
      message: 'the refetched ALPHA',
    });
    assert.equal(await rowField('GAMMA', 'Current Value'), 'g1-typing');
    assert.equal(await present(app, '.pm-envs__row--changed'), true);
  });

  it('a failing save keeps the tab and its unsaved-changes dialog open', async () => {
    await cloud.fault({
      method: 'PATCH',
      path: 'environments',
      status: 500,
      body: { success: false, message: 'Store is down.' },
    });
    await app.click('button[aria-label="Close Environments"]');
    await app.waitFor(() => present(app, '[role="dialog"]'), { message: 'the unsaved-changes dialog' });
    assert.match(
      await app.text('[role="dialog"]'),
      /Environment variables have unsaved changes\. Save before closing\?/,
    );
    await app.screenshot(join(shots, 'env-close-dialog-light.png'));
    await clickButton(app, 'Save & Close', '[role="dialog"]');
    await waitToast('Store is down.');
    assert.equal(await present(app, '[role="dialog"]'), true);
    assert.equal(await present(app, 'button[aria-label="Close Environments"]'), true);
    assert.equal((await variables()).find((v) => v.name === 'GAMMA').value, 'g1');
    await cloud.clearFaults();
    await clickButton(app, 'Discard', '[role="dialog"]');
    await app.waitFor(async () => !(await present(app, 'button[aria-label="Close Environments"]')), {
      message: 'the tab closed',
    });
  });

  it('shows the field states and the popover in the light theme', async () => {
    await openTarget();
    await app.waitFor(() => present(app, urlRef('base')), { message: 'the highlight layer' });
    await app.screenshot(join(shots, 'env-input-states-light.png'));
    await hover(urlRef('nope'));
    await app.waitFor(() => present(app, '.pm-env-dropdown--open .pm-env-pop'), { message: 'the popover' });
    await settled();
    await app.screenshot(join(shots, 'env-popover-missing-light.png'));
    await app.keys('\uE00C');
    await focusUrlEnd();
    await app.keys('{{');
    await app.waitFor(() => present(app, '.pm-env-dropdown--open [role="option"]'), { message: 'the suggestions' });
    await settled();
    await app.screenshot(join(shots, 'env-suggestions-light.png'));
    await app.keys('\uE00C');
    await setTheme('dark');
  });
});

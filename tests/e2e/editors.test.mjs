// The request editors in the real app: a URL with references and parameters kept byte for byte
// while parameter rows are toggled, each section drawn in both themes, the code editor's own keys,
// and a multipart file picked through the real GTK file dialog (driven with xdotool) that reaches
// a loopback echo with its bytes.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chord, Key, launchApp } from './lib/app.mjs';
import { startEchoOrigin } from './lib/echo.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';
import { answerFileDialog } from './lib/desktop.mjs';
import { mutate, present, setTheme, signIn, treeShows } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const shots = process.env.KELU_SCREENSHOTS || join(here, '../../build/screenshots');
const MOBILE = '09127770013';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const value = (app, css) => app.exec('return document.querySelector(arguments[0])?.value ?? null', css);

/** Clicks the section tab whose label starts with the text. */
const openSection = (app, label) =>
  app.exec(
    `const t = [...document.querySelectorAll('.pm-sections__tab')].find((x) => x.textContent.startsWith(arguments[0]));
     t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); t.click(); t.focus();
     return t.getAttribute('data-state');`,
    label,
  );

/** Types into the focused element through real key events. */
async function typeKeys(app, text) {
  await app.keys(text);
}

describe('request editors', () => {
  let cloud;
  let echo;
  let app;
  let wid;
  let requestId;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    cloud = await startLocalCloud({ port: Number(apiBase.port) });
    await cloud.createMember(MOBILE, { name: 'E2E Editors' });
    echo = await startEchoOrigin();
    app = await launchApp();
    await app.setWindowRect({ width: 1400, height: 900 });
    await signIn(app, cloud, MOBILE);
    const list = await app.waitFor(() => app.exec("return window.__keluCloud.data(['workspaces']) ?? null"), {
      message: 'the workspace list',
    });
    wid = list.workspaces[0].id;
    const tree = await app.waitFor(
      () => app.exec('return window.__keluCloud.data(arguments[0]) ?? null', ['workspace', wid]),
      {
        message: 'the tree',
      },
    );
    const folderId = tree.projects[0].folders[0].id;
    const created = await mutate(app, 'createRequest', [wid], {
      folderId,
      payload: {
        name: 'Editors',
        method: 'POST',
        url: '',
        params: '[]',
        headers: JSON.stringify([{ key: 'accept', value: '*/*', disabled: false, status: 1, order: 1 }]),
        body_type: 'json',
        body: '{\n  "hello": "world"\n}',
        auth_type: '',
        auth: '{}',
        auth_send: '',
      },
    });
    requestId = created.id ?? created.data?.id;
    await app.waitFor(() => treeShows(app, `.pm-tree-row--request[data-request-id="${requestId}"]`), {
      timeout: 15000,
      message: 'the new request in the tree',
    });
    await app.click(`.pm-tree-row--request[data-request-id="${requestId}"]`);
    await app.waitFor(() => present(app, '.pm-urlbar input[aria-label="URL"]'), { message: 'the URL bar' });
  });

  after(async () => {
    await app?.quit();
    await echo?.stop();
    await cloud?.stop();
  });

  const urlField = '.pm-urlbar input[aria-label="URL"]';
  /** Key and value of each row of the Params table. */
  const paramRows = () =>
    app.exec(
      `return [...document.querySelectorAll('.pm-sections__panel .pm-kv__row:not(.pm-kv__row--head)')].map((r) =>
        [...r.querySelectorAll('input[aria-label="param"], input[aria-label="value"]')].map((i) => i.value))`,
    );

  it('keeps references in the URL byte for byte while parameter rows follow it', async () => {
    const url = '{{baseUrl}}/users/{{ userId }}?page={{page}}&q=a%20b&flag';
    await app.click('.pm-urlbar input[aria-label="URL"]');
    await typeKeys(app, url);
    assert.equal(await value(app, '.pm-urlbar input[aria-label="URL"]'), url);
    await openSection(app, 'Params');
    assert.deepEqual(await paramRows(), [
      ['page', '{{page}}'],
      ['q', 'a b'],
      ['flag', ''],
    ]);
    assert.match(await app.text('.pm-sections__tab:first-child'), /Params\s*3/);
    // Off: the URL loses that pair and nothing else changes.
    await app.exec(`document.querySelectorAll('.pm-sections__panel [role="switch"]')[0].click()`);
    const withoutPage = await value(app, '.pm-urlbar input[aria-label="URL"]');
    assert.equal(withoutPage, '{{baseUrl}}/users/{{ userId }}?q=a+b&flag=');
    assert.ok(withoutPage.includes('{{baseUrl}}/users/{{ userId }}'));
    // On again: the pair comes back in row order, references as typed.
    await app.exec(`document.querySelectorAll('.pm-sections__panel [role="switch"]')[0].click()`);
    assert.equal(
      await value(app, '.pm-urlbar input[aria-label="URL"]'),
      '{{baseUrl}}/users/{{ userId }}?page={{page}}&q=a+b&flag=',
    );
    assert.match(await app.text('.pm-sections__tab:first-child'), /Params\s*3/);
  });

  it('the URL field undoes its own edits', async () => {
    await app.click('.pm-urlbar input[aria-label="URL"]');
    const before = await value(app, '.pm-urlbar input[aria-label="URL"]');
    await app.keys(chord(Key.control, 'a'));
    await typeKeys(app, 'x');
    assert.equal(await value(app, '.pm-urlbar input[aria-label="URL"]'), 'x');
    await app.keys(chord(Key.control, 'z'));
    assert.equal(await value(app, '.pm-urlbar input[aria-label="URL"]'), before);
  });

  it('braces typed at machine speed on a busy page land where they were typed', async () => {
    const home = '\uE011';
    const end = '\uE010';
    const backspace = '\uE003';
    const press = (key) => [
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
    ];
    // Each case: key runs sent as fast as the driver can, with the screen drawn between runs, as
    // after a user's pause; the field closes "{{" and drops extra "}" itself meanwhile.
    const cases = [
      { runs: ['{{baseUrl}}/echo?q=a'], url: '{{baseUrl}}/echo?q=a', params: [['q', 'a']] },
      {
        runs: ['{{baseUrl}}/users/{{ userId }}?page={{page}}&q=a%20b&flag'],
        url: '{{baseUrl}}/users/{{ userId }}?page={{page}}&q=a%20b&flag',
        params: [
          ['page', '{{page}}'],
          ['q', 'a b'],
          ['flag', ''],
        ],
      },
      { runs: [['{{baseUrl}', ...press(end)], '/echo?q=a'], url: '{{baseUrl}}/echo?q=a', params: [['q', 'a']] },
      {
        runs: [['{{host}}/echo?q={{q}}&n=1', ...press(home)], '{{scheme}}://'],
        url: '{{scheme}}://{{host}}/echo?q={{q}}&n=1',
        params: [
          ['q', '{{q}}'],
          ['n', '1'],
        ],
      },
    ];
    const keysOf = (run) =>
      (Array.isArray(run) ? run : [run]).flatMap((part) =>
        typeof part === 'string' ? [...part].flatMap(press) : [part],
      );
    // Long tasks back to back keep the page busy, so keys queue up behind them.
    await app.exec(
      `window.__busy = setInterval(() => { const t = performance.now(); while (performance.now() - t < 30); }, 0);`,
    );
    try {
      await openSection(app, 'Params');
      for (const { runs, url, params } of cases) {
        await app.click(urlField);
        await app.keys([...chord(Key.control, 'a'), ...press(backspace)]);
        for (const run of runs) {
          await app.keys(keysOf(run));
          await app.execAsync('requestAnimationFrame(() => arguments[0]())');
        }
        assert.equal(await value(app, urlField), url);
        assert.deepEqual(await paramRows(), params);
      }
    } finally {
      await app.exec('clearInterval(window.__busy)');
    }
  });

  it('draws every section in both themes', async () => {
    const sections = ['Params', 'Authorization', 'Headers', 'Body', 'Code'];
    for (const dark of [true, false]) {
      await setTheme(app, dark);
      for (const section of sections) {
        await openSection(app, section);
        await sleep(section === 'Body' ? 900 : 250);
        await app.screenshot(join(shots, `editors-${section.toLowerCase()}-${dark ? 'dark' : 'light'}.png`));
      }
    }
    // The code editor took the light theme's colours after the switch.
    await openSection(app, 'Body');
    await app.waitFor(() => present(app, '.pm-body .cm-editor'), { message: 'the body editor' });
    const editorBackground = (rgb) =>
      app.waitFor(
        async () =>
          (await app.exec(`return getComputedStyle(document.querySelector('.pm-body .cm-editor')).backgroundColor`)) ===
          rgb,
        { timeout: 10000, message: `the editor background ${rgb}` },
      );
    await editorBackground('rgb(243, 244, 246)');
    await setTheme(app, true);
    await editorBackground('rgb(26, 26, 26)');
  });

  it('the body editor: Mod+F opens find, F1 the command palette, Convert repairs the text', async () => {
    await openSection(app, 'Body');
    await app.click('.pm-body .cm-content');
    // Its cursor blinks by steps of its own: no animation runs in it while it has focus, which
    // would have the window redrawn every frame.
    await app.waitFor(() => present(app, '.pm-body .cm-cursorLayer.cm-cursorLayer--off'), { message: 'a blink' });
    await app.waitFor(() => present(app, '.pm-body .cm-cursorLayer:not(.cm-cursorLayer--off)'), { message: 'a blink' });
    assert.deepEqual(
      await app.exec(
        `return document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.target?.closest?.('.pm-body'))
           .map((a) => a.animationName || 'animation')`,
      ),
      [],
    );
    await app.keys(chord(Key.control, 'f'));
    await app.waitFor(() => present(app, '.pm-body .cm-search input[main-field]'), { message: 'the find field' });
    assert.equal(await app.exec(`return document.activeElement?.matches('.cm-search input[main-field]')`), true);
    await app.keys([
      { type: 'keyDown', value: '\uE00C' },
      { type: 'keyUp', value: '\uE00C' },
    ]);
    await app.click('.pm-body .cm-content');
    await app.keys([
      { type: 'keyDown', value: '\uE031' },
      { type: 'keyUp', value: '\uE031' },
    ]);
    await app.waitFor(() => present(app, '.pm-body .pm-cm-palette'), { message: 'the palette' });
    await app.screenshot(join(shots, 'editors-body-palette-dark.png'));
    await app.keys([
      { type: 'keyDown', value: '\uE00C' },
      { type: 'keyUp', value: '\uE00C' },
    ]);
    // Replace the text with loose object text and convert it.
    await app.click('.pm-body .cm-content');
    await app.keys(chord(Key.control, 'a'));
    await typeKeys(app, "{name: 'Ann', age: 31, city: Paris");
    await app.exec(
      `[...document.querySelectorAll('.pm-body__tool')].find((b) => b.textContent === 'Convert to JSON').click()`,
    );
    const text = await app.waitFor(
      async () => {
        const t = await app.exec(
          `return [...document.querySelectorAll('.pm-body .cm-line')].map((l) => l.textContent).join('\\n')`,
        );
        return t.includes('"name"') ? t : null;
      },
      { message: 'the converted body' },
    );
    assert.deepEqual(JSON.parse(text), { name: 'Ann', age: 31, city: 'Paris' });
  });

  const sendButton = () => app.click('.pm-bar-btn--accent');
  /** Sends and gives what the echo received. */
  async function sendAndReceive(trigger = sendButton) {
    const count = echo.received.length;
    await trigger();
    await app.waitFor(() => echo.received.length > count, { timeout: 20000, message: 'the echo to receive' });
    await app.waitFor(
      () => present(app, '[data-testid="response-viewer"] .pm-response__editor, [data-testid="response-body-editor"]'),
      {
        timeout: 20000,
        message: 'the response',
      },
    );
    return echo.received.at(-1);
  }
  async function chooseAuth(label) {
    await app.click('.pm-auth__trigger');
    await app.waitFor(() => present(app, 'input[placeholder="Search auth type…"]'), { message: 'the type search' });
    await app.keys(label.slice(0, 4));
    await app.keys([
      { type: 'keyDown', value: Key.enter },
      { type: 'keyUp', value: Key.enter },
    ]);
    await app.waitFor(async () => (await app.text('.pm-auth__trigger')).includes(label), { message: label });
  }
  async function typeInto(css, text) {
    await app.click(css);
    await app.keys(chord(Key.control, 'a'));
    await app.keys(text);
  }

  it('each authorization type reaches the echo as its header', async () => {
    await typeInto(urlField, `${echo.url}/echo`);
    await openSection(app, 'Authorization');
    await chooseAuth('Bearer Token');
    await typeInto('.pm-auth input[aria-label="Token"]', 'tok-1');
    assert.equal((await sendAndReceive()).headers.authorization, 'Bearer tok-1');
    await chooseAuth('Basic Auth');
    await typeInto('.pm-auth input[aria-label="Username"]', 'ann');
    await typeInto('.pm-auth input[aria-label="Password"]', 'p:w');
    assert.equal((await sendAndReceive()).headers.authorization, 'Basic ' + Buffer.from('ann:p:w').toString('base64'));
    await chooseAuth('API Key');
    await typeInto('.pm-auth input[aria-label="Key"]', 'X-Key');
    await typeInto('.pm-auth input[aria-label="Value"]', 'k-9');
    const withKey = await sendAndReceive();
    assert.equal(withKey.headers['x-key'], 'k-9');
    assert.equal(withKey.headers.authorization, undefined);
    await chooseAuth('No Auth');
    const plain = await sendAndReceive();
    assert.equal(plain.headers.authorization, undefined);
    assert.equal(plain.headers['x-key'], undefined);
  });

  it('Mod+Enter in the body editor sends; in the response editor it does nothing', async () => {
    await openSection(app, 'Body');
    await app.exec(`[...document.querySelectorAll('.pm-seg__btn')].find((b) => b.textContent === 'JSON').click()`);
    await app.waitFor(() => present(app, '.pm-body .cm-content'), { message: 'the body editor' });
    await app.click('.pm-body .cm-content');
    const sent = await sendAndReceive(() => app.keys(chord(Key.control, Key.enter)));
    assert.equal(sent.raw.split('\r\n\r\n').slice(1).join('\r\n\r\n'), '{"name":"Ann","age":31,"city":"Paris"}');
    const count = echo.received.length;
    await app.click('[data-testid="response-viewer"] .cm-content');
    await app.keys(chord(Key.control, Key.enter));
    await sleep(1500);
    assert.equal(echo.received.length, count);
  });

  it('Send takes the body text typed just before a click that leaves focus in the editor', async () => {
    await openSection(app, 'Body');
    const body = '{"name":"Ann","age":31,"city":"Paris"}';
    const retype = async (text) => {
      await app.click('.pm-body .cm-content');
      await app.keys(chord(Key.control, 'a'));
      // The editor closes brackets and quotes itself: the last brace is its own.
      await typeKeys(app, text.slice(0, -1));
    };
    await retype('[7]');
    const sent = await sendAndReceive(() => app.exec(`document.querySelector('.pm-bar-btn--accent').click()`));
    assert.equal(sent.raw.split('\r\n\r\n').slice(1).join('\r\n\r\n'), '[7]');
    await retype(body);
    const again = await sendAndReceive(() => app.exec(`document.querySelector('.pm-bar-btn--accent').click()`));
    assert.equal(again.raw.split('\r\n\r\n').slice(1).join('\r\n\r\n'), body);
  });

  it('a multipart file picked in the GTK dialog reaches the echo with its bytes', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'kelu-pick-'));
    const file = join(dir, 'upload.txt');
    writeFileSync(file, 'file bytes \u00e9\n');
    await openSection(app, 'Body');
    await app.exec(
      `[...document.querySelectorAll('.pm-seg__btn')].find((b) => b.textContent === 'multipart/form-data').click()`,
    );
    await app.waitFor(() => present(app, '.pm-body [role="radiogroup"][aria-label="Field type"]'), { message: 'rows' });
    await app.exec(
      `[...document.querySelectorAll('.pm-body [role="radio"]')].find((b) => b.textContent === 'File').click()`,
    );
    await app.waitFor(() => present(app, '.pm-kv__browse'), { message: 'Browse' });
    await app.click('.pm-kv__browse');
    // The native chooser: the path typed into its location field.
    await answerFileDialog('Open', file);
    const shown = await app.waitFor(
      async () => {
        const v = await value(app, '.pm-kv__plain[aria-label="File name"]');
        return v === 'upload.txt' ? v : null;
      },
      { timeout: 15000, message: 'the picked file name' },
    );
    assert.equal(shown, 'upload.txt');
    const picked = await app.exec(`return document.querySelector('.pm-kv__plain[aria-label="File name"]').title`);
    assert.equal(picked, file);
    await app.screenshot(join(shots, 'editors-body-multipart-dark.png'));
    // The picked path is what the engine reads: its bytes reach the origin as a file part.
    const sent = await app.invoke('send_http_request', {
      requestId: 'editors-multipart',
      method: 'POST',
      url: `${echo.url}/echo`,
      headers: {},
      body: null,
      multipartParts: [{ kind: 'file', fieldName: 'doc', filePath: picked, fileName: 'upload.txt' }],
      useSystemProxy: false,
      customProxyUrl: null,
      customProxyUsername: null,
      customProxyPassword: null,
      logRequest: false,
    });
    assert.equal(sent.ok, true, sent.error);
    const raw = echo.received.at(-1).raw;
    assert.match(raw, /Content-Disposition: form-data; name="doc"; filename="upload.txt"/i);
    assert.ok(Buffer.from(raw, 'latin1').includes(Buffer.from('file bytes \u00e9\n', 'utf8')));
  });

  it('each body kind reaches the echo', async () => {
    // multipart: the picked file and the text rows.
    const multipart = await sendAndReceive();
    assert.match(multipart.headers['content-type'], /^multipart\/form-data; boundary=/);
    assert.match(multipart.raw, /name="name"; filename="upload.txt"/);
    assert.ok(Buffer.from(multipart.raw, 'latin1').includes(Buffer.from('file bytes \u00e9\n', 'utf8')));
    assert.match(multipart.raw, /name="age"\r\n\r\n31\r\n/);
    // URL-encoded: the text rows.
    await app.exec(
      `[...document.querySelectorAll('.pm-seg__btn')].find((b) => b.textContent === 'x-www-form-urlencoded').click()`,
    );
    const form = await sendAndReceive();
    assert.equal(form.headers['content-type'], 'application/x-www-form-urlencoded');
    assert.match(form.raw, /age=31&city=Paris/);
    // none: no body at all.
    await app.exec(`[...document.querySelectorAll('.pm-seg__btn')].find((b) => b.textContent === 'none').click()`);
    const none = await sendAndReceive();
    assert.equal(none.raw.split('\r\n\r\n')[1], '');
    assert.equal(none.headers['content-type'], undefined);
  });

  it('a file row without a file refuses the send with the message', async () => {
    await app.exec(
      `[...document.querySelectorAll('.pm-seg__btn')].find((b) => b.textContent === 'multipart/form-data').click()`,
    );
    await app.waitFor(() => present(app, '.pm-kv__add'), { message: 'the field table' });
    await app.click('.pm-kv__add');
    const last = '.pm-body .pm-kv__row:last-child';
    await typeInto(`${last} input[aria-label="Key"]`, 'doc');
    await app.exec(
      `[...document.querySelectorAll(arguments[0] + ' [role="radio"]')].find((b) => b.textContent === 'File').click()`,
      last,
    );
    const count = echo.received.length;
    await sendButton();
    const message = await app.waitFor(
      () => app.exec(`return document.querySelector('[data-testid="request-error-message"]')?.textContent ?? null`),
      {
        timeout: 15000,
        message: 'the error panel',
      },
    );
    assert.equal(
      message,
      'Cannot send file "doc": click Browse and select the file on your computer (only the file name is stored on the server).',
    );
    assert.equal(echo.received.length, count);
    await app.screenshot(join(shots, 'editors-missing-file-dark.png'));
    await app.click(`${last} button[aria-label="Delete"]`);
  });

  it('Mod+S inside the body editor saves the tab', async () => {
    await app.exec(`[...document.querySelectorAll('.pm-seg__btn')].find((b) => b.textContent === 'JSON').click()`);
    await app.waitFor(() => present(app, '.pm-body .cm-content'), { message: 'the body editor' });
    await app.click('.pm-body .cm-content');
    assert.equal(await present(app, '.pm-urlbar__unsaved'), true);
    await app.keys(chord(Key.control, 's'));
    await app.waitFor(async () => !(await present(app, '.pm-urlbar__unsaved')), {
      timeout: 15000,
      message: 'the saved tab',
    });
    const stored = await app.waitFor(
      async () => {
        const t = await app.exec('return window.__keluCloud.data(arguments[0]) ?? null', ['workspace', wid]);
        const r = t?.projects
          .flatMap((p) => p.folders)
          .flatMap((f) => f.requests)
          .find((x) => String(x.id) === String(requestId));
        return r && r.body_type === 'json' ? r : null;
      },
      { message: 'the saved record' },
    );
    assert.equal(stored.url, `${echo.url}/echo`);
  });

  it('a JSON body of megabytes: edits reach the send, the save and the unsaved flag', async () => {
    const items = Array.from({ length: 45_000 }, (_, i) => ({ id: i, name: `item ${i}`, tags: ['a', 'b'] }));
    const body = JSON.stringify({ note: '', items }, null, 2);
    const tree = await app.exec('return window.__keluCloud.data(arguments[0]) ?? null', ['workspace', wid]);
    const created = await mutate(app, 'createRequest', [wid], {
      folderId: tree.projects[0].folders[0].id,
      payload: {
        name: 'Big body',
        method: 'POST',
        url: `${echo.url}/echo`,
        params: '[]',
        headers: '[]',
        body_type: 'json',
        body,
        auth_type: '',
        auth: '{}',
        auth_send: '',
      },
    });
    const bigId = created.id ?? created.data?.id;
    await app.waitFor(() => treeShows(app, `.pm-tree-row--request[data-request-id="${bigId}"]`), {
      timeout: 15000,
      message: 'the big request in the tree',
    });
    await app.click(`.pm-tree-row--request[data-request-id="${bigId}"]`);
    await app.waitFor(
      () =>
        app.exec(`return document.querySelector('.pm-urlbar input[aria-label="Request name"]')?.value === 'Big body'`),
      {
        message: 'the big request open',
      },
    );
    await openSection(app, 'Body');
    await app.waitFor(() => present(app, '.pm-body .cm-line'), { timeout: 30000, message: 'the body editor' });
    const unsaved = () => present(app, '.pm-urlbar__unsaved');
    const end = { type: 'keyDown', value: '\uE010' };
    const left = { type: 'keyDown', value: '\uE012' };
    /** Puts the caret at the end of the body's second line, `  "note": "",`, then moves left. */
    async function caretInNote(back) {
      await app.exec(`[...document.querySelectorAll('.pm-body .cm-line')][1].scrollIntoView()`);
      const lines = await app.findAll('.pm-body .cm-line');
      await app.cmd('POST', `/element/${lines[1]}/click`, {});
      await app.keys([
        end,
        { ...end, type: 'keyUp' },
        ...Array(back)
          .fill([left, { ...left, type: 'keyUp' }])
          .flat(),
      ]);
    }

    // Typed and sent at once: the send takes the text the editor holds, not the last one handed over.
    await caretInNote(2);
    const count = echo.received.length;
    await app.keys(
      [...'abc']
        .flatMap((k) => [
          { type: 'keyDown', value: k },
          { type: 'keyUp', value: k },
        ])
        .concat(chord(Key.control, Key.enter)),
    );
    await app.waitFor(() => echo.received.length > count, { timeout: 60000, message: 'the echo to receive' });
    const sent = JSON.parse(echo.received.at(-1).raw.split('\r\n\r\n').slice(1).join('\r\n\r\n'));
    assert.equal(sent.note, 'abc');
    assert.equal(sent.items.length, items.length);
    await app.waitFor(unsaved, { timeout: 20000, message: 'the unsaved pill' });

    // Saved: the service keeps the edited text, and the tab is clean.
    await app.keys(chord(Key.control, 's'));
    await app.waitFor(async () => !(await unsaved()), { timeout: 30000, message: 'the saved tab' });
    const stored = await app.waitFor(
      async () => {
        const t = await app.exec('return window.__keluCloud.data(arguments[0]) ?? null', ['workspace', wid]);
        const r = t?.projects
          .flatMap((p) => p.folders)
          .flatMap((f) => f.requests)
          .find((x) => String(x.id) === String(bigId));
        return r && JSON.parse(r.body).note === 'abc' ? r : null;
      },
      { timeout: 20000, message: 'the saved body' },
    );
    assert.equal(JSON.parse(stored.body).items.length, items.length);

    // A value typed is a change; taken back with white space added, it says the same again, which
    // only the comparison of the two texts (in the background) can tell.
    await caretInNote(2);
    await app.keys([
      { type: 'keyDown', value: 'd' },
      { type: 'keyUp', value: 'd' },
    ]);
    await app.waitFor(unsaved, { timeout: 20000, message: 'the changed value, unsaved' });
    await sleep(3000);
    assert.equal(await unsaved(), true);
    await app.keys([
      { type: 'keyDown', value: '\uE003' },
      { type: 'keyUp', value: '\uE003' },
      end,
      { ...end, type: 'keyUp' },
      { type: 'keyDown', value: ' ' },
      { type: 'keyUp', value: ' ' },
    ]);
    await app.waitFor(async () => !(await unsaved()), { timeout: 30000, message: 'the same data, clean' });
  });
});

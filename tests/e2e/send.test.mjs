// The main road in the real app: compose a saved request with variables, headers and a JSON body
// (a comment, a big integer), send it through the native engine to a loopback echo that reports
// the exact bytes it received, read every view, cancel a slow send, keep results per tab and
// across a restart, save with the button and Mod+S, save an example, and a preview page whose
// script finds no way out of its sandbox. Screenshots of the panel in both themes.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chord, Key, launchApp, restartApp } from './lib/app.mjs';
import { startEchoOrigin } from './lib/echo.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';
import {
  bodyText,
  clickButton,
  loadTree,
  metaText,
  mutate,
  openRequest,
  present,
  selectTab,
  selectView,
  signIn,
  treeShows,
} from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const shots = process.env.KELU_SCREENSHOTS || join(here, '../../build/screenshots');
const MOBILE = '09127770012';
// Above the size from which the host keeps a body for the page to read in pieces.
const LARGE_PATH = '/json/3000000/pretty';

const PREVIEW_PAGE = `<html><head><title>p</title></head><body><h1 id="h">Preview page</h1><pre id="out">running</pre>
<script>
const out = [];
out.push('bridge:' + typeof window.__KELU__);
try { localStorage.getItem('memberSession'); out.push('storage:open'); } catch (e) { out.push('storage:blocked'); }
try { out.push('parent:' + parent.document.title); } catch (e) { out.push('parent:blocked'); }
try { out.push('cookie:' + JSON.stringify(document.cookie)); } catch (e) { out.push('cookie:blocked'); }
const ipc = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
const report = (word) => { out.push('ipc:' + word); document.getElementById('out').textContent = out.join(' '); };
if (!ipc) report('absent');
else Promise.resolve().then(() => ipc.postMessage({ cmd: 'load_response_display_store_cmd', args: {} }))
  .then((v) => report('answered ' + JSON.stringify(v)), () => report('refused'));
</script></body></html>`;

describe('send and response', () => {
  let cloud;
  let echo;
  let app;
  let wid;
  let folderId;
  const ids = {};

  const entry = (key) => app.invoke('get_response_display_cmd', { key });

  before(async () => {
    mkdirSync(shots, { recursive: true });
    cloud = await startLocalCloud({ port: Number(apiBase.port) });
    await cloud.createMember(MOBILE, { name: 'E2E Send' });
    echo = await startEchoOrigin();
    app = await launchApp();
    // Dark first; the last test switches to light.
    await app.exec("localStorage.setItem('kelu-theme', 'dark'); location.reload();");
    await signIn(app, cloud, MOBILE);
    const list = await app.waitFor(() => app.exec("return window.__keluCloud.data(['workspaces']) ?? null"), {
      message: 'the workspace list',
    });
    wid = list.workspaces[0].id;
    const tree = await loadTree(app, wid);
    const project = tree.projects[0];
    folderId = project.folders[0].id;
    await mutate(app, 'createEnvironment', [wid, project.id], { name: 'host', value: echo.url.replace('http://', '') });
    await mutate(app, 'createEnvironment', [wid, project.id], { name: 'token', value: 's3cret' });
    const make = async (name, method, url, extra = {}) => {
      const created = await mutate(app, 'createRequest', [wid], {
        folderId,
        payload: {
          name,
          method,
          url,
          params: '[]',
          headers: '[]',
          body_type: 'none',
          body: '',
          auth_type: '',
          auth: '{}',
          auth_send: '',
          ...extra,
        },
      });
      return created.id ?? created.data?.id;
    };
    ids.echo = await make('Echo', 'POST', '{{host}}/echo?x=1', {
      params: JSON.stringify([{ key: 'x', value: '1', disabled: false, status: 1, order: 1 }]),
      headers: JSON.stringify([
        { key: 'X-Token', value: '{{token}}', disabled: false, status: 1, order: 1 },
        { key: 'X-Off', value: 'no', disabled: true, status: 0, order: 2 },
      ]),
      body_type: 'json',
      body: '{\n  // the id is bigger than a double holds\n  "id": 12345678901234567890123,\n  "token": "{{token}}",\n}',
    });
    ids.slow = await make('Slow', 'GET', 'http://{{host}}/slow');
    ids.preview = await make('Preview', 'GET', `{{host}}/page/${encodeURIComponent(PREVIEW_PAGE)}`);
    ids.empty = await make('Nowhere', 'GET', '');
    ids.large = await make('Large', 'GET', `{{host}}${LARGE_PATH}`);
    ids.ordered = await make('Ordered', 'GET', '{{host}}/ordered');
    await loadTree(app, wid);
    await app.waitFor(() => treeShows(app, `.pm-tree-row--request[data-request-id="${ids.empty}"]`), {
      message: 'the request list',
    });
  });

  after(async () => {
    await app?.quit();
    await echo?.stop();
    await cloud?.stop();
  });

  it('sends the composed request and the origin receives exactly its bytes', async () => {
    await openRequest(app, ids.echo);
    await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
    await clickButton(app, 'Send');
    await app.waitFor(() => metaText(app), { timeout: 15000, message: 'the response' });
    await app.screenshot(join(shots, 'response-json-dark.png'));
    const got = echo.received.find((r) => r.target === '/echo?x=1');
    const body = '{"id":12345678901234567890123,"token":"s3cret"}';
    assert.ok(got.raw.startsWith('POST /echo?x=1 HTTP/1.1\r\n'), got.raw);
    assert.ok(got.raw.endsWith(`\r\n\r\n${body}`), got.raw);
    assert.equal(got.headers['x-token'], 's3cret');
    assert.equal(got.headers['x-off'], undefined);
    assert.equal(got.headers['content-type'], 'application/json');
    assert.equal(got.headers['content-length'], String(Buffer.byteLength(body)));
    assert.equal(got.headers.kelu, 'Desktop-Client');
    assert.match(await metaText(app), /^200OK\d+ ms\d+\.\d\d KB|^200OK\d+ ms\d+ B/);

    // Response: the echo's JSON, indented.
    const shown = await app.waitFor(() => bodyText(app), { message: 'the body view' });
    assert.equal(shown, JSON.stringify({ received: got.raw }, null, 2));
    // Headers, in the response's order, with the count in the tab.
    await selectView(app, 'Headers');
    const headers = await app.exec(
      `return [...document.querySelectorAll('.pm-response__header-row')].map((r) => r.children[0].textContent + '=' + r.children[1].textContent)`,
    );
    assert.ok(headers.includes('x-echo=yes'), headers.join());
    const tabLabel = await app.exec(`return [...document.querySelectorAll('.pm-response__tab')][2].textContent`);
    assert.equal(tabLabel, `Headers (${headers.length})`);
    // Raw: the body as it came.
    await selectView(app, 'Raw');
    assert.equal(await bodyText(app), JSON.stringify({ received: got.raw }));
    await selectView(app, 'Model');
    await app.waitFor(() => present(app, '[data-testid="model-generator-panel"]'), { message: 'the model panel' });
    await selectView(app, 'Response');
  });

  it('a refused send shows the error card with the method and "No URL"', async () => {
    await openRequest(app, ids.empty);
    await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
    await app.keys(chord(Key.control, Key.enter));
    await app.waitFor(() => present(app, '[data-testid="request-error-panel"]'), { message: 'the error card' });
    await app.screenshot(join(shots, 'response-error-dark.png'));
    const card = await app.exec('return document.querySelector(\'[data-testid="request-error-panel"]\').textContent');
    assert.match(card, /Request failed before response/);
    assert.match(card, /Please enter a URL/);
    assert.match(card, /GETNo URL$/);
  });

  it('cancels a slow send; the origin sees the connection close', async () => {
    await openRequest(app, ids.slow);
    await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
    await clickButton(app, 'Send');
    await app.waitFor(() => present(app, '[data-testid="response-loading"]'), { message: 'the timer' });
    assert.match(await app.text('[data-testid="response-loading"]'), /^Loading \d+\.\ds$/);
    await app.waitFor(() => echo.received.some((r) => r.target === '/slow'), { message: 'the slow request' });
    await clickButton(app, 'Cancel');
    await app.waitFor(() => present(app, '[data-testid="response-cancelled"]'), { message: 'cancelled' });
    await app.waitFor(() => echo.closed.includes('/slow'), { message: 'the closed connection' });
    // The native mirror is written without waiting; it follows the panel shortly.
    await app.waitFor(async () => (await entry(`request:${ids.slow}`)).value?.cancelled === true, {
      message: 'the stored cancel',
    });
  });

  it('shows the headers in the order the server sent them, send after send', async () => {
    const expected = ['x-zeta', 'content-type', 'x-alpha', 'x-mid', 'x-beta', 'content-length'];
    await openRequest(app, ids.ordered);
    await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
    const sent = () => echo.received.filter((r) => r.target === '/ordered').length;
    for (let i = 1; i <= 3; i++) {
      await clickButton(app, 'Send');
      await app.waitFor(() => sent() === i, { message: `send ${i} at the origin` });
      await app.waitFor(() => metaText(app), { timeout: 15000, message: `response ${i}` });
      await selectView(app, 'Headers');
      const names = await app.exec(
        "return [...document.querySelectorAll('.pm-response__header-row')].map((r) => r.children[0].textContent)",
      );
      assert.deepEqual(names, expected, `send ${i}`);
      await selectView(app, 'Response');
    }
    // The command's own answer keeps its members' order too.
    for (let i = 0; i < 3; i++) {
      const keys = await app.execAsync(
        `const done = arguments[arguments.length - 1];
         window.__KELU__.invoke('send_http_request', { requestId: crypto.randomUUID(), method: 'GET',
           url: arguments[0], headers: {}, useSystemProxy: false, logRequest: false })
           .then((r) => done([Object.keys(r), Object.keys(r.headers)]), (e) => done(String(e)));`,
        `${echo.url}/ordered`,
      );
      assert.deepEqual(keys, [
        ['body', 'contentType', 'status', 'statusText', 'timeMs', 'sizeBytes', 'headers'],
        expected,
      ]);
    }
  });

  it('a body of megabytes reaches the page whole, read once through the held-body path', async () => {
    const expected = Buffer.from(await (await fetch(echo.url + LARGE_PATH)).arrayBuffer());
    // In the page: send, then read the held body in blocks over the bridge as the panel does, and
    // once more (by blocks and through the scheme), which must be refused.
    const READ = `const [url, body, done] = arguments;
       const hex = async (text) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)))]
         .map((b) => b.toString(16).padStart(2, '0')).join('');
       window.__KELU__.invoke('send_http_request', { requestId: crypto.randomUUID(), method: body ? 'POST' : 'GET', url,
         headers: body ? { 'Content-Type': 'text/plain' } : {}, body, useSystemProxy: false, logRequest: false,
         streamLargeBody: true })
         .then(async (r) => {
           const blocks = [];
           for (;;) {
             const block = await window.__KELU__.invoke('read_reply_body', { token: r.bodyStream });
             if (block === '') break;
             blocks.push(block);
           }
           const text = blocks.join('');
           const again = await window.__KELU__.invoke('read_reply_body', { token: r.bodyStream }).then(() => 'read', String);
           const scheme = await fetch('/__reply/' + r.bodyStream).then((x) => 'status ' + x.status, () => 'refused');
           const sent = body && unescape(encodeURIComponent(body)); // its UTF-8 bytes, as the origin echoes them
           done({ body: r.body, sizeBytes: r.sizeBytes, length: text.length, hash: await hex(text), blocks: blocks.length,
             again, scheme, replaced: text.includes('\\uFFFD'), echoed: body ? JSON.parse(text).received.endsWith(sent) : null });
         }, (e) => done({ error: String(e) }));`;
    const read = await app.execAsyncLong(60000, READ, echo.url + LARGE_PATH, null);
    assert.equal(read.error, undefined);
    assert.equal(read.body, '');
    assert.equal(read.sizeBytes, expected.length);
    assert.equal(read.length, expected.toString('utf8').length);
    assert.equal(read.hash, createHash('sha256').update(expected).digest('hex'));
    assert.equal(read.again, 'no such reply body');
    assert.notEqual(read.scheme, 'status 200');

    // Blocks end on whole characters: a body of two-, three- and four-byte characters over several
    // blocks comes back without a replaced character.
    const wide = await app.execAsyncLong(60000, READ, echo.url + '/echo', 'é€😀x'.repeat(300000));
    assert.equal(wide.error, undefined);
    assert.ok(wide.blocks > 1, `${wide.blocks} blocks`);
    assert.equal(wide.replaced, false);
    assert.equal(wide.echoed, true);

    // The panel shows it, as plain text in the light view, from its first line.
    await openRequest(app, ids.large);
    await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
    await clickButton(app, 'Send');
    await app.waitFor(() => present(app, '[data-testid="large-text-view"] .pm-large-text__row'), {
      message: 'the large body',
      timeout: 60000,
    });
    assert.match(await metaText(app), /^200OK\d+ ms\d+\.\d\d MB$/);
    assert.equal(await app.text('[data-testid="large-text-view"] .pm-large-text__row'), '[');
  });

  it("keeps each tab's result when switching tabs", async () => {
    await selectTab(app, 'Echo');
    await app.waitFor(() => metaText(app), { message: "Echo's response again" });
    await selectTab(app, 'Slow');
    await app.waitFor(() => present(app, '[data-testid="response-cancelled"]'), { message: "Slow's state" });
    await selectTab(app, 'Echo');
    await app.waitFor(() => metaText(app), { message: "Echo's response" });
  });

  it('saves with the button and with Mod+S', async () => {
    await app.type('input[aria-label="Request name"]', ' v2');
    await clickButton(app, 'Save');
    await app.waitFor(async () => (await cloud.state()).requests.find((r) => r.id === ids.echo)?.name === 'Echo v2', {
      message: 'the saved name',
    });
    await app.type('input[aria-label="Request name"]', '!');
    await app.keys(chord(Key.control, 's'));
    await app.waitFor(async () => (await cloud.state()).requests.find((r) => r.id === ids.echo)?.name === 'Echo v2!', {
      message: 'the name saved by Mod+S',
    });
    const saved = (await cloud.state()).requests.find((r) => r.id === ids.echo);
    assert.match(saved.body, /12345678901234567890123/);
  });

  it('saves the response as an example', async () => {
    await clickButton(app, 'Save as Example');
    await app.waitFor(() => present(app, '[role="dialog"]'), { message: 'the name prompt' });
    await clickButton(app, 'Save example', '[role="dialog"]');
    await app.waitFor(
      async () => (await cloud.state()).examples?.some((e) => e.request_id === ids.echo && e.name === 'Success'),
      { message: 'the example in localcloud' },
    );
    const ex = (await cloud.state()).examples.find((e) => e.request_id === ids.echo);
    assert.match(ex.response, /received/);
    assert.equal(JSON.parse(ex.response_info).status, 200);
  });

  it("runs a preview page's script without the bridge, storage or parent", async () => {
    await openRequest(app, ids.preview);
    await app.waitFor(() => present(app, 'input[aria-label="Request name"]'), { message: 'the request bar' });
    await clickButton(app, 'Send');
    await app.waitFor(() => metaText(app), { timeout: 15000, message: 'the page' });
    await selectView(app, 'Preview');
    const frame = await app.find('iframe[title="Response Preview"]');
    assert.equal(
      await app.exec('return document.querySelector(\'iframe[title="Response Preview"]\').getAttribute("sandbox")'),
      'allow-scripts',
    );
    await app.cmd('POST', '/frame', { id: { 'element-6066-11e4-a52e-4f735466cecf': frame } });
    const text = await app.waitFor(
      async () => {
        const t = await app.exec("return document.getElementById('out')?.textContent ?? ''");
        return t.includes('ipc:') ? t : null;
      },
      { message: 'the script result' },
    );
    await app.cmd('POST', '/frame', { id: null });
    await app.screenshot(join(shots, 'response-preview-dark.png'));
    assert.equal(text, 'bridge:undefined storage:blocked parent:blocked cookie:"" ipc:refused');
  });

  it('shows the same panels after a restart', async () => {
    await selectTab(app, 'Echo v2!');
    await app.waitFor(() => metaText(app), { message: "Echo's response" });
    const before = await metaText(app);
    app = await restartApp(app);
    await app.waitFor(() => present(app, '[role="tab"][data-tab-id]'), {
      timeout: 20000,
      message: 'the tabs after restart',
    });
    // Every panel shown before the restart was stored, though a send's writes leave together.
    const stored = await app.invoke('load_response_display_store_cmd');
    assert.deepEqual(
      Object.keys(stored.value.entries).sort(),
      [ids.echo, ids.slow, ids.preview, ids.empty, ids.large, ids.ordered].map((id) => `request:${id}`).sort(),
    );
    // The tab may come back before or after its restored response; choose it, then compare.
    await selectTab(app, 'Echo v2!');
    await app.waitFor(async () => (await metaText(app)) === before, {
      timeout: 15000,
      message: `the restored response ${before}`,
    });
    await selectTab(app, 'Slow');
    await app.waitFor(() => present(app, '[data-testid="response-cancelled"]'), { message: 'the restored cancel' });
  });

  it('light theme screenshots', async () => {
    await app.exec("localStorage.setItem('kelu-theme', 'light'); location.reload();");
    await app.waitFor(() => app.exec("return document.documentElement.classList.contains('dark') === false"), {
      message: 'the light page',
    });
    await app.waitFor(() => present(app, '[role="tab"][data-tab-id]'), {
      timeout: 20000,
      message: 'the tabs in light',
    });
    await selectTab(app, 'Echo v2!');
    await app.waitFor(() => bodyText(app), { timeout: 15000, message: 'the body' });
    await app.screenshot(join(shots, 'response-json-light.png'));
    await openRequest(app, ids.preview);
    await app.waitFor(() => metaText(app), { message: 'the page' });
    await selectView(app, 'Preview');
    await new Promise((r) => setTimeout(r, 500));
    await app.screenshot(join(shots, 'response-preview-light.png'));
    await selectTab(app, 'Nowhere');
    await app.waitFor(() => present(app, '[data-testid="request-error-panel"]'), { message: 'the error card' });
    await app.screenshot(join(shots, 'response-error-light.png'));
  });
});

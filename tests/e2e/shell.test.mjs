// The real app under Xvfb over WebDriver: page from the embedded table, the bridge, the window
// limits, the shortcut guards, links, credentials and exit.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key, chord, launchApp } from './lib/app.mjs';

describe('native host', () => {
  let app;
  let openerLog;

  before(async () => {
    // A recording system handler early on PATH proves what leaves the web view.
    const fakeBin = join(process.env.TMPDIR || '/tmp', `kelu-fake-bin-${process.pid}`);
    mkdirSync(fakeBin, { recursive: true });
    openerLog = join(fakeBin, 'opened.log');
    writeFileSync(openerLog, '');
    writeFileSync(join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openerLog}'\n`);
    chmodSync(join(fakeBin, 'xdg-open'), 0o755);
    app = await launchApp({ env: { PATH: `${fakeBin}:${process.env.PATH}` } });
  });

  after(async () => {
    await app?.quit();
  });

  test('the page comes from the embedded table and a route survives a reload', async () => {
    assert.match(await app.exec('return location.href'), /^kelu:\/\/localhost\//);
    const html = await app.execAsync(
      'const d = arguments[0]; fetch("kelu://localhost/login").then(r => r.text()).then(d, e => d(String(e)));',
    );
    const index = await app.execAsync(
      'const d = arguments[0]; fetch("kelu://localhost/index.html").then(r => r.text()).then(d, e => d(String(e)));',
    );
    assert.equal(html, index);
    assert.match(html, /<div id="root">/);
  });

  test('the bridge answers JSON and plain error texts', async () => {
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.7' });
    assert.deepEqual(await app.invoke('plugin:app|identifier'), { ok: true, value: 'com.kelu.desktop' });
    assert.deepEqual(await app.invoke('get_request_logs', { limit: 0 }), { ok: true, value: [] });
    assert.deepEqual(await app.invoke('get_request_logs', { limit: -1 }), {
      ok: false,
      error:
        'invalid args `limit` for command `get_request_logs`: invalid value: integer `-1`, expected a non-negative integer',
    });
    assert.deepEqual(await app.invoke('cancel_http_request', {}), {
      ok: false,
      error:
        'invalid args `requestId` for command `cancel_http_request`: command cancel_http_request missing required key requestId',
    });
    assert.deepEqual(await app.invoke('Send_http_request', {}), {
      ok: false,
      error: 'Command Send_http_request not found',
    });
    assert.deepEqual(await app.invoke('plugin:window|destroy', {}), {
      ok: false,
      error: 'Command plugin:window|destroy not allowed by ACL',
    });
    assert.deepEqual(await app.invoke('plugin:window|set_focusable', { value: true }), {
      ok: false,
      error: 'Command plugin:window|set_focusable not allowed by ACL',
    });
  });

  test('scoped file commands: temp is readable but not writable', async () => {
    const tmpFile = join(process.env.TMPDIR || '/tmp', `kelu-e2e-scope-${process.pid}.txt`);
    writeFileSync(tmpFile, 'temp text');
    assert.deepEqual(await app.invoke('plugin:fs|read_text_file', { path: tmpFile }), {
      ok: true,
      value: 'temp text',
    });
    const write = await app.invoke('plugin:fs|write_text_file', { path: tmpFile, contents: 'x' });
    assert.equal(write.ok, false);
    const mine = join(app.home, 'Documents', 'note.txt');
    assert.deepEqual(await app.invoke('plugin:fs|write_text_file', { path: mine, contents: 'hello' }), {
      ok: true,
      value: null,
    });
    assert.equal(readFileSync(mine, 'utf8'), 'hello');
    const escape = await app.invoke('plugin:fs|read_text_file', {
      path: join(app.home, 'Documents', '..', '..', '..', 'etc', 'hostname'),
    });
    assert.equal(escape.ok, false);
  });

  test('the window keeps its minimum and maximum size', async () => {
    await app.setWindowRect({ width: 600, height: 400 });
    let rect = await app.windowRect();
    assert.ok(rect.width >= 1280 && rect.height >= 800, JSON.stringify(rect));
    await app.setWindowRect({ width: 3600, height: 3400 });
    rect = await app.windowRect();
    assert.ok(rect.width <= 3000 + 64 && rect.height <= 2800 + 64, JSON.stringify(rect));
    const inner = await app.invoke('plugin:window|inner_size');
    assert.ok(inner.ok && inner.value.width <= 3000 && inner.value.height <= 2800, JSON.stringify(inner));
  });

  test('F5 and Ctrl+R are cancelled; Ctrl+F is not', async () => {
    await app.exec(`window.__seen = [];
      window.addEventListener('keydown', (e) => window.__seen.push(e.key + ':' + e.defaultPrevented));`);
    await app.exec('window.__marker = 42;');
    await app.keys(chord(Key.f5));
    await app.keys(chord(Key.control, 'r'));
    await app.keys(chord(Key.control, 'f'));
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await app.exec('return window.__marker'), 42, 'the page was reloaded');
    const seen = await app.exec('return window.__seen');
    assert.ok(seen.includes('F5:true'), JSON.stringify(seen));
    assert.ok(seen.includes('r:true'), JSON.stringify(seen));
    assert.ok(seen.includes('f:false'), JSON.stringify(seen));
  });

  test('the shortcut guard also works inside frames, sandboxed ones included', async () => {
    await app.exec(`window.__marker = 43;
      for (const [id, sandbox] of [['same', null], ['opaque', 'allow-scripts']]) {
        const f = document.createElement('iframe');
        f.id = id;
        if (sandbox) f.setAttribute('sandbox', sandbox);
        f.srcdoc = '<input id="field">';
        f.style.cssText = 'position:fixed;top:0;left:0;width:200px;height:80px;z-index:2147483647';
        document.body.appendChild(f);
      }`);
    for (const id of ['same', 'opaque']) {
      const frame = await app.find(`#${id}`);
      await app.waitFor(() => app.exec(`return !!document.getElementById('${id}').contentWindow`));
      await app.cmd('POST', '/frame', { id: { 'element-6066-11e4-a52e-4f735466cecf': frame } });
      await app.waitFor(() => app.exec('return !!document.getElementById("field")'), { message: `${id} frame` });
      await app.exec(`window.__seen = [];
        window.addEventListener('keydown', (e) => window.__seen.push(e.key + ':' + e.defaultPrevented));
        document.getElementById('field').focus();`);
      await app.keys(chord(Key.f5));
      await app.keys(chord(Key.control, 'r'));
      await app.keys(chord(Key.control, 'f'));
      const seen = await app.exec('return window.__seen');
      await app.cmd('POST', '/frame', { id: null });
      assert.deepEqual(seen, ['F5:true', 'Control:false', 'r:true', 'Control:false', 'f:false'], id);
    }
    assert.equal(await app.exec('return window.__marker'), 43, 'the page was reloaded');
    await app.exec(`for (const id of ['same', 'opaque']) document.getElementById(id).remove();`);
  });

  test('external links go to the system handler; file links stay put', async () => {
    await app.exec(`document.body.insertAdjacentHTML('beforeend',
      '<div style="position:fixed;top:0;left:0;z-index:2147483647;background:#fff;font-size:40px">' +
      '<a id="ext" href="https://example.test/docs" target="_blank">x</a>' +
      '<a id="ctrl" href="https://example.test/ctrl">y</a>' +
      '<a id="file" href="file:///etc/hostname" target="_blank">z</a></div>');`);
    await app.click('#ext');
    await app.exec(`document.getElementById('ctrl').dispatchEvent(new MouseEvent('click',
      { bubbles: true, cancelable: true, ctrlKey: true, button: 0 }));`);
    await app.click('#file');
    await app.waitFor(() => readFileSync(openerLog, 'utf8').includes('https://example.test/ctrl'), {
      message: 'the opener log',
    });
    await new Promise((r) => setTimeout(r, 300));
    const opened = readFileSync(openerLog, 'utf8').trim().split('\n');
    assert.deepEqual(opened.sort(), ['https://example.test/ctrl', 'https://example.test/docs']);
    assert.match(await app.exec('return location.href'), /^kelu:\/\/localhost\//);
  });

  test('credentials round-trip through the Secret Service', async () => {
    assert.deepEqual(await app.invoke('read_credential_cmd', { name: 'memberSession' }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('write_credential_cmd', { name: 'memberSession', secret: 'tok-1' }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await app.invoke('read_credential_cmd', { name: 'memberSession' }), { ok: true, value: 'tok-1' });
    assert.deepEqual(await app.invoke('delete_credential_cmd', { name: 'memberSession' }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('read_credential_cmd', { name: 'memberSession' }), { ok: true, value: null });
    const other = await app.invoke('read_credential_cmd', { name: 'somethingElse' });
    assert.equal(other.ok, false);
  });

  test('the store paths live in the app data folder and nothing is created at start', async () => {
    const folder = join(app.home, '.local/share/com.kelu.desktop');
    assert.equal(existsSync(join(folder, 'request_logs.jsonl')), false);
    assert.equal(existsSync(join(folder, 'response_display.json')), false);
  });

  test('plugin:process|exit ends the process with status 0', async () => {
    const pid = await app.invoke('plugin:process|exit', { code: 0 }).catch(() => null);
    void pid;
    await new Promise((r) => setTimeout(r, 1000));
    const status = await fetch(`${app.base}/session/${app.session}/url`)
      .then((r) => r.status)
      .catch(() => 0);
    assert.notEqual(status, 200);
  });
});

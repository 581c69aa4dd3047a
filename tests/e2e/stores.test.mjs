// The two local stores through the bridge of the running app: the files in the app data folder
// change as the commands say.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchApp } from './lib/app.mjs';

describe('local stores', () => {
  let app;
  let server;
  let origin;
  let folder;

  before(async () => {
    server = createServer((req, res) => {
      res.writeHead(201, { 'content-type': 'text/plain' });
      res.end('made');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    origin = `http://127.0.0.1:${server.address().port}`;
    app = await launchApp();
    folder = join(app.home, '.local/share/com.kelu.desktop');
  });

  after(async () => {
    await app?.quit();
    server?.close();
  });

  test('display entries are stored, touched, cleared and loaded', async () => {
    const entry = {
      response: {
        status: 200,
        statusText: 'OK',
        ok: true,
        timeMs: 12,
        sizeBytes: 2,
        headers: { 'content-type': 'application/json' },
        body: '{}',
        contentType: 'application/json',
      },
      errorMessage: null,
      failedRequest: null,
      cancelled: false,
    };
    assert.deepEqual(await app.invoke('set_response_display_cmd', { key: 'tab:a', entry }), { ok: true, value: null });
    assert.deepEqual(
      await app.invoke('set_response_display_cmd', {
        key: 'tab:b',
        entry: { ...entry, response: null, errorMessage: 'boom' },
      }),
      { ok: true, value: null },
    );
    const file = join(folder, 'response_display.json');
    let stored = JSON.parse(readFileSync(file, 'utf8'));
    assert.deepEqual(stored.order, ['tab:a', 'tab:b']);
    assert.match(stored.day, /^\d{4}-\d{2}-\d{2}$/);

    const got = await app.invoke('get_response_display_cmd', { key: 'tab:a' });
    assert.equal(got.ok, true);
    assert.equal(got.value.response.body, '{}');

    assert.deepEqual(await app.invoke('touch_response_display_cmd', { key: 'tab:a' }), { ok: true, value: null });
    stored = JSON.parse(readFileSync(file, 'utf8'));
    assert.deepEqual(stored.order, ['tab:b', 'tab:a']);

    assert.deepEqual(await app.invoke('clear_response_display_cmd', { key: 'tab:b' }), { ok: true, value: null });
    const snapshot = await app.invoke('load_response_display_store_cmd');
    assert.deepEqual(snapshot.value.order, ['tab:a']);
    assert.deepEqual(Object.keys(snapshot.value.entries), ['tab:a']);
  });

  test('a logged send appends one line with the current user', async () => {
    assert.deepEqual(await app.invoke('set_request_log_user_cmd', { userId: '7', userLabel: 'Ada' }), {
      ok: true,
      value: null,
    });
    const sent = await app.invoke('send_http_request', {
      requestId: 'log-1',
      method: 'post',
      url: `${origin}/things`,
      headers: {},
      body: 'x',
      useSystemProxy: false,
      logRequest: true,
    });
    assert.equal(sent.ok, true, JSON.stringify(sent));
    assert.equal(sent.value.status, 201);
    const file = join(folder, 'request_logs.jsonl');
    await app.waitFor(() => existsSync(file) && readFileSync(file, 'utf8').trim() !== '', { message: 'the log line' });
    const lines = readFileSync(file, 'utf8').trim().split('\n');
    assert.equal(lines.length, 1);
    const line = JSON.parse(lines[0]);
    assert.equal(line.method, 'POST');
    assert.equal(line.url, `${origin}/things`);
    assert.equal(line.status, 201);
    assert.equal(line.userId, '7');
    assert.equal(line.userLabel, 'Ada');

    const logs = await app.invoke('get_request_logs', {});
    assert.equal(logs.value.length, 1);
    assert.equal(logs.value[0].status, 201);

    assert.deepEqual(await app.invoke('clear_request_logs_cmd'), { ok: true, value: null });
    assert.equal(existsSync(file), false);
    assert.deepEqual((await app.invoke('get_request_logs', {})).value, []);
  });
});

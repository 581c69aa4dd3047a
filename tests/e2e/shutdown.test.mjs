// Shut-down under AddressSanitizer: the app built with the sanitizers (the tests-only build,
// which embeds the fixture page) ends with status 0 and no sanitizer report while sends wait
// for their answers and a download streams in. A terminate signal is a close that cannot ask:
// the open tabs saved a moment after a change come back after a restart, also when the signal
// reaches the web view's processes too (Ctrl+C in a terminal signals the whole group), and a page
// that does not answer holds the exit only for a few seconds; the status is 0 either way.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, launchApp, restartApp } from './lib/app.mjs';
import { useSignedInApp } from './lib/session.mjs';
import { api, openRequest, requestPayload } from './lib/workbench.mjs';

const root = resolve(import.meta.dirname, '../..');
const asanBinary = process.env.KELU_ASAN_APP_BINARY || join(root, 'build-asan', 'kelu');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * A wrapper that WebKitWebDriver starts in place of `binary`; it keeps the status and stderr.
 * `ownGroup` starts the app as the leader of a process group of its own, as a terminal does.
 */
function keepingStatus(binary, { ownGroup = false } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'kelu-shutdown-'));
  const status = join(dir, 'status');
  const log = join(dir, 'stderr');
  const wrapper = join(dir, 'kelu');
  const start = ownGroup ? `setsid -w '${binary}'` : `'${binary}'`;
  writeFileSync(wrapper, `#!/bin/sh\n${start} "$@" 2>'${log}'\necho $? > '${status}'\n`);
  chmodSync(wrapper, 0o755);
  return {
    dir,
    wrapper,
    status: () => (existsSync(status) ? readFileSync(status, 'utf8').trim() : null),
    stderr: () => (existsSync(log) ? readFileSync(log, 'utf8') : ''),
    forget: () => rmSync(status, { force: true }),
  };
}

// make test names the binary, so there a missing build fails instead of skipping.
const skip = !process.env.KELU_ASAN_APP_BINARY && !existsSync(asanBinary) && `no sanitizer build at ${asanBinary}`;

describe('shut-down', { skip }, () => {
  let server;
  let port;
  const seen = { slow: 0, fast: 0, trickle: 0, chunks: 0 };
  const held = [];

  before(async () => {
    server = createServer((req, res) => {
      held.push(res);
      if (req.url.startsWith('/slow')) {
        seen.slow += 1; // never answered
        return;
      }
      if (req.url.startsWith('/fast')) {
        seen.fast += 1;
        res.end('ok');
        return;
      }
      // A download that streams as fast as the app reads it.
      seen.trickle += 1;
      res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': 1 << 30 });
      const chunk = Buffer.alloc(16384, 7);
      const pump = () => {
        seen.chunks += 1;
        while (res.write(chunk)) seen.chunks += 1;
      };
      res.on('drain', pump);
      pump();
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    port = server.address().port;
  });

  after(async () => {
    for (const res of held) res.destroy();
    await new Promise((r) => server.close(r));
  });

  test('the app exits with 0 while sends and a download are in flight', async () => {
    const { dir, wrapper, status, stderr: log } = keepingStatus(asanBinary);
    const app = await launchApp({
      binary: wrapper,
      env: { ASAN_OPTIONS: 'detect_leaks=0:abort_on_error=0', UBSAN_OPTIONS: 'print_stacktrace=1' },
    });
    try {
      // Sends that wait, sends answered at once in a loop, and two downloads streaming in: at
      // the exit some transfers are in flight and completions keep coming.
      await app.exec(
        `const [base, dir] = arguments;
         const k = window.__KELU__;
         const send = (id, path, log) => k.invoke('send_http_request', {
           requestId: id, method: 'GET', url: base + path, headers: {}, useSystemProxy: false,
           logRequest: log,
         });
         for (let i = 0; i < 3; i += 1) send('slow-' + i, '/slow/' + i, i === 0).catch(() => {});
         for (let i = 0; i < 8; i += 1) {
           const again = () => send('fast-' + i, '/fast/' + i, true).then(again, again);
           again();
         }
         for (let i = 0; i < 2; i += 1) {
           const channel = k.registerCallback(() => {});
           k.invoke('download_release', {
             url: base + '/download/' + i, destPath: dir + '/download-' + i + '.bin',
             onProgress: { __channel: channel },
           }).catch(() => {});
         }`,
        `http://127.0.0.1:${port}`,
        dir,
      );
      await app.waitFor(() => seen.slow === 3 && seen.trickle === 2 && seen.fast > 200 && seen.chunks > 200, {
        message: 'sends and download in flight',
      });
      await app.invoke('plugin:process|exit', { code: 0 }).catch(() => null);
      const end = Date.now() + 30000;
      while (status() === null && Date.now() < end) await sleep(100);
      const stderr = log();
      assert.ok(status() !== null, 'the app did not end');
      assert.doesNotMatch(stderr, /AddressSanitizer|runtime error|LeakSanitizer/, stderr);
      assert.equal(status(), '0', stderr);
    } finally {
      await app.quit();
    }
  });
});

describe('terminate signals', () => {
  const run = keepingStatus(appBinary, { ownGroup: true });
  const ids = {};
  const s = useSignedInApp({
    mobile: '09127770015',
    launch: { binary: run.wrapper },
    beforeLaunch: async ({ cloud, member }) => {
      const list = await api(cloud, member.token, 'GET', '/workspaces');
      const tree = await api(cloud, member.token, 'GET', `/workspaces/${list.workspaces[0].id}`);
      const folder = tree.projects[0].folders[0];
      ids.first = folder.requests[0].id;
      const created = await api(
        cloud,
        member.token,
        'POST',
        `/folder/${folder.id}/requests`,
        requestPayload('List users', 'GET', 'http://127.0.0.1:9/users'),
      );
      ids.second = created.id;
    },
  });

  const tabs = (app) =>
    app.exec(`return [...document.querySelectorAll('.kelu-tabbar [role="tab"]')].map((t) => ({
      id: t.getAttribute('data-tab-id'), active: t.getAttribute('aria-selected') === 'true' }))`);
  /** Clicks the tab `id`; gives the saved tabs as they were just before. */
  const selectTab = (app, id) =>
    app.exec(
      `const before = JSON.parse(localStorage.getItem('kelu-pm-open-tabs-v2') || '{}');
       document.querySelector('.kelu-tabbar [role="tab"][data-tab-id="' + arguments[0] + '"]').click();
       return before;`,
      id,
    );
  const savedActive = (app) =>
    app.exec(`const map = JSON.parse(localStorage.getItem('kelu-pm-open-tabs-v2') || '{}');
      const entry = Object.values(map).find((e) => e.tabs?.length === 2);
      return entry ? entry.activeTabId : null;`);
  /** Sends `signal` to the app process (or its whole group) and waits for the end; its status. */
  async function terminate(app, signal = 'SIGTERM', group = false) {
    const pid = app.processId();
    assert.ok(pid, 'the app process');
    process.kill(group ? -pid : pid, signal);
    return app.waitFor(run.status, { message: 'the app ended' });
  }

  for (const [name, signal, group] of [
    ['SIGTERM to the app', 'SIGTERM', false],
    ['SIGINT to its process group', 'SIGINT', true],
  ]) {
    test(`a tab switch followed at once by ${name} comes back after a restart`, async () => {
      // The first case opens the two tabs; the next finds them restored.
      if ((await tabs(s.app)).length === 0) {
        await openRequest(s.app, ids.first);
        await openRequest(s.app, ids.second);
        await s.app.waitFor(async () => (await tabs(s.app)).length === 2, { message: 'two tabs' });
      }
      const [first, second] = await tabs(s.app);
      await selectTab(s.app, second.id);
      await s.app.waitFor(async () => (await savedActive(s.app)) === second.id, { message: 'the tabs saved' });

      // The switch and the signal within the 250 ms before the tabs are saved again.
      const before = await selectTab(s.app, first.id);
      assert.equal(await terminate(s.app, signal, group), '0', run.stderr());
      assert.equal(Object.values(before).find((e) => e.tabs?.length === 2)?.activeTabId, second.id, 'not saved yet');

      run.forget();
      s.app = await restartApp(s.app);
      await s.app.waitFor(async () => (await tabs(s.app)).length === 2, { timeout: 20000, message: 'the tabs again' });
      assert.deepEqual(await tabs(s.app), [
        { id: first.id, active: true },
        { id: second.id, active: false },
      ]);
    });
  }

  test('a page that does not answer holds the exit only for a few seconds', async () => {
    // Busy for far longer than any wait here; it begins once the script's answer has left the page.
    await s.app.exec('setTimeout(() => { const end = Date.now() + 600000; while (Date.now() < end); }, 300);');
    await sleep(800);
    assert.equal(await terminate(s.app), '0', run.stderr());
  });
});

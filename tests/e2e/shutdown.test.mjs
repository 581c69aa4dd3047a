// Shut-down under AddressSanitizer: the app built with the sanitizers (the tests-only build,
// which embeds the fixture page) ends with status 0 and no sanitizer report while sends wait
// for their answers and a download streams in.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchApp } from './lib/app.mjs';

const root = resolve(import.meta.dirname, '../..');
const asanBinary = process.env.KELU_ASAN_APP_BINARY || join(root, 'build-asan', 'kelu');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
    const dir = mkdtempSync(join(tmpdir(), 'kelu-shutdown-'));
    const status = join(dir, 'status');
    const log = join(dir, 'stderr');
    // WebKitWebDriver starts the binary it is given; this wrapper keeps the status and stderr.
    const wrapper = join(dir, 'kelu');
    writeFileSync(wrapper, `#!/bin/sh\n'${asanBinary}' "$@" 2>'${log}'\necho $? > '${status}'\n`);
    chmodSync(wrapper, 0o755);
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
      while (!existsSync(status) && Date.now() < end) await sleep(100);
      const stderr = existsSync(log) ? readFileSync(log, 'utf8') : '';
      assert.ok(existsSync(status), 'the app did not end');
      assert.doesNotMatch(stderr, /AddressSanitizer|runtime error|LeakSanitizer/, stderr);
      assert.equal(readFileSync(status, 'utf8').trim(), '0', stderr);
    } finally {
      await app.quit();
    }
  });
});

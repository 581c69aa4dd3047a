// Both update paths in the real app against localcloud. The manifest is served where the build's
// update address points; packages and installers come from a loopback HTTPS origin behind a
// test certificate authority. One app session, in this order: the release list's installer
// lands in Downloads; a check that finds nothing says so; a tampered package is refused; a signed
// package replaces the executable and the new one starts. Every step of both dialogs is
// photographed in both themes on the way.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { appBinary, launchApp } from './lib/app.mjs';
import { startLocalCloud } from './lib/localcloud.mjs';
import { present, screenshotDir, setTheme, shootBothThemes, signIn } from './lib/workbench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(readFileSync(join(here, '../../config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const buildDir = dirname(appBinary);
const MOBILE = '09127770021';
const execFileAsync = promisify(execFile);
const NEW_VERSION = '9.9.9';

/** The update address this build was configured with (the cache entry, else config/app.json). */
function buildUpdateEndpoint() {
  const cache = readFileSync(join(buildDir, 'CMakeCache.txt'), 'utf8');
  const m = /^KELU_UPDATE_ENDPOINT:STRING=(.*)$/m.exec(cache);
  return new URL(m && m[1] ? m[1] : config.plugins.updater.endpoints[0]);
}

const devKey = join(buildDir, 'update-key', 'dev.key');
const sha = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');
const dialogText = (app) =>
  app.exec("return [...document.querySelectorAll('[role=dialog]')].map((d) => d.innerText).join('\\n')");

function makeCertificates(dir) {
  const run = (args) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
  writeFileSync(join(dir, 'ext.cnf'), 'subjectAltName=DNS:localhost,IP:127.0.0.1\n');
  run([
    'req',
    '-x509',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-keyout',
    'ca.key',
    '-out',
    'ca.pem',
    '-days',
    '2',
    '-subj',
    '/CN=kelu-e2e-ca',
  ]);
  run([
    'req',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-keyout',
    'server.key',
    '-out',
    'server.csr',
    '-subj',
    '/CN=localhost',
  ]);
  run([
    'x509',
    '-req',
    '-in',
    'server.csr',
    '-CA',
    'ca.pem',
    '-CAkey',
    'ca.key',
    '-CAcreateserial',
    '-out',
    'server.pem',
    '-days',
    '2',
    '-extfile',
    'ext.cnf',
  ]);
  return { ca: join(dir, 'ca.pem'), key: join(dir, 'server.key'), cert: join(dir, 'server.pem') };
}

/** Signs `file` with the build's development key; the signature file's text. */
function sign(file, trustedComment) {
  execFileSync('minisign', ['-S', '-s', devKey, '-m', file, '-x', `${file}.minisig`, '-t', trustedComment], {
    stdio: 'ignore',
  });
  return readFileSync(`${file}.minisig`, 'utf8');
}

/** "Check for updates": from the account menu when the header has one, else the test mount. */
async function pressCheckForUpdates(app) {
  if (await present(app, 'button[aria-label="Account"]')) {
    await app.click('button[aria-label="Account"]');
  }
  const id = await app.waitFor(
    () =>
      app.exec(
        "return [...document.querySelectorAll('button')].some((b) => b.textContent.startsWith('Check for updates'))",
      ),
    { message: 'the check button' },
  );
  assert.ok(id);
  await app.exec(
    "[...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Check for updates')).click()",
  );
}

const clickButton = (app, label) =>
  app.exec(
    `const b = [...document.querySelectorAll('[role=dialog] button')].find((x) => x.textContent.trim() === arguments[0]);
     if (!b) throw new Error('no button ' + arguments[0]);
     b.click();`,
    label,
  );

/** Records every dialog title and progress value the page shows, for the steps it walked. */
const watchDialogs = (app) =>
  app.exec(`
    window.__seen = [];
    const note = () => {
      for (const d of document.querySelectorAll('[role=dialog]')) {
        const t = d.querySelector('h2')?.textContent ?? '';
        const bar = d.querySelector('[role=progressbar]');
        const entry = t + (bar ? ' | ' + (bar.getAttribute('aria-valuenow') ?? 'indeterminate') : '') +
          ' | ' + [...d.querySelectorAll('.kelu-update-step--active')].map((s) => s.textContent.replace('›', '').trim()).join();
        if (window.__seen[window.__seen.length - 1] !== entry) window.__seen.push(entry);
      }
    };
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });`);

/**
 * The installing step lasts only while the package is verified and written, too short for the
 * driver's screenshot. Once the page has painted it, its thread is held for `ms`: the install's
 * answer (and the restart) waits, and the X server keeps showing the painted window. The driver's
 * answer too comes only at the end of the hold, so the screen is taken from the package's last
 * byte on, and the picture from the middle of the hold is kept.
 */
async function shootInstalling(app, name, lastByte, ms = 5000) {
  let settled = false;
  const held = app
    .execAsyncLong(
      60000,
      `const [ms, done] = arguments;
       const shown = () => [...document.querySelectorAll('[role=dialog] .kelu-update-step--active')].some((s) => s.textContent.includes('Installing'));
       // Right after the frame that paints the step, before the install's answer can run.
       const hold = () => requestAnimationFrame(() => setTimeout(() => {
         if (!shown()) return done(false);
         done(true);
         const end = performance.now() + ms;
         while (performance.now() < end);
       }));
       if (shown()) return hold();
       const mo = new MutationObserver(() => { if (shown()) { mo.disconnect(); hold(); } });
       mo.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });`,
      ms,
    )
    .catch((e) => (console.log(`# ${e.message}`), false))
    .finally(() => (settled = true));
  const dir = mkdtempSync(join(tmpdir(), 'kelu-installing-'));
  const shots = [];
  // Taking the screen costs time the page needs to show the step: only once it can be held.
  await Promise.race([lastByte.then(() => new Promise((r) => setTimeout(r, 500))), held]);
  for (let i = 0; !settled; i++) {
    // Uncompressed, so that taking the screen costs the page little time.
    const file = join(dir, `${i % 16}.ppm`);
    const at = Date.now();
    await execFileAsync('import', ['-window', 'root', file]);
    shots.push({ at, file });
    await new Promise((r) => setTimeout(r, 200));
  }
  const end = Date.now();
  const pick = shots
    .slice(-16)
    .filter((s) => s.at > end - ms + 1000 && s.at < end - 1000)
    .at(-1);
  if ((await held) && pick) execFileSync('convert', [pick.file, join(screenshotDir(), `${name}.png`)]);
  else console.log(`# the installing step went by before it was painted: no ${name}.png`);
  rmSync(dir, { recursive: true, force: true });
}

describe('updates', () => {
  let cloud;
  let app;
  let work;
  let origin;
  let originPort;
  let installed;
  let marker;
  const served = new Map();
  // Milliseconds between 64 KB chunks, per path: slow enough to photograph a download.
  const pace = new Map();
  // When the last byte of the next download of a path has gone out.
  const sentOut = new Map();
  const lastByteSent = (path) => new Promise((r) => sentOut.set(path, r));

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'kelu-e2e-updates-'));
    const certs = makeCertificates(work);
    origin = createServer({ key: readFileSync(certs.key), cert: readFileSync(certs.cert) }, (req, res) => {
      const body = served.get(new URL(req.url, 'https://x').pathname);
      if (!body) {
        res.writeHead(404).end('missing');
        return;
      }
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
      let at = 0;
      const next = () => {
        if (at >= body.length) {
          res.end();
          sentOut.get(new URL(req.url, 'https://x').pathname)?.();
          return;
        }
        res.write(body.subarray(at, at + 64 * 1024));
        at += 64 * 1024;
        setTimeout(next, pace.get(new URL(req.url, 'https://x').pathname) ?? 15);
      };
      next();
    });
    originPort = await new Promise((r) => origin.listen(0, '127.0.0.1', () => r(origin.address().port)));

    const endpoint = buildUpdateEndpoint();
    cloud = await startLocalCloud({
      port: Number(apiBase.port),
      releasePort: Number(endpoint.port),
      releaseTls: endpoint.protocol === 'https:' ? { key: certs.key, cert: certs.cert } : undefined,
    });
    await cloud.createMember(MOBILE, { name: 'E2E Updates' });

    // The app runs from a copy, which the update replaces.
    mkdirSync(join(work, 'app'));
    installed = join(work, 'app', 'kelu');
    copyFileSync(appBinary, installed);
    chmodSync(installed, 0o755);
    marker = join(work, 'started.txt');
    app = await launchApp({ binary: installed, env: { KELU_TEST_CA_FILE: certs.ca, KELU_E2E_MARKER: marker } });
    await app.exec("sessionStorage.setItem('kelu-automation-check-updates', '1'); location.reload()");
    await app.waitFor(() => app.exec('return document.readyState === "complete" && !!window.__KELU__'), {
      message: 'the reloaded page',
    });
  });

  after(async () => {
    await app?.quit();
    await cloud?.stop();
    await new Promise((r) => (origin ? origin.close(r) : r()));
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it(
    'offers the release list installer and saves it into Downloads with progress',
    { skip: !existsSync(devKey) },
    async () => {
      const installer = Buffer.alloc(1536 * 1024, 7);
      served.set('/dl/kelu-setup-9.9.9.bin', installer);
      await fetch(`http://127.0.0.1:${cloud.controlPort}/app-versions`, {
        method: 'PUT',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          versions: [
            {
              version: NEW_VERSION,
              status: 'latest',
              linux_url: `https://127.0.0.1:${originPort}/dl/kelu-setup-9.9.9.bin`,
              windows_url: '',
              mac_url: '',
              description: 'Faster sends.\nA new response viewer.',
            },
          ],
        }),
      });
      await signIn(app, cloud, MOBILE, { until: '[data-testid="workspace-page"]' });
      await watchDialogs(app);
      // The silent check 4 s after the list has loaded.
      await app.waitFor(async () => (await dialogText(app)).includes(`Version ${NEW_VERSION} is available`), {
        timeout: 20000,
        message: 'the offer dialog',
      });
      const offer = await dialogText(app);
      assert.match(offer, /Installed\s+v1\.0\.7/);
      assert.match(offer, /A new response viewer\./);
      await shootBothThemes(app, 'installer-offer');
      pace.set('/dl/kelu-setup-9.9.9.bin', 300);
      await clickButton(app, 'Download');
      await app.waitFor(
        () =>
          app.exec(
            `return Number(document.querySelector('[aria-label="Download progress"]')?.getAttribute('aria-valuenow')) > 0`,
          ),
        { timeout: 20000, message: 'the download under way' },
      );
      await shootBothThemes(app, 'installer-downloading', 400);
      await app
        .waitFor(async () => (await dialogText(app)).includes('Download complete'), {
          timeout: 20000,
          message: 'the finished download',
        })
        .catch(async (e) => {
          throw new Error(`${e.message}\n${await dialogText(app)}`);
        });
      const done = await dialogText(app);
      assert.match(done, /Installer saved to your Downloads folder\./);
      assert.match(done, /kelu-setup-9\.9\.9\.bin/);
      const seen = await app.exec('return window.__seen');
      assert.ok(
        seen.some((s) => s.startsWith(`Downloading v${NEW_VERSION} | indeterminate`)),
        seen.join('\n'),
      );
      const saved = join(app.home, 'Downloads', 'kelu-setup-9.9.9.bin');
      assert.deepEqual(readFileSync(saved), installer);
      await shootBothThemes(app, 'installer-done');
      await clickButton(app, 'Done');
      assert.equal(await app.exec("return localStorage.getItem('kelu-known-app-version')"), NEW_VERSION);
    },
  );

  it('says so when there is nothing newer, with the check shown while it runs', async () => {
    await fetch(`http://127.0.0.1:${cloud.controlPort}/app-versions`, {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ versions: [{ version: '1.0.7', status: 'latest', linux_url: 'https://127.0.0.1/x' }] }),
    });
    // No signed manifest is published yet; the release list answers late, so the check can be seen.
    await cloud.fault({ method: 'GET', path: 'appVersions', delayMs: 4000, times: 1 });
    await pressCheckForUpdates(app);
    // The account menu shows the check under way.
    if (!(await present(app, '.pm-account'))) await app.click('button[aria-label="Account"]');
    await app.waitFor(
      () =>
        app.exec(
          "return [...document.querySelectorAll('.pm-account button')].some((b) => b.textContent === 'Checking for updates…' && b.disabled)",
        ),
      { message: 'the check under way in the account menu' },
    );
    await shootBothThemes(app, 'update-checking', 50);
    await app.waitFor(
      async () => (await app.exec('return document.body.innerText')).includes("You're on the latest version (v1.0.7)."),
      {
        timeout: 20000,
        message: 'the up-to-date notice',
      },
    );
    await app.keys('\uE00C');
    await shootBothThemes(app, 'update-up-to-date');
    assert.equal(await present(app, '[role=dialog]'), false, 'no dialog for an up-to-date check');
  });

  it('refuses a tampered package and leaves the executable untouched', async () => {
    const pkg = join(work, 'kelu-new');
    // Padded to 64 MB, so that its download can be seen and its install lasts past a frame or two.
    writeFileSync(
      pkg,
      `#!/bin/sh\necho "started $*" >> "$KELU_E2E_MARKER"\nexit 0\n#${'x'.repeat(64 * 1024 * 1024)}\n`,
    );
    const signature = sign(pkg, `timestamp:1 file:kelu version:${NEW_VERSION}`);
    const tampered = Buffer.from(readFileSync(pkg, 'utf8').replace('started', 'STARTED'));
    served.set('/pkg/kelu-9.9.9', tampered);
    await cloud.putRelease({
      name: 'latest.json',
      text: JSON.stringify({
        version: NEW_VERSION,
        notes: 'Signed build.\nVerified before it is installed.',
        pub_date: '2026-12-16T00:00:00Z',
        platforms: {
          'linux-x86_64': {
            url: `https://127.0.0.1:${originPort}/pkg/kelu-9.9.9`,
            signature: Buffer.from(signature).toString('base64'),
          },
        },
      }),
    });
    const before = sha(installed);
    await watchDialogs(app);
    await pressCheckForUpdates(app);
    await app.waitFor(async () => (await dialogText(app)).includes('New version available'), {
      timeout: 30000,
      message: 'the update dialog',
    });
    assert.match(await dialogText(app), /v1\.0\.7\s*→\s*v9\.9\.9/);
    assert.match(await dialogText(app), /Verified before it is installed\./);
    await shootBothThemes(app, 'software-update-available');
    pace.set('/pkg/kelu-9.9.9', 400);
    await clickButton(app, 'Update now');
    await app.waitFor(
      () =>
        app.exec(
          `return Number(document.querySelector('[aria-label="Update progress"]')?.getAttribute('aria-valuenow')) > 0`,
        ),
      { timeout: 20000, message: 'the package download under way' },
    );
    await shootBothThemes(app, 'software-update-downloading', 400);
    // The rest at a pace the page keeps up with, so that it shows the steps as they come.
    pace.set('/pkg/kelu-9.9.9', 15);
    await setTheme(app, true);
    await shootInstalling(app, 'software-update-installing-dark', lastByteSent('/pkg/kelu-9.9.9'));
    await app.waitFor(async () => (await dialogText(app)).includes('Something went wrong'), {
      timeout: 60000,
      message: 'the refusal',
    });
    const text = await dialogText(app);
    assert.match(text, /The update could not be verified, so it was not installed\./);
    assert.match(text, /Error code:\s*ERR_DOWNLOAD_FAILED/);
    await shootBothThemes(app, 'software-update-error');
    assert.equal(sha(installed), before);
    assert.ok(!existsSync(marker), 'nothing ran');
    await clickButton(app, 'Dismiss');
  });

  it('installs a signed package over the executable and starts the new one', async () => {
    served.set('/pkg/kelu-9.9.9', readFileSync(join(work, 'kelu-new')));
    await pressCheckForUpdates(app);
    await app.waitFor(async () => (await dialogText(app)).includes('New version available'), {
      timeout: 30000,
      message: 'the update dialog',
    });
    await setTheme(app, false);
    const lastByte = lastByteSent('/pkg/kelu-9.9.9');
    await clickButton(app, 'Update now');
    await shootInstalling(app, 'software-update-installing-light', lastByte);
    await app.waitFor(() => existsSync(marker), { timeout: 60000, message: 'the new program to start' });
    const seen = await app.exec('return window.__seen').catch(() => null);
    assert.deepEqual(readFileSync(installed), readFileSync(join(work, 'kelu-new')));
    assert.match(readFileSync(marker, 'utf8'), /^started/);
    if (seen) {
      // The dialog walked its steps (the page may be gone before the last one is recorded).
      assert.ok(
        seen.some((s) => s.startsWith('Updating to v9.9.9 | ') && s.endsWith('Downloading')),
        seen.join('\n'),
      );
    }
  });
});

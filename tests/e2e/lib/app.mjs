// Drives the real app over WebDriver (WebKitWebDriver starts it with --automation). Each
// launch gets a fresh app process and, unless told otherwise, its own HOME and XDG folders.

import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '../../..');
export const appBinary = process.env.KELU_APP_BINARY || join(root, 'build', 'kelu');

export async function freePort() {
  return new Promise((res, rej) => {
    const s = createServer();
    s.once('error', rej);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
  });
}

export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'kelu-e2e-'));
  for (const d of ['.local/share', '.cache', '.config', 'Downloads', 'Documents', 'Desktop']) {
    mkdirSync(join(home, d), { recursive: true });
  }
  return home;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** Whether process `pid` still runs (a zombie counts as ended). */
function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}
const TIME_SCALE = Number(process.env.KELU_E2E_TIME_SCALE || 2);

async function request(base, method, path, body, timeoutMs = 30000) {
  const res = await fetch(base + path, {
    method,
    headers: body ? { 'content-type': 'application/json' } : undefined,
    body: body ? JSON.stringify(body) : undefined,
    signal: AbortSignal.timeout(timeoutMs),
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) {
    const v = json.value || {};
    const err = new Error(`${method} ${path}: ${v.error || res.status} ${v.message || ''}`);
    err.webdriver = v;
    throw err;
  }
  return json.value;
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class App {
  constructor({ driver, base, session, home, env, binary }) {
    Object.assign(this, { driver, base, session, home, env, binary });
    this.exited = new Promise((r) => driver.once('exit', r));
  }

  cmd(method, path, body, timeoutMs) {
    return request(this.base, method, `/session/${this.session}${path}`, body, timeoutMs);
  }

  /** Runs `body` (a function body) in the page; `arguments` are the extra args. */
  exec(body, ...args) {
    return this.cmd('POST', '/execute/sync', { script: body, args });
  }

  /** Like exec; the page calls the last argument to finish. */
  execAsync(body, ...args) {
    return this.cmd('POST', '/execute/async', { script: body, args });
  }

  /** execAsync for scripts that may run longer than the default limits. */
  async execAsyncLong(timeoutMs, body, ...args) {
    await this.cmd('POST', '/timeouts', { script: timeoutMs });
    return this.cmd('POST', '/execute/async', { script: body, args }, timeoutMs + 5000);
  }

  /** A native command through the page's bridge: {ok, value} or {ok: false, error}. */
  invoke(cmd, args = {}) {
    return this.execAsync(
      `const done = arguments[arguments.length - 1];
       if (!window.__KELU__) { done({ ok: false, error: 'no bridge' }); return; }
       window.__KELU__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: String(error) }));`,
      cmd,
      args,
    );
  }

  async find(css) {
    const el = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return el[ELEMENT];
  }

  async findAll(css) {
    const els = await this.cmd('POST', '/elements', { using: 'css selector', value: css });
    return els.map((e) => e[ELEMENT]);
  }

  async click(css) {
    const id = await this.find(css);
    await this.cmd('POST', `/element/${id}/click`, {});
  }

  async type(css, text) {
    const id = await this.find(css);
    await this.cmd('POST', `/element/${id}/value`, { text });
  }

  async text(css) {
    const id = await this.find(css);
    return this.cmd('GET', `/element/${id}/text`);
  }

  /** Key presses: a string, or a list of W3C key actions built with `keys`. */
  async keys(sequence) {
    const actions =
      typeof sequence === 'string'
        ? [...sequence].flatMap((k) => [
            { type: 'keyDown', value: k },
            { type: 'keyUp', value: k },
          ])
        : sequence;
    await this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'kb', actions }] });
    await this.cmd('DELETE', '/actions');
  }

  /** What the page shows, in one line, for the message of a wait that ran out. */
  async glance() {
    try {
      const g = await this.cmd(
        'POST',
        '/execute/sync',
        {
          script: `const text = (e) => (e.textContent || '').replace(/\\s+/g, ' ').trim().slice(0, 120);
            return { path: location.pathname + location.search,
              dialogs: [...document.querySelectorAll('[role=dialog], [role=alertdialog]')].map(text),
              toasts: [...document.querySelectorAll('[data-sonner-toast]')].map(text),
              body: text(document.body) };`,
          args: [],
        },
        5000,
      );
      return `the page: ${JSON.stringify(g)}`;
    } catch (e) {
      return `the page could not be read (${e.message})`;
    }
  }

  async waitFor(
    predicate,
    { timeout = Number(process.env.KELU_E2E_WAIT_MS || 10000), interval = 100, message = 'condition' } = {},
  ) {
    // Waits end as soon as the condition holds, so a generous bound costs nothing on a fast machine
    // and keeps a busy one (CI, parallel builds) from failing on time alone.
    const end = Date.now() + timeout * TIME_SCALE;
    let last;
    for (;;) {
      try {
        last = await predicate();
        if (last) return last;
      } catch (e) {
        last = e;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${message}: ${last}; ${await this.glance()}`);
      await sleep(interval);
    }
  }

  /**
   * The id of the process that runs `executable` (default the app) below this session's driver,
   * also when a wrapper script started it; null when there is none.
   */
  processId(executable = appBinary) {
    const target = realpathSync(executable);
    const parent = new Map();
    for (const name of readdirSync('/proc')) {
      if (!/^\d+$/.test(name)) continue;
      try {
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      } catch {
        // ended meanwhile
      }
    }
    const belowDriver = (pid) => {
      for (let p = parent.get(pid); p !== undefined && p > 1; p = parent.get(p)) if (p === this.driver.pid) return true;
      return false;
    };
    for (const pid of parent.keys()) {
      try {
        if (belowDriver(pid) && readlinkSync(`/proc/${pid}/exe`) === target) return pid;
      } catch {
        // ended meanwhile, or not ours to read
      }
    }
    return null;
  }

  async screenshot(path) {
    const png = await this.cmd('GET', '/screenshot');
    writeFileSync(path, Buffer.from(png, 'base64'));
  }

  /** Opens `url` in the session's view. */
  navigate(url) {
    return this.cmd('POST', '/url', { url });
  }

  windowRect() {
    return this.cmd('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.cmd('POST', '/window/rect', rect);
  }

  async quit() {
    // Found first: once the driver is gone the app is no longer below it.
    let pid = null;
    try {
      pid = this.processId(this.binary);
    } catch {
      // no such executable to look for
    }
    try {
      await request(this.base, 'DELETE', `/session/${this.session}`, undefined, 10000);
    } catch {
      // the app may already be gone
    }
    this.driver.kill('SIGTERM');
    await Promise.race([this.exited, sleep(3000)]);
    // An app left running (a session end that timed out on a busy machine) would live on into the
    // next test file, answer its cloud with a stale session and sign the shared keyring out.
    for (const signal of ['SIGTERM', 'SIGKILL']) {
      if (pid === null || !alive(pid)) break;
      try {
        process.kill(pid, signal);
      } catch {
        break;
      }
      for (let i = 0; i < 50 && alive(pid); i++) await sleep(100);
    }
  }
}

/** Key constants for `app.keys([...])`. */
export const Key = { control: '\uE009', shift: '\uE008', alt: '\uE00A', f5: '\uE035', enter: '\uE007' };
export const chord = (...keys) => [
  ...keys.map((value) => ({ type: 'keyDown', value })),
  ...keys.reverse().map((value) => ({ type: 'keyUp', value })),
];

/** Starts WebKitWebDriver with `env` and waits until it answers. */
async function startDriver(env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  driver.stderr.on('data', (d) => (stderr += d));
  const base = `http://127.0.0.1:${port}`;
  const ready = Date.now() + 15000;
  for (;;) {
    try {
      const status = await request(base, 'GET', '/status', undefined, 1000);
      if (status.ready) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > ready) {
      driver.kill();
      throw new Error('WebKitWebDriver did not start: ' + stderr);
    }
    await sleep(100);
  }
  return { driver, base, stderr: () => stderr };
}

/** A session on a started driver for the browser `browserName` run from `binary` with `args`. */
async function startSession({ driver, base, stderr }, browserName, binary, args) {
  try {
    return await request(
      base,
      'POST',
      '/session',
      {
        capabilities: {
          alwaysMatch: {
            browserName,
            timeouts: { implicit: 3000, script: 30000 },
            'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
          },
        },
      },
      20000,
    );
  } catch (e) {
    driver.kill();
    throw new Error(`session not created: ${e.message} ${stderr()}`, { cause: e });
  }
}

/** WebKitGTK's own small browser, installed with it: a real browser engine for generated pages. */
export const miniBrowserBinary = process.env.KELU_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/**
 * Starts MiniBrowser over WebDriver with its own HOME; drive it like the app (`exec`, `click`, …).
 * `args` go to MiniBrowser (for example `--proxy=…`).
 */
export async function launchBrowser({ args = [] } = {}) {
  const home = makeHome();
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
  };
  const started = await startDriver(env);
  const created = await startSession(started, 'MiniBrowser', miniBrowserBinary, args);
  return new App({
    driver: started.driver,
    base: started.base,
    session: created.sessionId,
    home,
    env,
    binary: miniBrowserBinary,
  });
}

/**
 * Starts WebKitWebDriver and a session, which starts the app. `env` is added to the
 * environment; `home` reuses a folder (for restarts); `binary` replaces the app's executable.
 */
export async function launchApp({ env = {}, home, args = [], binary = appBinary } = {}) {
  const fresh = home === undefined;
  home ??= makeHome();
  const fullEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_CONFIG_HOME: join(home, '.config'),
    TMPDIR: process.env.TMPDIR || tmpdir(),
    ...env,
  };
  const started = await startDriver(fullEnv);
  const { driver, base } = started;
  const created = await startSession(started, 'kelu', binary, args);
  const app = new App({ driver, base, session: created.sessionId, home, env, binary });
  await app.waitFor(() => app.exec('return document.readyState === "complete" && !!window.__KELU__'), {
    message: 'the page and its bridge',
    timeout: 60000,
  });
  // The keyring outlives one test file: a fresh start begins without an earlier file's secrets.
  if (fresh) {
    let had = false;
    for (const name of ['memberSession', 'customProxyPassword']) {
      const stored = await app.invoke('read_credential_cmd', { name });
      if (stored.ok && stored.value) {
        had = true;
        await app.invoke('delete_credential_cmd', { name });
      }
    }
    if (had) {
      await app.exec('location.reload()');
      await sleep(300);
      await app.waitFor(() => app.exec('return document.readyState === "complete" && !!window.__KELU__'), {
        message: 'the page after dropping the earlier secrets',
        timeout: 60000,
      });
    }
  }
  return app;
}

/** Quits and starts the app again with the same HOME (and environment and binary). */
export async function restartApp(app) {
  await app.quit();
  return launchApp({ env: app.env, home: app.home, binary: app.binary });
}

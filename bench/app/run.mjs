// The app against a bare window of our own (bench/window/bare_window.cpp, the least a GTK +
// WebKitGTK program showing a page from a custom scheme costs), in alternating runs, each figure
// the median over the runs and its ratio to the bare window's median of the same run:
// - start-up: process start to the first frame of the interactive workspace (a stored session,
//   a workspace of 5,000 saved requests, five tabs coming back; each measured start follows an
//   unmeasured one, as a signed-in member's starts follow each other), against process start to
//   the first painted frame of the bare window's empty page;
// - start-up signed out: process start to the first frame of the sign-in page's mobile number
//   field in a fresh profile, against a bare window's start-up taken right before it;
// - memory: PSS of every process of the program (the host, WebKit's web and network processes)
//   after 30 s idle;
// - CPU of those processes over 10 s idle on the workspace, the settings dialog and the sign-in
//   page, in % of one core, idle meaning loaded and with no animation running; and over the
//   sign-in page's opening 16 s, while its glows pulse;
// - the script the page loads before the sign-in page, in Brotli bytes of the asset table, and
//   whether the code editor, the model generator and the tour stay out of it.
// Both programs are started by WebKitWebDriver (the same automation cost on both sides) through a
// wrapper that notes the moment of exec. All starts share one GL shader cache, warmed before the
// first measured start: software GL compiles each shader the first time any program on the
// machine draws with it (about 120 ms of the sign-in page's first frame), a cost of the machine's
// first run, not of a fresh profile's start.
//
//   scripts/bench-app bench/app/run.mjs   (after `make bench` built the bare window; BENCH_RUNS,
//   default 5; BENCH_REQUESTS; KELU_BARE_WINDOW, KELU_APP_BINARY)
import { spawn } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { App, appBinary, freePort, makeHome } from '../../tests/e2e/lib/app.mjs';
import { startLocalCloud } from '../../tests/e2e/lib/localcloud.mjs';
import { clickButton, openRequest, present, signIn } from '../../tests/e2e/lib/workbench.mjs';
import { figure as addFigure, load, median, printTable } from '../lib/figures.mjs';

const root = resolve(import.meta.dirname, '../..');
const config = JSON.parse(readFileSync(join(root, 'config/app.json'), 'utf8'));
const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);
const bareWindow = process.env.KELU_BARE_WINDOW || join(root, 'build-bench/kelu-bare-window');
const buildDir = dirname(appBinary);
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS || 5));
const REQUESTS = Number(process.env.BENCH_REQUESTS || 5000);
const IDLE_MS = 30000;
const CPU_MS = 10000;
// The sign-in page's glows pulse for their first 16 s (the last starts about 4 s in and runs two 6 s rounds).
const PULSE_MS = 16000;
const MOBILE = '09120005000';
// Signed in once the tree shows its projects (opening the 5,000 requests' folders row by row
// would only add clicks that can toggle a folder shut again).
const SIGNED_IN = { until: '[data-tour="sidebar-tree"] .pm-tree-row--project' };
const HZ = 100; // USER_HZ of /proc/<pid>/stat on Linux
const mb = (parts) =>
  Object.entries(parts)
    .map(([k, v]) => `${k} ${(v / 1024).toFixed(0)}`)
    .join(', ');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- processes ------------------------------------------------------------------------------

function procStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) };
  } catch {
    return null;
  }
}

/** Every process below `pid` (not `pid` itself): the program and the helpers WebKit started. */
function descendants(pid) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const s = procStat(name);
    if (!s) continue;
    if (!children.has(s.ppid)) children.set(s.ppid, []);
    children.get(s.ppid).push(Number(name));
  }
  const out = [];
  const walk = (p) => {
    for (const c of children.get(p) ?? []) {
      out.push(c);
      walk(c);
    }
  };
  walk(pid);
  return out;
}

/** PSS in kB of the processes, in all and by program name. */
function pssKb(pids) {
  let total = 0;
  const parts = {};
  for (const pid of pids) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (!m) continue;
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      total += Number(m[1]);
      parts[name] = (parts[name] ?? 0) + Number(m[1]);
    } catch {
      // gone
    }
  }
  return { total, parts };
}

/** CPU of the program's processes over `ms`, in % of one core (processes started meanwhile count whole). */
async function cpuPercent(driverPid, ms) {
  const before = new Map(descendants(driverPid).map((p) => [p, procStat(p)?.ticks ?? 0]));
  await sleep(ms);
  let ticks = 0;
  for (const p of descendants(driverPid)) {
    const now = procStat(p)?.ticks;
    if (now !== undefined) ticks += now - (before.get(p) ?? 0);
  }
  return (ticks / HZ / (ms / 1000)) * 100;
}

// --- launching ------------------------------------------------------------------------------

const work = mkdtempSync(join(tmpdir(), 'kelu-app-bench-'));
const shaderCache = join(work, 'shaders');
mkdirSync(shaderCache);
const wrapper = join(work, 'exec-noted');
writeFileSync(wrapper, '#!/bin/sh\ndate +%s%N > "$KELU_BENCH_T0"\nexec "$KELU_BENCH_TARGET" "$@"\n');
chmodSync(wrapper, 0o755);

/** Starts `target` over WebDriver with its own HOME (or the given one); the app object plus its start instant. */
async function launch(target, home = makeHome()) {
  const t0File = join(work, `t0-${Date.now()}-${Math.random().toString(16).slice(2)}`);
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_CONFIG_HOME: join(home, '.config'),
    KELU_BENCH_T0: t0File,
    KELU_BENCH_TARGET: target,
    MESA_SHADER_CACHE_DIR: shaderCache,
  };
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      const r = await fetch(`${base}/status`, { signal: AbortSignal.timeout(1000) });
      if ((await r.json()).value?.ready) break;
    } catch {
      // not yet listening
    }
    if (i > 150) throw new Error('WebKitWebDriver did not start');
    await sleep(100);
  }
  const res = await fetch(`${base}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: {
          browserName: 'kelu',
          timeouts: { implicit: 3000, script: 30000 },
          'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation'] },
        },
      },
    }),
    signal: AbortSignal.timeout(30000),
  });
  const created = (await res.json()).value;
  if (!res.ok) {
    driver.kill();
    throw new Error(`session not created: ${JSON.stringify(created)}`);
  }
  const app = new App({ driver, base, session: created.sessionId, home, env: {}, binary: target });
  const t0 = Number(BigInt(readFileSync(t0File, 'utf8').trim()) / 1000n) / 1000; // ms since the epoch
  return { app, t0, pid: driver.pid };
}

/** The instant (ms since the epoch) of a performance mark in the page, once it exists. */
async function markInstant(app, name, timeout = 60000) {
  return app.waitFor(
    () =>
      app.exec(
        `const e = performance.getEntriesByName(arguments[0])[0];
         return e ? performance.timeOrigin + e.startTime : null;`,
        name,
      ),
    { timeout, interval: 50, message: `the mark ${name}` },
  );
}

/** Where the start-up went: from exec to the page's navigation start, then the page's own steps. */
const PHASES = `const n = performance.getEntriesByType('navigation')[0] || {};
  const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)]));
  const chunks = performance.getEntriesByType('resource').filter((e) => e.name.endsWith('.js')).map((e) => e.name.split('/').pop().replace(/-[^-]+$/, ''));
  return { origin: performance.timeOrigin, dcl: Math.round(n.domContentLoadedEventEnd || 0), load: Math.round(n.loadEventEnd || 0), ...marks, chunks: chunks.join(' ') };`;
const phases = async (app, t0) => {
  const { origin, ...rest } = await app.exec(PHASES);
  return { exec: Math.round(origin - t0), ...rest };
};

const tabCount = (app) => app.exec('return document.querySelectorAll(\'.kelu-tabbar [role="tab"]\').length');

// --- the initial script ---------------------------------------------------------------------

/** Path -> Brotli bytes, from the generated asset table. */
function assetTable() {
  const source = readFileSync(join(buildDir, 'generated/embedded_context.cpp'), 'utf8');
  const sizes = new Map();
  for (const m of source.matchAll(/^\s*\{("(?:[^"\\]|\\.)*"), kelu_blob(\d+),/gm)) {
    sizes.set(JSON.parse(m[1]), statSync(join(buildDir, `generated/assets/blob${m[2]}.br`)).size);
  }
  return sizes;
}

/** The scripts of index.html and everything they import statically. */
function initialScripts() {
  const dist = join(buildDir, 'web-dist');
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const queue = [...html.matchAll(/<(?:script|link)[^>]+(?:src|href)="\.?\/?([^"]+\.js)"/g)].map((m) => m[1]);
  const seen = new Set();
  while (queue.length) {
    const file = queue.shift();
    if (seen.has(file)) continue;
    seen.add(file);
    const code = readFileSync(join(dist, file), 'utf8');
    // Static imports only: `import x from"./a.js"`, `import"./a.js"`, `export * from"./a.js"`.
    for (const m of code.matchAll(
      /(?:^|[;\n}])\s*(?:import|export)\s*(?:[\w$*{}\s,]+?\s*from\s*)?["'](\.\/[^"']+\.js)["']/g,
    )) {
      queue.push(join(dirname(file), m[1]).replace(/^\.\//, ''));
    }
  }
  return [...seen];
}

function scriptFigure(loaded) {
  const table = assetTable();
  const files = [...new Set([...initialScripts(), ...loaded])];
  const bytes = files.reduce((n, f) => n + (table.get('/' + f) ?? 0), 0);
  const dist = join(buildDir, 'web-dist');
  const text = files.map((f) => readFileSync(join(dist, f), 'utf8')).join('\n');
  const eager = [
    ['code editor', /Measure loop restarted/],
    ['model generator', /Union does not contain/],
    // A class only the tour library's own code sets: the interface's selectors name others.
    ['tour', /driver-no-interaction/],
  ]
    .filter(([, re]) => re.test(text))
    .map(([name]) => name);
  return { files, bytes, eager };
}

// --- runs -----------------------------------------------------------------------------------

/**
 * Process start to the bare window's first painted frame of its empty page (as the app's start-ups
 * end at the first frame painted with their screen, not at the document's load), and the steps.
 */
async function bareStartup(app, t0) {
  const ready = await markInstant(app, 'kelu-bare-painted', 30000);
  return { ready, startup: ready - t0, steps: await phases(app, t0) };
}

/** The bare window's start-up alone. */
async function bareStartRun() {
  const { app, t0 } = await launch(bareWindow);
  try {
    const { startup, steps } = await bareStartup(app, t0);
    return { startup, steps };
  } finally {
    await app.quit();
  }
}

/**
 * A signed-out start in a fresh profile (the keyring holds no session), up to the first frame
 * with the mobile number field; it then signs in, which stores the session for the next run.
 */
async function signInStartRun(cloud) {
  const { app, t0 } = await launch(appBinary);
  try {
    const ready = await markInstant(app, 'kelu-sign-in-ready');
    if (!(await present(app, 'input[name="phone"]'))) throw new Error('no mobile number field');
    const measured = { startup: ready - t0, steps: await phases(app, t0) };
    await signIn(app, cloud, MOBILE, SIGNED_IN);
    return measured;
  } finally {
    await app.quit();
  }
}

async function bareRun() {
  const { app, t0, pid } = await launch(bareWindow);
  try {
    const { ready, startup, steps } = await bareStartup(app, t0);
    await sleep(Math.max(0, ready + IDLE_MS - CPU_MS - Date.now()));
    const cpu = await cpuPercent(pid, CPU_MS);
    const { total: pss, parts } = pssKb(descendants(pid));
    return { startup, steps, pss, parts, cpu };
  } finally {
    await app.quit();
  }
}

/**
 * Idle begins when the screen has loaded (3 s) and no animation runs any more (its opening
 * decorations have ended); gives the milliseconds it took.
 */
async function settle(app) {
  const start = Date.now();
  await sleep(3000);
  try {
    await app.waitFor(() => app.exec("return document.getAnimations().every((a) => a.playState !== 'running')"), {
      timeout: 30000,
      interval: 250,
      message: 'the animations to end',
    });
  } catch {
    // An endless animation is a finding of its own: name it and measure the screen as it is.
    const running = await app.exec(
      `return document.getAnimations().filter((a) => a.playState === 'running')
         .map((a) => (a.animationName || a.transitionProperty || 'animation') + ' on .' + String(a.effect?.target?.className ?? '').split(' ')[0]);`,
    );
    console.error(`  the screen never settled; running: ${running.join(', ')}`);
  }
  return Date.now() - start;
}

async function openSettings(app) {
  await app.click('[data-tour="account-menu"]');
  await app.waitFor(() => present(app, '.pm-account'), { message: 'the account menu' });
  await clickButton(app, 'Settings');
  await app.waitFor(() => present(app, '.pm-settings'), { message: 'the settings dialog' });
}

async function appRun(home) {
  const { app, t0, pid } = await launch(appBinary, home);
  try {
    const ready = await markInstant(app, 'kelu-workspace-ready');
    const steps = await phases(app, t0);
    const tabs = await tabCount(app);
    await sleep(Math.max(0, ready + IDLE_MS - CPU_MS - Date.now()));
    const cpuWorkspace = await cpuPercent(pid, CPU_MS);
    const { total: pss, parts } = pssKb(descendants(pid));

    await openSettings(app);
    await settle(app);
    const cpuSettings = await cpuPercent(pid, CPU_MS);
    await app.keys('\uE00C');
    await app.waitFor(async () => !(await present(app, '.pm-settings')), { message: 'the dialog to close' });

    // The sign-in page: the stored session is dropped and the page starts over.
    await app.invoke('delete_credential_cmd', { name: 'memberSession' });
    await app.exec('location.reload()');
    await app.waitFor(() => present(app, 'input[name="phone"]'), { timeout: 30000, message: 'the sign-in page' });
    const shown = Date.now();
    const cpuSignInPulse = await cpuPercent(pid, PULSE_MS);
    const loaded = await app.exec(
      `return performance.getEntriesByType('resource').map((e) => e.name)
         .filter((n) => n.startsWith(location.origin) && n.endsWith('.js'))
         .map((n) => new URL(n).pathname.slice(1));`,
    );
    await settle(app);
    const signInSettled = Date.now() - shown;
    const cpuSignIn = await cpuPercent(pid, CPU_MS);
    // Signed out from here on: the signed-out start follows, and signs in again for the next run.
    return {
      startup: ready - t0,
      steps,
      pss,
      parts,
      cpuWorkspace,
      cpuSettings,
      cpuSignIn,
      cpuSignInPulse,
      signInSettled,
      tabs,
      loaded,
    };
  } finally {
    await app.quit();
  }
}

/**
 * A start that is not measured: the one before each measured start, so that this is a signed-in
 * member's usual start (the last one wrote down what to send early) rather than the first after
 * the sign-in of the run before.
 */
async function warmStart(home) {
  const { app } = await launch(appBinary, home);
  try {
    await markInstant(app, 'kelu-workspace-ready');
    await sleep(1000);
  } finally {
    await app.quit();
  }
}

/** Signs the member in once, opens five requests and leaves them open for the runs. */
async function prepare(cloud) {
  const { user } = await cloud.createMember(MOBILE, { name: 'Bench member' });
  const state = await cloud.state();
  const workspaceId = state.workspaces.find((w) => w.owner_id === user.id).id;
  const seeded = await cloud.seedLarge({
    workspaceId,
    folders: 50,
    requests: REQUESTS,
    bigFolder: Math.min(100, REQUESTS),
  });
  const home = makeHome();
  const { app } = await launch(appBinary, home);
  try {
    await signIn(app, cloud, MOBILE, SIGNED_IN);
    const first = (await cloud.state()).requests.filter((r) => r.folder_id === seeded.bigFolderId).slice(0, 5);
    for (const r of first) await openRequest(app, r.id);
    await app.waitFor(async () => (await tabCount(app)) === 5, { message: 'five tabs' });
    await sleep(500);
  } finally {
    await app.quit();
  }
  return home;
}

// --- main -----------------------------------------------------------------------------------

for (const [what, file] of [
  ['the app', appBinary],
  ['the bare window', bareWindow],
]) {
  if (!existsSync(file)) {
    console.error(`${what} is missing: ${file}`);
    process.exit(1);
  }
}

const loadBefore = load();
const cloud = await startLocalCloud({ port: Number(apiBase.port), controlPort: 0 });
const bare = [];
const ours = [];
const bareSignIn = [];
const signIns = [];
let loaded = [];
try {
  const home = await prepare(cloud);
  // The app's shaders are cached by its preparation and the first run's sign-in page; the bare
  // window's by two starts of its own (some are only compiled on a later frame).
  for (let i = 0; i < 2; i++) await bareStartRun();
  for (let i = 0; i < RUNS; i++) {
    await warmStart(home);
    bare.push(await bareRun());
    const run = await appRun(home);
    ours.push(run);
    loaded = run.loaded;
    process.stderr.write(
      `run ${i + 1}/${RUNS}: start-up ${run.startup.toFixed(0)} / ${bare[i].startup.toFixed(0)} ms, ` +
        `PSS ${(run.pss / 1024).toFixed(0)} / ${(bare[i].pss / 1024).toFixed(0)} MB, tabs ${run.tabs}; ` +
        `${mb(run.parts)} / ${mb(bare[i].parts)}; ` +
        `start-up ${JSON.stringify(run.steps)} / ${JSON.stringify(bare[i].steps)}\n`,
    );
    bareSignIn.push(await bareStartRun());
    signIns.push(await signInStartRun(cloud));
    process.stderr.write(
      `  signed out: start-up ${signIns[i].startup.toFixed(0)} / ${bareSignIn[i].startup.toFixed(0)} ms; ` +
        `${JSON.stringify(signIns[i].steps)} / ${JSON.stringify(bareSignIn[i].steps)}\n`,
    );
  }
} finally {
  await cloud.stop();
  rmSync(work, { recursive: true, force: true });
}

const m = (xs, k) => median(xs.map((x) => x[k]));
const script = scriptFigure(loaded);
const rows = [];
// Rows with a goal also go to the run's one table (bench/lib/figures.mjs); the rows that only
// explain another stay in this one.
const row = (figure, value, baseline, ratio, goal, met) =>
  rows.push(
    met === null
      ? { figure, value, baseline, ratio, goal, met: '-' }
      : addFigure({ figure, value, baseline, ratio, goal, met }),
  );
const startup = [m(ours, 'startup'), m(bare, 'startup')];
row(
  `start-up to the workspace (${REQUESTS} requests, 5 tabs)`,
  `${startup[0].toFixed(0)} ms`,
  `${startup[1].toFixed(0)} ms`,
  `${(startup[0] / startup[1]).toFixed(2)}x`,
  '<= 1.3x',
  startup[0] / startup[1] <= 1.3,
);
const signInStartup = [m(signIns, 'startup'), m(bareSignIn, 'startup')];
row(
  'start-up to the sign-in field',
  `${signInStartup[0].toFixed(0)} ms`,
  `${signInStartup[1].toFixed(0)} ms`,
  `${(signInStartup[0] / signInStartup[1]).toFixed(2)}x`,
  '<= 1.3x',
  signInStartup[0] / signInStartup[1] <= 1.3,
);
const pss = [m(ours, 'pss'), m(bare, 'pss')];
row(
  'memory (PSS, all processes) after 30 s idle',
  `${(pss[0] / 1024).toFixed(1)} MB`,
  `${(pss[1] / 1024).toFixed(1)} MB`,
  `${(pss[0] / pss[1]).toFixed(2)}x`,
  '<= 1.5x',
  pss[0] / pss[1] <= 1.5,
);
const bareCpu = m(bare, 'cpu');
const pulse = m(ours, 'cpuSignInPulse');
row(
  `CPU over the sign-in page's opening ${PULSE_MS / 1000} s (the glows' pulse)`,
  `${pulse.toFixed(2)} %`,
  `${bareCpu.toFixed(2)} %`,
  '-',
  '<= 5 %',
  pulse <= 5,
);
for (const [label, key] of [
  [`sign-in page (after its opening pulse, ${(m(ours, 'signInSettled') / 1000).toFixed(0)} s)`, 'cpuSignIn'],
  ['workspace', 'cpuWorkspace'],
  ['settings dialog', 'cpuSettings'],
]) {
  const v = m(ours, key);
  row(`CPU over 10 s idle, ${label}`, `${v.toFixed(2)} %`, `${bareCpu.toFixed(2)} %`, '-', '<= 2 %', v <= 2);
}
row(
  `initial script (${script.files.length} files, Brotli)`,
  `${(script.bytes / 1024).toFixed(1)} KB`,
  '-',
  '-',
  '<= 350 KB',
  script.bytes <= 350 * 1024,
);
row(
  'code editor, model generator, tour lazy',
  script.eager.length ? `eager: ${script.eager.join(', ')}` : 'all lazy',
  '-',
  '-',
  'lazy',
  script.eager.length === 0,
);

// Where start-up goes: launching through WebDriver up to the page's navigation start is the
// same work on both sides (the floor of the ratio); the rest is the page's own.
const launchPart = (xs) => median(xs.map((x) => x.steps.exec));
const pagePart = (xs) => median(xs.map((x) => x.startup - x.steps.exec));
row(
  'of which exec to the navigation start (the floor)',
  `${launchPart(ours).toFixed(0)} ms`,
  `${launchPart(bare).toFixed(0)} ms`,
  `${(launchPart(ours) / launchPart(bare)).toFixed(2)}x`,
  '-',
  null,
);
row(
  'of which navigation start to ready',
  `${pagePart(ours).toFixed(0)} ms`,
  `${pagePart(bare).toFixed(0)} ms`,
  '-',
  '-',
  null,
);
row(
  'of which exec to the navigation start (the floor), signed out',
  `${launchPart(signIns).toFixed(0)} ms`,
  `${launchPart(bareSignIn).toFixed(0)} ms`,
  `${(launchPart(signIns) / launchPart(bareSignIn)).toFixed(2)}x`,
  '-',
  null,
);
row(
  'of which navigation start to ready, signed out',
  `${pagePart(signIns).toFixed(0)} ms`,
  `${pagePart(bareSignIn).toFixed(0)} ms`,
  '-',
  '-',
  null,
);
const loadToPainted = (xs) => median(xs.map((x) => x.startup - x.steps.exec - x.steps.load));
row(
  "of which the bare window's load event to its first painted frame",
  '-',
  `${loadToPainted(bare).toFixed(0)} ms`,
  '-',
  '-',
  null,
);
// Each start-up's explanation rows below it.
const signedOutSteps = rows.splice(-3, 2);
rows.splice(1, 0, ...rows.splice(-3));
rows.splice(5, 0, ...signedOutSteps);
printTable(
  `app against the bare window, medians of ${RUNS} alternating runs (load average ${loadBefore} before, ${load()} after)`,
  rows,
);

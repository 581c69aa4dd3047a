// The desktop around the app under Xvfb: a window manager, the GTK file dialogs answered through
// xdotool, and a real X drag source that drops files onto a window.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Runs xdotool; its output, trimmed ("" when it found nothing). */
export function xdotool(...args) {
  const r = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 10000 });
  return (r.stdout ?? '').trim();
}

/**
 * Starts openbox, so windows get focus and close requests the way a desktop gives them; resolves
 * once it manages the screen (a busy machine may take seconds, and keys sent before go nowhere).
 */
export async function startWindowManager() {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  const stop = async () => {
    if (wm.exitCode !== null || wm.signalCode !== null) return;
    const gone = new Promise((r) => wm.once('exit', r));
    wm.kill('SIGTERM');
    await gone;
  };
  const end = Date.now() + 30000;
  while (spawnSync('xdotool', ['get_num_desktops'], { stdio: 'ignore', timeout: 10000 }).status !== 0) {
    if (wm.exitCode !== null) throw new Error(`the window manager ended at start (${wm.exitCode})`);
    if (Date.now() > end) {
      await stop();
      throw new Error('the window manager did not take the screen');
    }
    await sleep(100);
  }
  return { stop };
}

/** Brings window `id` to the front and waits until it has the keyboard. */
export async function activateWindow(id, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    xdotool('windowactivate', '--sync', id);
    if (xdotool('getactivewindow') === String(id)) return;
    if (Date.now() > end) throw new Error(`window ${id} did not take the focus`);
    await sleep(200);
  }
}

/** Waits for a visible window whose name matches `pattern`; the last such window's id. */
export async function waitForWindow(pattern, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const win = xdotool('search', '--onlyvisible', '--name', pattern).split('\n').filter(Boolean).at(-1);
    if (win) return win;
    if (Date.now() > end) throw new Error(`no window named ${pattern}`);
    await sleep(150);
  }
}

/**
 * Answers the GTK file dialog titled `title` ("Open" or "Save") with the full `path`: the open
 * dialog through its location field (Ctrl+L), the save dialog through its name field.
 */
export async function answerFileDialog(title, path) {
  const win = await waitForWindow(`^${title}$`);
  await sleep(400);
  execFileSync('xdotool', ['windowfocus', '--sync', win]);
  execFileSync('xdotool', ['key', '--clearmodifiers', title === 'Open' ? 'ctrl+l' : 'ctrl+a']);
  await sleep(200);
  // Pasted in one piece: typed key by key, the field's own completion of the folder names can
  // land between the keys and change the path.
  execFileSync('xclip', ['-selection', 'clipboard'], { input: path, stdio: ['pipe', 'ignore', 'ignore'] });
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+v']);
  await sleep(300);
  execFileSync('xdotool', ['key', 'Return']);
}

/** The screen position of the point (x, y) inside the visible window named `pattern`. */
export async function screenPoint(pattern, x, y) {
  const win = await waitForWindow(pattern);
  const at = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', win)
      .split('\n')
      .map((l) => l.split('=')),
  );
  return { x: Number(at.X) + x, y: Number(at.Y) + y };
}

/** Builds the small GTK drag source (tests/e2e/lib/dragSource.c); the executable's path. */
export function buildDragSource() {
  const out = join(mkdtempSync(join(tmpdir(), 'kelu-drag-')), 'drag-source');
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'], { encoding: 'utf8' })
    .trim()
    .split(/\s+/);
  execFileSync('cc', ['-o', out, join(here, 'dragSource.c'), ...flags], { stdio: 'inherit' });
  return out;
}

/**
 * Drags `files` from a drag source window at (x, y) to the screen point `to` with the real
 * pointer (XTEST), the way a user drags from a file manager, and drops them there.
 */
export async function dropFiles(dragSource, files, to, from = { x: 1500, y: 60 }) {
  const source = spawn(dragSource, [String(from.x), String(from.y), ...files], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  source.stdout.on('data', (d) => (out += d));
  try {
    const end = Date.now() + 10000;
    while (!out.includes('ready')) {
      if (Date.now() > end || source.exitCode !== null) throw new Error('the drag source did not start');
      await sleep(50);
    }
    const { x: sx, y: sy } = await screenPoint('^kelu-drag-source$', 80, 50);
    xdotool('mousemove', String(sx), String(sy));
    await sleep(200);
    xdotool('mousedown', '1');
    // Small steps past the drag threshold first (GTK starts a drag only on motion with the button
    // held), then across to the target so each window on the way sees the pointer pass.
    for (let i = 1; i <= 10; i++) {
      xdotool('mousemove', String(sx - i * 3), String(sy + i * 3));
      await sleep(30);
    }
    const [x0, y0] = [sx - 30, sy + 30];
    const steps = Math.max(10, Math.ceil(Math.hypot(to.x - x0, to.y - y0) / 40));
    for (let i = 1; i <= steps; i++) {
      xdotool(
        'mousemove',
        String(Math.round(x0 + ((to.x - x0) * i) / steps)),
        String(Math.round(y0 + ((to.y - y0) * i) / steps)),
      );
      await sleep(30);
    }
    await sleep(300);
    xdotool('mouseup', '1');
    const ended = Date.now() + 10000;
    while (!out.includes('drag-end') && Date.now() < ended) await sleep(50);
    // The target may still be fetching the dropped data from the source.
    await sleep(1500);
    return out;
  } finally {
    source.kill('SIGTERM');
  }
}

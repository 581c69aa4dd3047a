// Shared steps of the end-to-end tests: sign-in, records made through the page's cloud client,
// clicks by the texts the screens show, and the theme switch for screenshots.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

export const pathname = (app) => app.exec('return location.pathname');
export const present = (app, css) => app.exec('return document.querySelector(arguments[0]) !== null', css);

/** Opens every closed project and folder row of the sidebar (one pass); gives how many it opened. */
export const openTreeRows = (app) =>
  app.exec(
    `const closed = [...document.querySelectorAll('[data-tour="sidebar-tree"] :is(.pm-tree-row--project, .pm-tree-row--folder) > .pm-tree-chevron[aria-label="Expand"]')];
     closed.forEach((c) => c.click());
     return closed.length;`,
  );

/** Whether the sidebar shows `css` once its rows are open (the tree starts closed). */
export async function treeShows(app, css) {
  await openTreeRows(app);
  return present(app, css);
}

/**
 * Like `treeShows`, for a row that may lie outside the view: the tree draws only the rows in
 * view, so once every row is open and `css` is still not drawn, each call scrolls the tree on by
 * most of a view (back to the top after the end); a wait that repeats it finds the row anywhere.
 */
export async function treeScrollsTo(app, css) {
  if ((await openTreeRows(app)) > 0) return false;
  return app.exec(
    `if (document.querySelector(arguments[0])) return true;
     const s = document.querySelector('[data-tour="sidebar-tree"] [role="tree"]');
     const max = s ? s.scrollHeight - s.clientHeight : 0;
     if (max > 0) s.scrollTop = s.scrollTop >= max - 1 ? 0 : Math.min(max, s.scrollTop + s.clientHeight * 0.8);
     return false;`,
    css,
  );
}

/** Signs in with the printed one-time code; done when `until` (default: a request row) shows. */
export async function signIn(app, cloud, mobile, { until = '[data-tour="sidebar-tree"] .pm-tree-row--request' } = {}) {
  // A session that an earlier test file's cloud left in the shared keyring ends with a dialog here.
  await app.waitFor(
    async () => {
      if ((await pathname(app)) === '/login' && (await present(app, 'input[name="phone"]'))) return true;
      await app.exec(
        `const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Sign in again');
         if (b) b.click();`,
      );
      return false;
    },
    { timeout: 20000, message: 'the sign-in page' },
  );
  await app.type('input[name="phone"]', mobile);
  await submitSignIn(app);
  await app.waitFor(() => present(app, 'input[aria-label="Digit 1"]'), { message: 'the code step' });
  const code = await cloud.lastCode(mobile);
  for (let i = 0; i < 6; i++) await app.type(`input[aria-label="Digit ${i + 1}"]`, code[i]);
  await submitSignIn(app);
  await app.waitFor(() => treeShows(app, until), { timeout: 20000, message: 'the workspace page' });
}

/** Presses the sign-in step's button once the typed text has enabled it (a click before is lost). */
export async function submitSignIn(app) {
  await app.waitFor(() => app.exec(`return document.querySelector('.pm-signin__submit')?.disabled === false`), {
    message: 'the sign-in button enabled',
  });
  await app.click('.pm-signin__submit');
}

/** Runs a cloud mutation in the page: its value, or a failed assertion with the error. */
export async function mutate(app, name, bound, variables) {
  const r = await app.execAsync(
    'const done = arguments[arguments.length - 1]; window.__keluCloud.mutate(arguments[0], arguments[1], arguments[2]).then(done, (e) => done({ ok: false, error: String(e) }));',
    name,
    bound,
    variables,
  );
  assert.equal(r.ok, true, r.error);
  return r.value;
}

export const loadTree = (app, wid) =>
  app.execAsync('const done = arguments[1]; window.__keluCloud.loadTree(arguments[0]).then(done)', wid);

/** The mutation's payload: the `data` member of a wrapped answer, else the answer itself. */
export async function mutateData(app, name, bound, variables) {
  const v = await mutate(app, name, bound, variables);
  return v?.data ?? v;
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/**
 * Empties the field with element id `id` the way an edit does, with an input event the page
 * sees (a WebDriver clear sends none, so any render before the page notices puts the old text
 * back), then types `text` into it with real keys.
 */
export async function replaceText(app, id, text) {
  await app.exec(
    `const el = arguments[0];
     Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, '');
     el.dispatchEvent(new Event('input', { bubbles: true }));`,
    { [ELEMENT]: id },
  );
  if (text) await app.cmd('POST', `/element/${id}/value`, { text });
}

/** Clicks the first enabled button (within `scope`) whose text is exactly `text`, once it shows. */
export async function clickButton(app, text, scope = 'body') {
  await app.waitFor(
    () =>
      app.exec(
        `const b = [...document.querySelectorAll(arguments[1] + ' button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
         if (b) b.click();
         return !!b;`,
        text,
        scope,
      ),
    { message: `the button "${text}"` },
  );
}

/** Switches the colour theme in place (the class the theme tokens hang on), keeping the page's state. */
export const setTheme = (app, dark) =>
  app.exec(`document.documentElement.classList.toggle('dark', arguments[0]);`, dark);

/** Every theme, dark first, with its file-name suffix. */
export const themes = [
  { dark: true, name: 'dark' },
  { dark: false, name: 'light' },
];

export async function openRequest(app, id) {
  await app.waitFor(() => treeScrollsTo(app, `.pm-tree-row--request[data-request-id="${id}"]`), {
    message: `request ${id}`,
  });
  await app.click(`.pm-tree-row--request[data-request-id="${id}"]`);
}

export const selectTab = (app, title) =>
  app.waitFor(
    () =>
      app.exec(
        `const t = [...document.querySelectorAll('[role="tab"][data-tab-id]')].find((x) => x.querySelector('.kelu-tab__title')?.textContent === arguments[0]);
         if (t) t.click();
         return !!t;`,
        title,
      ),
    { message: `the tab ${title}` },
  );

export const selectView = (app, label) =>
  app.exec(
    `[...document.querySelectorAll('.pm-response__tab')].find((x) => x.textContent.startsWith(arguments[0])).click();`,
    label,
  );

/** The text of the response body as the viewer shows it (code editor or large view). */
export const bodyText = (app) =>
  app.exec(
    `const v = document.querySelector('[data-testid="response-viewer"]');
     const cm = v.querySelector('.cm-content');
     if (cm) return [...cm.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\\n');
     const big = v.querySelector('[data-testid="large-text-view"]');
     return big ? [...big.querySelectorAll('.pm-large-text__row')].map((r) => r.textContent).join('\\n') : null;`,
  );

export const metaText = (app) =>
  app.exec(`return document.querySelector('[data-testid="response-meta"]')?.textContent ?? null`);

/** Where screenshots go (made on first use). */
export function screenshotDir() {
  const dir = process.env.KELU_SCREENSHOTS || join(resolve(import.meta.dirname, '../../..'), 'build', 'screenshots');
  mkdirSync(dir, { recursive: true });
  return dir;
}

/** Screenshots of the window in both themes as `<name>-dark.png` and `<name>-light.png`. */
export async function shootBothThemes(app, name, settle = 250) {
  const dir = screenshotDir();
  const wasDark = await app.exec(`return document.documentElement.classList.contains('dark')`);
  for (const theme of themes) {
    await setTheme(app, theme.dark);
    await new Promise((r) => setTimeout(r, settle));
    // Two frames painted since the switch: an earlier picture of the page can otherwise come back.
    await app.execAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))');
    await app.screenshot(join(dir, `${name}-${theme.name}.png`));
  }
  await setTheme(app, wasDark);
}

/** A REST call to localcloud as the member with `token`; the answer's `data`. */
export async function api(cloud, token, method, path, body) {
  const res = await fetch(cloud.baseUrl + path, {
    method,
    headers: { Authorization: `Bearer ${token}`, Accept: 'application/json', 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  assert.ok(res.ok, `${method} ${path}: ${res.status} ${JSON.stringify(json)}`);
  return json.data;
}

/** A saved request's fields as the cloud takes them. */
export const requestPayload = (name, method, url) => ({
  name,
  method,
  url,
  params: '[]',
  headers: '[]',
  body_type: 'none',
  body: '',
  auth_type: '',
  auth: '',
  auth_send: '',
});

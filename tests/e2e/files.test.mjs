// Getting work in and out of the real app: a collection imported through the toolbar's Import
// from a file picked in the GTK open dialog, from pasted text and from a real X drop onto the
// window, each ending as a project in localcloud and the tree; then the documentation wizard
// writing its page through the GTK save dialog, and that page run in WebKit's own browser: the
// views, the filter, the token dialog and a live "Try it out" against a loopback origin.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './lib/app.mjs';
import { answerFileDialog, buildDragSource, dropFiles, startWindowManager } from './lib/desktop.mjs';
import { startEchoOrigin } from './lib/echo.mjs';
import { startOfflineProxy } from './lib/proxies.mjs';
import { useSignedInApp } from './lib/session.mjs';
import { clickButton, loadTree, present, replaceText, screenshotDir, shootBothThemes } from './lib/workbench.mjs';

const MOBILE = '09127770020';
const XSS = `</script><img src=x onerror="window.__xss=1">"quoted'`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const bodyText = (app) => app.exec('return document.body.innerText');
const textOf = (app, css) => app.exec('return document.querySelector(arguments[0])?.textContent ?? null', css);
const dialogText = (app) => app.exec(`return document.querySelector('.pm-import')?.innerText ?? ''`);

/** A v2.1 collection: a bearer token at collection level that a token-less bearer request inherits. */
function collection(name, echoUrl) {
  return {
    info: { name, schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json' },
    auth: { type: 'bearer', bearer: [{ key: 'token', value: `${name}-token`, type: 'string' }] },
    item: [
      {
        name: 'Orders',
        item: [
          {
            name: 'List orders',
            request: { method: 'GET', url: { raw: `${echoUrl}/orders?page=1` }, auth: { type: 'bearer', bearer: [] } },
          },
          {
            name: XSS,
            request: {
              method: 'POST',
              url: { raw: `${echoUrl}/orders` },
              header: [{ key: 'Content-Type', value: 'application/json' }],
              body: { mode: 'raw', raw: '{"item":"tea","count":2}' },
            },
          },
        ],
      },
      {
        name: 'Users',
        item: [{ name: 'Get user', request: { method: 'GET', url: { raw: `${echoUrl}/users/7` } } }],
      },
    ],
  };
}

describe('import and documentation', { concurrency: false }, () => {
  let work;
  const session = useSignedInApp({
    mobile: MOBILE,
    profile: { name: 'E2E Files' },
    window: { x: 0, y: 0, width: 1400, height: 900 },
    // The file dialogs and the drop need a window manager before the window maps.
    beforeLaunch: async (s) => {
      work = mkdtempSync(join(tmpdir(), 'kelu-e2e-files-'));
      s.own(await startWindowManager());
    },
  });
  let echo;
  let app;
  let dragSource;
  let wid;
  let docsPath;

  /** The imported project in the cloud: its requests by name with their bearer tokens. */
  async function importedProject(name) {
    const tree = await app.waitFor(
      async () => {
        const t = await loadTree(app, wid);
        return t?.projects?.some((p) => p.name === name) ? t : null;
      },
      { message: `the project ${name} in the cloud` },
    );
    const project = tree.projects.find((p) => p.name === name);
    const requests = {};
    const walk = (folders) => {
      for (const f of folders ?? []) {
        for (const r of f.requests ?? []) {
          const auth = typeof r.auth === 'string' && r.auth ? JSON.parse(r.auth) : (r.auth ?? {});
          requests[r.name] = { folder: f.name, auth_type: r.auth_type, token: auth.token ?? null };
        }
        walk(f.folders ?? f.children);
      }
    };
    walk(project.folders);
    return requests;
  }

  /** Imports the dialog's text, then finds the project in the cloud and in the sidebar tree. */
  async function importAndCheck(name) {
    await clickButton(app, 'Import', '.pm-import');
    await app.waitFor(async () => !(await present(app, '.pm-import')), { message: 'the dialog to close' });
    // The toast may come a moment after the dialog has gone on a busy machine.
    await app.waitFor(async () => /Collection imported/.test(await bodyText(app)), { message: 'the import toast' });
    assert.deepEqual(await importedProject(name), {
      'List orders': { folder: 'Orders', auth_type: 'bearer_token', token: `${name}-token` },
      [XSS]: { folder: 'Orders', auth_type: 'bearer_token', token: `${name}-token` },
      'Get user': { folder: 'Users', auth_type: 'bearer_token', token: `${name}-token` },
    });
    await app.waitFor(
      async () =>
        (await app.exec(`return document.querySelector('[data-tour="sidebar-tree"]').innerText`)).includes(name),
      { timeout: 15000, message: `${name} in the tree` },
    );
  }

  const openImport = async () => {
    await clickButton(app, 'Import', '.pm-toolbar');
    await app.waitFor(() => present(app, '.pm-import'), { message: 'the import dialog' });
  };

  before(async () => {
    dragSource = buildDragSource();
    ({ app, workspaceId: wid } = session);
    echo = session.own(await startEchoOrigin({ cors: true }));
  });

  after(() => {
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('imports a collection picked in the GTK open dialog', async () => {
    const file = join(work, 'picked.json');
    writeFileSync(file, JSON.stringify(collection('Picked', echo.url), null, 2));
    await openImport();
    assert.match(await dialogText(app), /Drop your collection here/);
    await shootBothThemes(app, 'import-empty');
    await app.click('.pm-import__drop');
    await answerFileDialog('Open', file);
    await app.waitFor(async () => (await dialogText(app)).includes('File ready to import'), {
      timeout: 15000,
      message: 'the picked file',
    });
    assert.equal(await textOf(app, '.pm-import__file-name'), 'picked.json');
    await shootBothThemes(app, 'import-file-ready');
    await importAndCheck('Picked');
  });

  it('refuses pasted text that is no collection object, then imports a pasted one', async () => {
    await openImport();
    await clickButton(app, 'Paste JSON', '.pm-import');
    await app.waitFor(() => present(app, '.pm-import__paste'), { message: 'the paste box' });
    await app.type('.pm-import__paste', '[]');
    await clickButton(app, 'Import', '.pm-import');
    await app.waitFor(async () => (await dialogText(app)).includes('Collection must be a JSON object.'), {
      message: 'the refusal',
    });
    await shootBothThemes(app, 'import-paste-error');
    const box = await app.find('.pm-import__paste');
    // An object the cloud refuses (no items): its own answer is shown, not the status line.
    await replaceText(app, box, '{"info":{"name":"No items"}}');
    await clickButton(app, 'Import', '.pm-import');
    const refusal = 'The file is not a Postman Collection v2.1 document.';
    await app.waitFor(async () => (await textOf(app, '.pm-import__error')) === refusal, {
      message: "the cloud's refusal in the dialog",
    });
    await app.waitFor(
      async () =>
        (await app.exec(`return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent)`)).some(
          (t) => t.includes(refusal),
        ),
      { message: "the cloud's refusal as a toast" },
    );
    assert.doesNotMatch(await bodyText(app), /status code/);
    await shootBothThemes(app, 'import-cloud-refusal');
    await replaceText(app, box, JSON.stringify(collection('Pasted', echo.url)));
    await importAndCheck('Pasted');
  });

  it('imports a collection dropped onto the window from another program', async () => {
    const wrong = join(work, 'notes.txt');
    writeFileSync(wrong, 'not a collection');
    const file = join(work, 'dropped.json');
    writeFileSync(file, JSON.stringify(collection('Dropped', echo.url)));
    await openImport();
    const rect = await app.windowRect();
    const target = { x: rect.x + Math.round(rect.width / 2), y: rect.y + Math.round(rect.height / 2) };
    await dropFiles(dragSource, [wrong], target);
    await app.waitFor(async () => (await bodyText(app)).includes('Please drop a .json file.'), {
      message: 'the refusal of a text file',
    });
    await dropFiles(dragSource, [file], target);
    await app.waitFor(async () => (await dialogText(app)).includes('File ready to import'), {
      timeout: 15000,
      message: 'the dropped file',
    });
    assert.equal(await textOf(app, '.pm-import__file-name'), 'dropped.json');
    // A dropped file has no size to show.
    assert.equal(await present(app, '.pm-import__file-size'), false);
    await importAndCheck('Dropped');
  });

  it('walks the documentation wizard and saves the page through the GTK save dialog', async () => {
    await clickButton(app, 'Generate docs', '.pm-toolbar');
    await app.waitFor(() => present(app, '[data-testid="export-docs-page"]'), { message: 'the wizard' });
    await app.waitFor(
      () =>
        app.exec(
          `const b = [...document.querySelectorAll('.pm-docs-project')].find((x) => x.querySelector('.pm-docs-project__name').textContent === 'Picked');
           if (b) b.click();
           return !!b;`,
        ),
      { message: 'the project Picked' },
    );
    assert.match(await bodyText(app), /2 folders · 3 endpoints/);
    await shootBothThemes(app, 'docs-select');
    await clickButton(app, 'Next', '.pm-docs__bottom');
    await app.waitFor(async () => (await bodyText(app)).includes('Customize Your Docs'), { message: 'Customize' });
    // Live testing is off by default: switched on, the page gets its "Try it out" controls.
    await app.click('button[aria-label="Live Testing"]');
    assert.equal(
      await app.exec(`return document.querySelector('button[aria-label="Live Testing"]').getAttribute('aria-checked')`),
      'true',
    );
    await shootBothThemes(app, 'docs-customize');
    await clickButton(app, 'Next', '.pm-docs__bottom');
    await app.waitFor(async () => (await bodyText(app)).includes('Preview & Export'), { message: 'Preview' });
    await shootBothThemes(app, 'docs-preview');
    // The file commands may write only below the home folder.
    docsPath = join(app.home, 'Documents', 'picked-docs.html');
    await clickButton(app, 'Generate Document', '.pm-docs__bottom');
    await answerFileDialog('Save', docsPath);
    await app.waitFor(async () => (await bodyText(app)).includes('Document Fully Generated'), {
      timeout: 15000,
      message: 'the done screen',
    });
    assert.equal(await textOf(app, '.pm-docs-done__path code'), docsPath);
    await shootBothThemes(app, 'docs-done');
    const html = readFileSync(docsPath, 'utf8');
    assert.match(html, /^<!DOCTYPE html>/i);
    // The collection's token stays out of the published page.
    assert.doesNotMatch(html, /Picked-token/);
    await clickButton(app, 'Back to Workspace');
    await app.waitFor(() => present(app, '[data-testid="workspace-page"]'), { message: 'back in the workspace' });
  });

  it('the generated page works in a browser: views, filter and a live try with the token', async () => {
    assert.ok(docsPath, 'the page was generated');
    // Outside addresses go to a proxy with no network behind it: the page asks for its typefaces
    // and has to render and work without them.
    const offline = session.own(await startOfflineProxy());
    const browser = await launchBrowser({
      args: [`--proxy=${offline.url}`, '--ignore-host=127.0.0.1', '--ignore-host=localhost'],
    });
    try {
      await browser.navigate(pathToFileURL(docsPath).href);
      await browser.waitFor(() => browser.exec(`return document.querySelectorAll('.sw-item').length === 3`), {
        message: 'the endpoint cards',
      });
      await browser.waitFor(async () => offline.asked.some((line) => line.includes('fonts.googleapis.com')), {
        message: 'the request for the typefaces',
      });
      assert.equal(await browser.exec('return document.title'), 'Picked - Kelu Engine');
      const shown = (id) => browser.exec(`return getComputedStyle(document.getElementById(arguments[0])).display`, id);
      assert.notEqual(await shown('view-landing'), 'none');
      assert.equal(await shown('view-reference'), 'none');
      await browser.screenshot(join(screenshotDir(), 'docs-page-landing.png'));

      // Names are shown as text and run nothing.
      assert.equal(
        await browser.exec('return window.__xss === undefined && !document.querySelector("img[src=x]")'),
        true,
      );
      const names = await browser.exec(
        `return [...document.querySelectorAll('.sw-summary')].map((s) => s.textContent)`,
      );
      assert.ok(names.includes(XSS), JSON.stringify(names));

      // The sidebar link opens the reference view with its card expanded; the header closes it again.
      const cards = await browser.exec(
        `return [...document.querySelectorAll('.sw-item')].map((c) => c.id.slice('endpoint-card-'.length))`,
      );
      const first = cards[0];
      await browser.click(`#sidebar-link-${first}`);
      assert.equal(await shown('view-landing'), 'none');
      const state = () =>
        browser.exec(
          `return [...document.querySelectorAll('.sw-item.expanded')].map((c) => c.id).concat([...document.querySelectorAll('.sb-ep-item.on')].map((l) => l.id))`,
        );
      assert.deepEqual(await state(), [`endpoint-card-${first}`, `sidebar-link-${first}`]);
      await browser.click(`#endpoint-card-${first} .sw-header`);
      assert.deepEqual(await state(), []);
      await browser.click('#welcome-menu-item');
      assert.notEqual(await shown('view-landing'), 'none');

      // The filter keeps the cards (and links) whose path or summary holds the text.
      await browser.type('#api-search', 'users/');
      const visible = () =>
        browser.exec(
          `return [...document.querySelectorAll('.sw-item')].filter((c) => c.style.display !== 'none').map((c) => c.querySelector('.sw-summary').textContent)`,
        );
      assert.deepEqual(await visible(), ['Get user']);
      assert.equal(
        await browser.exec(
          `return [...document.querySelectorAll('.sb-ep-item')].filter((l) => l.style.display !== 'none').length`,
        ),
        1,
      );
      const clear = await browser.find('#api-search');
      await browser.cmd('POST', `/element/${clear}/clear`, {});
      await browser.exec(`document.getElementById('api-search').dispatchEvent(new Event('input'))`);
      assert.equal((await visible()).length, 3);

      // The token dialog, then a live send of "List orders" to the loopback origin.
      await browser.click('#auth-trigger-btn');
      await browser.type('#auth-token-input', 'reader-token');
      await browser.exec(
        `[...document.querySelectorAll('#auth-modal button')].find((b) => b.textContent === 'Authorize Core').click()`,
      );
      assert.match(await browser.text('#auth-trigger-btn'), /Authorized/);
      const list = await browser.exec(
        `return [...document.querySelectorAll('.sw-item')].find((c) => c.querySelector('.sw-summary').textContent === 'List orders').id.slice('endpoint-card-'.length)`,
      );
      await browser.click(`#sidebar-link-${list}`);
      await browser.click(`#btn-try-${list}`);
      assert.equal(await browser.text(`#btn-try-${list}`), 'Cancel Sandbox');
      const before = echo.received.length;
      await browser.click(`#btn-exec-${list}`);
      await browser.waitFor(async () => /^200 OK \(\d+ms\)$/.test(await browser.text(`#res-status-${list}`)), {
        timeout: 15000,
        message: 'the live answer',
      });
      const sent = echo.received.slice(before);
      assert.equal(sent.length, 1);
      assert.equal(sent[0].target, '/orders?page=1');
      assert.equal(sent[0].headers.authorization, 'Bearer reader-token');
      assert.equal(sent[0].headers['content-type'], undefined, 'no body, no content type');
      assert.match(await browser.text(`#pre-res-${list}`), /GET \/orders\?page=1 HTTP\/1\.1/);
      await sleep(200);
      await browser.screenshot(join(screenshotDir(), 'docs-page-try.png'));
    } finally {
      await browser.quit();
    }
  });
});

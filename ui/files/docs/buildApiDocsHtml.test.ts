// @vitest-environment node
import { JSDOM } from 'jsdom';
import { describe, expect, it, vi } from 'vitest';
import type { Folder, Project } from '../../model/types';
import { WAIT_TIMEOUT_MS } from '../../testTiming';
import { buildApiDocsHtml, buildDocsData, joinDocsPath } from './buildApiDocsHtml';
import { defaultDocsConfig, type DocsConfig } from './docsData';

const folder = (name: string, requests: unknown[] = [], children: Folder[] = []): Folder =>
  ({ id: name, name, requests, children }) as unknown as Folder;
const config = (patch: Partial<DocsConfig> = {}): DocsConfig => ({ ...defaultDocsConfig, ...patch });
const project = (folders: Folder[], environments: unknown[] = []) =>
  ({ folders, environments }) as unknown as Pick<Project, 'folders' | 'environments'>;

describe('joinDocsPath', () => {
  it.each([
    ['https://api.test//', '/users', 'https://api.test/users'],
    ['https://api.test', 'users', 'https://api.test/users'],
    ['https://api.test/', '', 'https://api.test'],
    ['', '/users', '/users'],
    ['https://api.test', 'https://other.test/x', 'https://other.test/x'],
    ['https://api.test', '{{baseUrl}}/x', '{{baseUrl}}/x'],
  ])('%j + %j gives %j', (base, url, out) => {
    expect(joinDocsPath(base, url)).toBe(out);
  });
});

describe('buildDocsData', () => {
  const tree = [
    folder('', [{ id: 1, name: 'root', method: 'get', url: '/r' }]),
    folder('Users', [{ id: 2, name: 'list', url: '/u' }], [folder('Admin', [{ id: 3, name: 'a' }])]),
    folder('Users', [
      { id: 4, name: 'again', url: '/u2' },
      { id: 5, name: 'third' },
      { id: 6, name: 'fourth' },
    ]),
  ];

  it('groups by first appearance, shares a section for one path and numbers by position', () => {
    const data = buildDocsData(project(tree), config());
    expect(data.sections.map((s) => [s.groupName, s.endpoints.map((e) => e.id)])).toEqual([
      ['Default', ['ep-0-0']],
      ['Users', ['ep-1-0', 'ep-1-1', 'ep-1-2', 'ep-1-3']],
      ['Users / Admin', ['ep-2-0']],
    ]);
    expect(data.sections[1].endpoints[2].summary).toBe('third');
  });

  it('makes query rows optional and header rows required with their value as description', () => {
    const data = buildDocsData(
      project([
        folder('F', [
          {
            id: 1,
            name: 'x',
            params: JSON.stringify([{ key: 'page', value: '2', description: 'Page' }]),
            headers: JSON.stringify([{ key: 'Accept', value: 'application/json' }]),
          },
        ]),
      ]),
      config(),
    );
    expect(data.sections[0].endpoints[0].parameters).toEqual([
      { name: 'page', in: 'query', type: 'string', required: false, desc: 'Page' },
      { name: 'Accept', in: 'header', type: 'string', required: true, desc: 'application/json' },
    ]);
  });

  it('publishes no secret: secret-looking variables and credential headers show their reference', () => {
    const data = buildDocsData(
      project(
        [
          folder('F', [
            {
              id: 1,
              name: 'x',
              headers: JSON.stringify([
                { key: 'Authorization', value: 'Bearer abc123' },
                { key: 'X-Api-Key', value: 'k-999' },
                { key: 'Cookie', value: 'sid=1' },
                { key: 'Authorization', value: 'Bearer {{token}}' },
              ]),
            },
          ]),
        ],
        [
          { id: 1, name: 'baseUrl', value: 'https://api.test' },
          { id: 2, name: 'accessToken', value: 'live-secret' },
          { id: 3, name: 'DB_PASSWORD', value: 'pw' },
          { id: 4, name: 'apiKey', value: 'k' },
        ],
      ),
      config(),
    );
    const json = JSON.stringify(data);
    for (const secret of ['abc123', 'k-999', 'sid=1', 'live-secret', '"pw"', '"k"']) expect(json).not.toContain(secret);
    expect(data.envVars).toEqual({
      baseUrl: 'https://api.test',
      accessToken: '{{accessToken}}',
      DB_PASSWORD: '{{DB_PASSWORD}}',
      apiKey: '{{apiKey}}',
    });
    expect(data.sections[0].endpoints[0].parameters.map((p) => p.desc)).toEqual([
      '{{Authorization}}',
      '{{X-Api-Key}}',
      '{{Cookie}}',
      'Bearer {{token}}',
    ]);
  });

  it.each([
    ['Authorization', true],
    ['Proxy-Authorization', true],
    ['X-Auth-Token', true],
    ['accessToken', true],
    ['refresh_tokens', true],
    ['X-Api-Key', true],
    ['APIKey', true],
    ['apikey', true],
    ['client_secret', true],
    ['DB_PASSWORD', true],
    ['Set-Cookie', true],
    ['sessionId', true],
    ['AWS_CREDENTIALS', true],
    ['OAuthToken', true],
    ['author', false],
    ['keyword', false],
    ['X-Author-Name', false],
    ['monkey', false],
    ['passage', false],
    ['Accept', false],
  ])('treats the name %j as secret: %j', (name, secret) => {
    const data = buildDocsData(
      project(
        [folder('F', [{ id: 1, name: 'x', headers: JSON.stringify([{ key: name, value: 'v-1' }]) }])],
        [{ id: 1, name, value: 'v-2' }],
      ),
      config(),
    );
    expect(data.envVars[name]).toBe(secret ? `{{${name}}}` : 'v-2');
    expect(data.sections[0].endpoints[0].parameters[0].desc).toBe(secret ? `{{${name}}}` : 'v-1');
  });

  it('puts the base URL card first, keeps duplicate variables as cards and the later value', () => {
    const data = buildDocsData(
      project(
        [],
        [
          { id: 1, name: 'host', value: 'a' },
          { id: 2, name: 'host', value: 'b' },
        ],
      ),
      config({ baseUrl: 'https://x//' }),
    );
    expect(data.landingConfig.envConfigCards.map((c) => [c.label, c.value])).toEqual([
      ['Base URL', 'https://x//'],
      ['host', 'a'],
      ['host', 'b'],
    ]);
    expect(data.envVars).toEqual({ host: 'b' });
  });

  it('leaves out what the switches turn off', () => {
    const p = project(tree, [{ id: 1, name: 'host', value: 'a' }]);
    const data = buildDocsData(p, config({ showEnvVars: false, showEndpoints: false }));
    expect(data.sections).toEqual([]);
    expect(data.envVars).toEqual({});
    expect(data.landingConfig.envConfigCards).toEqual([]);
    const html = buildApiDocsHtml(p, config({ showIntro: false, showAuth: false }));
    expect(html).not.toContain('id="land-config-title"');
    expect(html).not.toContain('id="auth-trigger-btn"');
  });

  it('falls back for empty texts and an invalid accent or logo', () => {
    const data = buildDocsData(project([]), config({ projectName: '', heroTitle: '', heroDescription: '' }));
    expect([data.title, data.landingConfig.heroTitle, data.landingConfig.heroDescription]).toEqual([
      'API Documentation',
      'Welcome to API Portal',
      'Explore the API endpoints, parameters, and responses.',
    ]);
    const html = buildApiDocsHtml(
      project([]),
      config({ accentColor: 'red;}</style><script>x()</script>', logoFile: 'javascript:alert(1)' }),
    );
    expect(html).toContain('--a: #ff6200;');
    expect(html).not.toContain('javascript:');
    const logo = 'data:image/png;base64,iVBORw0KGgo=';
    expect(buildApiDocsHtml(project([]), config({ logoFile: logo }))).toContain(`src="${logo}"`);
  });

  it.each([
    ['a large PNG', 'data:image/png;base64,' + 'A'.repeat(800 * 1024), true],
    ['an icon', 'data:image/x-icon;base64,AAABAA==', true],
    ['an AVIF image', 'data:image/avif;base64,AAAAIGZ0eXA=', true],
    ['an HTML data URL', 'data:text/html;base64,PHNjcmlwdD4=', false],
    ['an image URL that is no data URL', 'https://example.com/logo.png', false],
    ['a data URL that is not base64', 'data:image/svg+xml,<svg onload=alert(1)>', false],
  ])('puts %s into the page only when it is an image data URL', (_case, logoFile, shown) => {
    const html = buildApiDocsHtml(project([]), config({ logoFile }));
    expect(html.includes(`<img alt="Logo" src="${logoFile}">`)).toBe(shown);
  });
});

const evil = `</script><img src=x onerror="window.pwned=1">'"&`;

function openPage(html: string, fetchImpl = vi.fn()) {
  const dom = new JSDOM(html, {
    runScripts: 'dangerously',
    url: 'file:///tmp/docs.html',
    beforeParse(window) {
      (window as unknown as { fetch: unknown }).fetch = fetchImpl;
      window.HTMLElement.prototype.scrollIntoView = () => {};
      // The page renders once, as in a browser: jsdom's own event, which comes later, is held back.
      let loaded = false;
      window.addEventListener(
        'DOMContentLoaded',
        (e) => {
          if (loaded) e.stopImmediatePropagation();
          loaded = true;
        },
        true,
      );
    },
  });
  dom.window.document.dispatchEvent(new dom.window.Event('DOMContentLoaded'));
  return { dom, doc: dom.window.document, win: dom.window as unknown as Record<string, unknown>, fetchImpl };
}

const sampleProject = project(
  [
    folder(evil, [
      {
        id: 1,
        name: `Create ${evil}`,
        method: 'POST',
        url: '{{host}}/items/{{ id }}',
        headers: JSON.stringify([
          { key: 'X-Trace', value: evil },
          { key: 'content-type', value: 'application/json' },
        ]),
        body: '{"name":"a"}',
        examples: [{ response: JSON.stringify({ code: 200, body: '{"ok":true}' }) }],
      },
      { id: 2, name: 'List items', method: 'GET', url: '{{host}}/items' },
    ]),
  ],
  [{ id: 1, name: 'host', value: 'http://127.0.0.1:1/$&' }],
);

describe('the generated page', () => {
  it('runs nothing from the data and shows every text literally', () => {
    const { doc, win } = openPage(buildApiDocsHtml(sampleProject, config({ projectName: evil, showLiveTest: true })));
    expect(win.pwned).toBeUndefined();
    expect(doc.querySelectorAll('img')).toHaveLength(0);
    expect(doc.querySelector('.sb-folder-hd')!.textContent).toBe(evil);
    expect(doc.querySelector('.brand-name')!.textContent).toBe(evil);
    expect(doc.getElementById('project-title')!.textContent).toBe(evil);
    expect(doc.querySelector('.sw-summary')!.textContent).toBe(`Create ${evil}`);
    expect(doc.querySelector('.param-input')!.getAttribute('data-param-name')).toBe('X-Trace');
    expect(doc.querySelector('.param-desc')!.textContent).toBe(evil);
  });

  it('shows hostile variable names, values and base URL in the landing cards as text', () => {
    const base = `https://api.test/<img src=x onerror="window.pwned=2">`;
    const { doc, win } = openPage(
      buildApiDocsHtml(project([], [{ id: 1, name: evil, value: evil }]), config({ baseUrl: base })),
    );
    const cards = [...doc.querySelectorAll('#land-config-grid .config-card')].map((card) => [
      card.querySelector('.config-card-hd')!.textContent,
      card.querySelector('.config-card-value')!.textContent,
    ]);
    expect(cards).toEqual([
      ['Base URL', base],
      [evil, evil],
    ]);
    expect(doc.querySelectorAll('.config-card-hd span *, .config-card-value *, .config-card-desc *')).toHaveLength(0);
    expect(doc.querySelectorAll('img')).toHaveLength(0);
    expect(win.pwned).toBeUndefined();
  });

  it('links its two typefaces without holding up the page', () => {
    const { doc } = openPage(buildApiDocsHtml(sampleProject, config()));
    const sheet = doc.querySelector('head link[rel="stylesheet"]') as HTMLLinkElement;
    const families = new URL(sheet.href).searchParams.getAll('family');
    expect(families).toEqual(['IBM Plex Mono:wght@400;500;600', 'Inter:wght@300;400;500;600;700']);
    expect(new URL(sheet.href).searchParams.get('display')).toBe('swap');
    expect(doc.querySelector(`head link[rel="preconnect"][href="${new URL(sheet.href).origin}"]`)).not.toBeNull();
    // A sheet for another medium blocks neither rendering nor the page script.
    expect(sheet.media).toBe('print');
    expect(doc.querySelector('.kelu-powered')!.textContent).toBe(
      'System environment rendered securely via kelu core dynamic specification engine',
    );
  });

  it('shows the unwrapped example response and highlights references in paths', () => {
    const { doc } = openPage(buildApiDocsHtml(sampleProject, config()));
    expect(doc.getElementById('pre-res-ep-0-0')!.textContent).toBe('{\n  "ok": true\n}');
    expect(doc.querySelector('#pre-res-ep-0-0 .jb')!.textContent).toBe('true');
    expect([...doc.querySelectorAll('#endpoint-card-ep-0-0 .sw-var')].map((e) => e.textContent)).toEqual([
      '{{host}}',
      '{{ id }}',
    ]);
    expect(doc.getElementById('pre-res-ep-0-1')!.textContent).toContain('// Execute request node');
  });

  it('opens one card at a time and filters cards and links without regard to case', () => {
    const { doc, win } = openPage(buildApiDocsHtml(sampleProject, config()));
    const header = (id: string) => doc.querySelector(`#endpoint-card-${id} .sw-header`) as HTMLElement;
    header('ep-0-0').click();
    expect(doc.getElementById('endpoint-card-ep-0-0')!.classList.contains('expanded')).toBe(true);
    expect(doc.getElementById('view-reference')!.style.display).toBe('block');
    header('ep-0-1').click();
    expect(doc.querySelectorAll('.sw-item.expanded')).toHaveLength(1);
    header('ep-0-1').click();
    expect(doc.querySelectorAll('.sw-item.expanded, .sb-ep-item.on')).toHaveLength(0);

    (doc.getElementById('api-search') as HTMLInputElement).value = 'LIST';
    (win.filterEndpoints as () => void)();
    expect(doc.getElementById('endpoint-card-ep-0-0')!.style.display).toBe('none');
    expect(doc.getElementById('sidebar-link-ep-0-0')!.style.display).toBe('none');
    expect(doc.getElementById('endpoint-card-ep-0-1')!.style.display).toBe('block');
    expect(doc.getElementById('sidebar-link-ep-0-1')!.style.display).toBe('flex');
    expect((doc.querySelector('.sb-folder-hd') as HTMLElement).style.display).toBe('');
  });

  it('has no live test controls unless the switch is on', () => {
    const { doc } = openPage(buildApiDocsHtml(sampleProject, config({ showLiveTest: false })));
    expect(doc.querySelector('.btn-try, .btn-execute, .param-input')).toBeNull();
  });

  it('sends a test request with the token, literal substitution and a content type only with a body', async () => {
    const fetchImpl = vi.fn(async () => ({ status: 201, statusText: 'Created', text: async () => '{"id":7}' }));
    const { doc, win } = openPage(buildApiDocsHtml(sampleProject, config({ showLiveTest: true })), fetchImpl);
    (doc.getElementById('auth-token-input') as HTMLInputElement).value = '  secret-t  ';
    (win.saveAuthToken as () => void)();
    expect(doc.getElementById('auth-trigger-btn')!.textContent).toContain('Authorized');

    (win.toggleTryItOut as (id: string) => void)('ep-0-0');
    const input = doc.querySelector('#endpoint-card-ep-0-0 .param-input') as HTMLInputElement;
    input.value = 'trace-1';
    (doc.getElementById('btn-exec-ep-0-0') as HTMLElement).click();
    await vi.waitFor(
      () => expect(doc.getElementById('res-status-ep-0-0')!.textContent).toMatch(/^201 Created \(\d+ms\)$/),
      { timeout: WAIT_TIMEOUT_MS },
    );
    const [url, options] = fetchImpl.mock.calls[0] as unknown as [
      string,
      { method: string; headers: Record<string, string>; body?: string },
    ];
    // `$&` in the value is taken literally; the reference with blanks is not substituted.
    expect(url).toBe('http://127.0.0.1:1/$&/items/%7B%7B%20id%20%7D%7D');
    expect(options.method).toBe('POST');
    expect(options.headers).toEqual({
      'X-Trace': 'trace-1',
      Authorization: 'Bearer secret-t',
      'Content-Type': 'application/json',
    });
    expect(options.body).toBe('{"name":"a"}');

    // A typed content type replaces the default whatever the case of its name.
    const typed = doc.querySelector(
      '#endpoint-card-ep-0-0 .param-input[data-param-name="content-type"]',
    ) as HTMLInputElement;
    typed.value = 'application/vnd.api+json';
    (doc.getElementById('btn-exec-ep-0-0') as HTMLElement).click();
    await vi.waitFor(() => expect(fetchImpl).toHaveBeenCalledTimes(2), { timeout: WAIT_TIMEOUT_MS });
    const [, typedOptions] = fetchImpl.mock.calls[1] as unknown as [string, { headers: Record<string, string> }];
    expect(typedOptions.headers).toEqual({
      'X-Trace': 'trace-1',
      'content-type': 'application/vnd.api+json',
      Authorization: 'Bearer secret-t',
    });

    (win.executeTestRequest as (...a: string[]) => void)('ep-0-1', 'GET', '{{host}}/items');
    await vi.waitFor(() => expect(fetchImpl).toHaveBeenCalledTimes(3), { timeout: WAIT_TIMEOUT_MS });
    const [, getOptions] = fetchImpl.mock.calls[2] as unknown as [
      string,
      { headers: Record<string, string>; body?: string },
    ];
    expect(getOptions.headers).toEqual({ Authorization: 'Bearer secret-t' });
    expect(getOptions.body).toBeUndefined();
  });

  it.each([
    [
      'malformed body',
      'ep-0-0',
      'POST',
      '{{host}}/x',
      '{ nope',
      'Malformed Input JSON Body',
      'JSON Parsing Syntax Exception: ',
    ],
    ['relative path from a file page', 'ep-0-1', 'GET', '/items', null, 'Invalid URL', 'Invalid URL: /items'],
  ])('refuses a %s and sends nothing', (_case, id, method, path, editorText, status, message) => {
    const fetchImpl = vi.fn();
    const { doc, win } = openPage(buildApiDocsHtml(sampleProject, config({ showLiveTest: true })), fetchImpl);
    if (editorText !== null) (doc.getElementById(`editor-req-${id}`) as HTMLTextAreaElement).value = editorText;
    (win.executeTestRequest as (...a: string[]) => void)(id, method, path);
    expect(doc.getElementById(`res-status-${id}`)!.textContent).toBe(status);
    expect(doc.getElementById(`pre-res-${id}`)!.textContent).toContain(message);
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it('reports a failed fetch in the card', async () => {
    const fetchImpl = vi.fn(async () => {
      throw new Error('refused <b>');
    });
    const { doc, win } = openPage(buildApiDocsHtml(sampleProject, config({ showLiveTest: true })), fetchImpl);
    (win.executeTestRequest as (...a: string[]) => void)('ep-0-1', 'GET', 'http://127.0.0.1:1/x');
    await vi.waitFor(
      () => expect(doc.getElementById('res-status-ep-0-1')!.textContent).toBe('Network Pipeline Failure'),
      { timeout: WAIT_TIMEOUT_MS },
    );
    expect(doc.getElementById('pre-res-ep-0-1')!.textContent).toBe('Fetch pipeline system error details: refused <b>');
  });
});

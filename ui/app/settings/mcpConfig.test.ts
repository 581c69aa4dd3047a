import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildMcpClientConfig, checkMcpServer, maskedTokenPreview, mcpAgentTargets } from './mcpConfig';

const URL = 'https://mcp.example/api/mcp';
const TOKEN = 'tok-123';

describe('buildMcpClientConfig', () => {
  const expected: Record<string, (t: string) => unknown> = {
    cursor: (t) => ({ mcpServers: { kelu: { url: URL, headers: { Authorization: `Bearer ${t}` } } } }),
    antigravity: (t) => ({ mcpServers: { kelu: { url: URL, headers: { Authorization: `Bearer ${t}` } } } }),
    vscode: (t) => ({ servers: { kelu: { type: 'http', url: URL, headers: { Authorization: `Bearer ${t}` } } } }),
    windsurf: (t) => ({ mcpServers: { kelu: { serverUrl: URL, headers: { Authorization: `Bearer ${t}` } } } }),
    claude: (t) => ({
      mcpServers: {
        kelu: { command: 'npx', args: ['-y', 'mcp-remote', URL, '--header', `Authorization: Bearer ${t}`] },
      },
    }),
    'something-else': (t) => ({ mcpServers: { kelu: { url: URL, headers: { Authorization: `Bearer ${t}` } } } }),
  };

  it.each(Object.keys(expected))('%s, masked and real', (target) => {
    for (const token of [maskedTokenPreview, TOKEN]) {
      const text = buildMcpClientConfig(target, token, URL);
      expect(text).toBe(JSON.stringify(expected[target](token), null, 2));
    }
  });

  it('the mask is 28 bullets and the preview never holds the token', () => {
    expect(maskedTokenPreview).toBe('•'.repeat(28));
    for (const { id } of mcpAgentTargets) {
      const preview = buildMcpClientConfig(id, maskedTokenPreview, URL);
      expect(preview).toContain('•'.repeat(28));
      expect(preview).not.toContain(TOKEN);
    }
  });

  it('keeps member order in the text', () => {
    expect(buildMcpClientConfig('vscode', 'x', URL)).toBe(
      '{\n  "servers": {\n    "kelu": {\n      "type": "http",\n      "url": "https://mcp.example/api/mcp",\n      "headers": {\n        "Authorization": "Bearer x"\n      }\n    }\n  }\n}',
    );
  });
});

describe('checkMcpServer', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  function stubFetch(impl: (url: string, init: RequestInit) => Promise<Response>) {
    const fn = vi.fn(impl);
    vi.stubGlobal('fetch', fn);
    return fn;
  }

  it('posts tools/list with the bearer token and counts the tools', async () => {
    const fetchFn = stubFetch(async () => new Response(JSON.stringify({ result: { tools: [{}, {}, {}] } })));
    expect(await checkMcpServer(TOKEN, { endpoint: URL })).toEqual({
      ok: true,
      message: 'Connected • 3 MCP tools ready',
      toolCount: 3,
    });
    const [url, init] = fetchFn.mock.calls[0];
    expect(url).toBe(URL);
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({
      'Content-Type': 'application/json',
      Accept: 'application/json, text/event-stream',
      Authorization: `Bearer ${TOKEN}`,
    });
    expect(init.body).toBe('{"jsonrpc":"2.0","id":1,"method":"tools/list","params":{}}');
  });

  it.each([
    ['200 without a list of tools', () => new Response('{"result":{}}'), 'Server returned HTTP 200'],
    ['an empty body', () => new Response('  ', { status: 502 }), 'Server returned HTTP 502'],
    ['a 401 with tools', () => new Response('{"result":{"tools":[]}}', { status: 401 }), 'Server returned HTTP 401'],
  ])('%s', async (_name, answer, message) => {
    stubFetch(async () => answer());
    expect(await checkMcpServer(TOKEN, { endpoint: URL })).toEqual({ ok: false, message });
  });

  it('an event stream gives the parse failure', async () => {
    stubFetch(async () => new Response('event: message\ndata: {}\n\n'));
    const result = await checkMcpServer(TOKEN, { endpoint: URL });
    expect(result.ok).toBe(false);
    let parseMessage = '';
    try {
      JSON.parse('event: message\ndata: {}\n\n');
    } catch (e) {
      parseMessage = (e as Error).message;
    }
    expect(result.message).toBe(parseMessage);
  });

  it('a failure without a message reads "Connection failed"', async () => {
    stubFetch(async () => Promise.reject(new Error('')));
    expect(await checkMcpServer(TOKEN, { endpoint: URL })).toEqual({ ok: false, message: 'Connection failed' });
  });

  it('gives up after ten seconds', async () => {
    vi.useFakeTimers();
    stubFetch(
      (_url, init) =>
        new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal?.reason))),
    );
    const pending = checkMcpServer(TOKEN, { endpoint: URL });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await pending).toEqual({ ok: false, message: 'No answer from the MCP server within 10 s' });
  });
});

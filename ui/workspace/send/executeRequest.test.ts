import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import { executeRequest, flattenResponseHeaders } from './executeRequest';

type Call = { cmd: string; args: Record<string, unknown> };

function fakeBridge(answer: (call: Call) => Promise<unknown>) {
  const calls: Call[] = [];
  window.__KELU__ = {
    invoke: (cmd, args) => {
      const call = { cmd, args: args as Record<string, unknown> };
      calls.push(call);
      return answer(call);
    },
    registerCallback: () => 1,
    unregisterCallback: () => {},
  };
  return calls;
}

const payload = {
  body: 'hi',
  contentType: 'text/plain',
  status: 201,
  statusText: 'Created',
  timeMs: 1.5,
  sizeBytes: 2,
  headers: { a: 'b' },
};

afterEach(() => {
  delete window.__KELU__;
  vi.restoreAllMocks();
});

describe('executeRequest in the shell', () => {
  it('sends the native command with a v4 id, null body and trimmed proxy fields', async () => {
    useAppSettingsStore.setState({
      useSystemProxyForRequests: true,
      customProxyUrl: '  ',
      customProxyUsername: ' u ',
      customProxyPassword: ' p ',
    });
    const calls = fakeBridge(async () => payload);
    const res = await executeRequest({ method: 'GET', url: 'http://a.test/', headers: {}, body: '' });
    expect(res).toEqual({ ...payload, ok: true });
    expect(calls[0].cmd).toBe('send_http_request');
    expect(calls[0].args).toMatchObject({
      method: 'GET',
      body: null,
      multipartParts: null,
      useSystemProxy: true,
      customProxyUrl: null,
      customProxyUsername: 'u',
      customProxyPassword: ' p ',
      logRequest: true,
    });
    expect(calls[0].args.requestId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('a given proxy value wins over the settings, even false', async () => {
    useAppSettingsStore.setState({ useSystemProxyForRequests: true });
    const calls = fakeBridge(async () => payload);
    await executeRequest({
      method: 'GET',
      url: 'http://a.test/',
      headers: {},
      body: 'x',
      useSystemProxy: false,
      multipartParts: [],
    });
    expect(calls[0].args).toMatchObject({ useSystemProxy: false, body: 'x', multipartParts: [] });
  });

  it('cancelling sends cancel_http_request for the same id and fails at once', async () => {
    const calls = fakeBridge((call) =>
      call.cmd === 'send_http_request' ? new Promise(() => {}) : Promise.reject('ignored'),
    );
    const controller = new AbortController();
    const sending = executeRequest({ method: 'GET', url: 'http://a.test/', headers: {}, body: '' }, controller.signal);
    controller.abort();
    await expect(sending).rejects.toMatchObject({ name: 'AbortError', message: 'The operation was aborted.' });
    expect(calls[1]).toEqual({ cmd: 'cancel_http_request', args: { requestId: calls[0].args.requestId } });
  });

  it('a fired signal sends nothing', async () => {
    const calls = fakeBridge(async () => payload);
    const controller = new AbortController();
    controller.abort();
    await expect(
      executeRequest({ method: 'GET', url: 'http://a', headers: {}, body: '' }, controller.signal),
    ).rejects.toMatchObject({ name: 'AbortError' });
    expect(calls).toHaveLength(0);
  });

  it("passes the engine's text on unchanged", async () => {
    fakeBridge(() => Promise.reject('NetworkError: refused'));
    await expect(executeRequest({ method: 'GET', url: 'http://a', headers: {}, body: '' })).rejects.toBe(
      'NetworkError: refused',
    );
  });
});

describe('executeRequest in a browser', () => {
  it('sends no body for the empty text and reads the answer as text', async () => {
    const fetchMock = vi.spyOn(globalThis, 'fetch').mockResolvedValue(
      new Response('{"a":1}', {
        status: 404,
        statusText: 'Not Found',
        headers: { 'content-type': 'application/json' },
      }),
    );
    const res = await executeRequest({ method: 'GET', url: 'http://a.test/', headers: { x: '1' }, body: '' });
    expect(fetchMock.mock.calls[0][1]).toMatchObject({ method: 'GET', body: undefined });
    expect(res).toMatchObject({
      status: 404,
      ok: false,
      body: '{"a":1}',
      sizeBytes: 7,
      contentType: 'application/json',
    });
  });

  it('flattens header lists', () => {
    expect(flattenResponseHeaders({ a: ['1', '2'], b: undefined, c: 3 })).toEqual({ a: '1, 2', c: '3' });
  });
});

import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  desktop: true,
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));

vi.mock('../../base/native', () => ({ isDesktopShell: () => native.desktop, invoke: native.invoke }));

import { errorText, isProxyAuthFailure, proxySiteName, testCustomProxy } from './proxyTest';

const site = proxySiteName();
const fields = { url: '  http://proxy.example:3128 ', username: ' bob ', password: ' pw ' };
const AUTH = 'Proxy authentication failed. Check username and password.';

beforeEach(() => {
  native.desktop = true;
  native.invoke.mockReset();
});

describe('testCustomProxy', () => {
  const answers: { name: string; answer: { status: number; statusText: string }; result: object }[] = [
    {
      name: '407',
      answer: { status: 407, statusText: 'Proxy Authentication Required' },
      result: { ok: false, reason: 'auth', message: AUTH },
    },
    {
      name: '200',
      answer: { status: 200, statusText: 'OK' },
      result: { ok: true, message: `Connected. ${site} responded with HTTP 200.` },
    },
    {
      name: '500 still counts as working',
      answer: { status: 500, statusText: 'Internal Server Error' },
      result: { ok: true, message: `Connected. ${site} responded with HTTP 500.` },
    },
    {
      name: 'status text naming authentication',
      answer: { status: 502, statusText: 'Authentication failed' },
      result: { ok: false, reason: 'auth', message: AUTH },
    },
    {
      name: 'no response',
      answer: { status: 0, statusText: '' },
      result: { ok: false, reason: 'unreachable', message: `No response from ${site} through this proxy.` },
    },
  ];

  it.each(answers)('an answer: $name', async ({ answer, result }) => {
    native.invoke.mockResolvedValue(answer);
    expect(await testCustomProxy(fields)).toEqual(result);
  });

  it('sends one unlogged GET through the trimmed proxy, password as typed', async () => {
    native.invoke.mockResolvedValue({ status: 204, statusText: 'No Content' });
    await testCustomProxy(fields);
    expect(native.invoke).toHaveBeenCalledTimes(1);
    const [cmd, args] = native.invoke.mock.calls[0];
    expect(cmd).toBe('send_http_request');
    expect(args).toMatchObject({
      method: 'GET',
      headers: {},
      body: null,
      multipartParts: null,
      useSystemProxy: false,
      customProxyUrl: 'http://proxy.example:3128',
      customProxyUsername: 'bob',
      customProxyPassword: ' pw ',
      logRequest: false,
    });
    expect(typeof args?.requestId).toBe('string');
  });

  const failures: { name: string; error: unknown; result: object }[] = [
    {
      name: 'an engine 407 text',
      error: 'NetworkError: Received HTTP code 407 from proxy after CONNECT',
      result: { ok: false, reason: 'auth', message: AUTH },
    },
    {
      name: 'proxy authentication',
      error: 'NetworkError: Proxy Authentication Required',
      result: { ok: false, reason: 'auth', message: AUTH },
    },
    {
      name: 'an invalid custom proxy',
      error: 'Invalid custom proxy URL: missing a host',
      result: { ok: false, reason: 'invalid', message: 'Invalid custom proxy URL: missing a host' },
    },
    {
      name: 'an unsupported scheme',
      error: 'Unsupported proxy scheme: ftp',
      result: { ok: false, reason: 'invalid', message: 'Unsupported proxy scheme: ftp' },
    },
    {
      name: 'a refused connection',
      error: "NetworkError: Couldn't connect to server",
      result: {
        ok: false,
        reason: 'unreachable',
        message: `Could not reach ${site} through this proxy. NetworkError: Couldn't connect to server`,
      },
    },
    {
      name: 'an error object',
      error: new Error('boom'),
      result: { ok: false, reason: 'unreachable', message: `Could not reach ${site} through this proxy. boom` },
    },
    {
      name: 'a text holding the proxy password',
      error: 'Invalid custom proxy URL http://bob:s3cret@proxy:99999',
      result: { ok: false, reason: 'invalid', message: 'Invalid custom proxy URL http://***@proxy:99999' },
    },
  ];

  it.each(failures)('a failure: $name', async ({ error, result }) => {
    native.invoke.mockRejectedValue(error);
    expect(await testCustomProxy(fields)).toEqual(result);
  });

  it('outside the desktop shell refuses without sending', async () => {
    native.desktop = false;
    expect(await testCustomProxy(fields)).toEqual({
      ok: false,
      reason: 'invalid',
      message: 'Proxy test is only available in the desktop app.',
    });
    expect(native.invoke).not.toHaveBeenCalled();
  });
});

describe('helpers', () => {
  it.each([
    [407, '', true],
    [undefined, 'HTTP 407', true],
    [undefined, 'Proxy Authentication Required', true],
    [undefined, 'authentication required', true],
    [200, 'Authentication Failed', true],
    [401, 'Unauthorized', false],
    [undefined, 'timeout', false],
  ])('isProxyAuthFailure(%s, %j) is %s', (status, text, expected) => {
    expect(isProxyAuthFailure(status, text)).toBe(expected);
  });

  it.each([
    ['text', 'text'],
    ['  ', '  '],
    [new Error('msg'), 'msg'],
    [new Error(''), 'Error'],
    [42, '42'],
    [null, 'null'],
  ])('errorText(%j)', (value, expected) => {
    expect(errorText(value)).toBe(expected);
  });
});

import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({ invoke: vi.fn(), desktop: true }));
const settings = vi.hoisted(() => ({ useSystemProxyForApp: false }));
const session = vi.hoisted(() => ({ token: null as string | null, endSession: vi.fn() }));

vi.mock('../../base/native', () => ({
  invoke: native.invoke,
  isDesktopShell: () => native.desktop,
}));
vi.mock('../../base/settings/appSettingsStore', () => ({
  getAppSettings: () => ({ useSystemProxyForApp: settings.useSystemProxyForApp }),
}));
vi.mock('../session/memberSession', () => ({ getMemberToken: () => session.token }));
vi.mock('../session/endSession', () => ({ endSession: session.endSession }));

import { apiClient } from './apiClient';
import { apiBaseUrl, resolveApiBaseUrl } from './apiBaseUrl';
import { apiErrorMessage, callApi } from './envelope';
import { CloudHttpError } from './httpTypes';
import { nativeFetch } from './nativeHttpAdapter';

function answer(body: string, status = 200, contentType = 'application/json') {
  native.invoke.mockResolvedValueOnce({
    status,
    statusText: 'S',
    headers: { 'content-type': contentType },
    body,
    contentType,
    timeMs: 1,
    sizeBytes: body.length,
  });
}

function lastArgs() {
  const call = native.invoke.mock.calls.at(-1)!;
  expect(call[0]).toBe('send_http_request');
  return call[1] as Record<string, unknown>;
}

beforeEach(() => {
  native.invoke.mockReset();
  session.endSession.mockReset();
  session.token = null;
  settings.useSystemProxyForApp = false;
});

describe('apiBaseUrl', () => {
  it.each([
    ['http://127.0.0.1:8787/api/users/', 'http://127.0.0.1:8787/api/users'],
    ['http://localhost:1/api/users', 'http://localhost:1/api/users'],
    ['http://[::1]:9/api/users', 'http://[::1]:9/api/users'],
    ['https://cloud.example.com/api/users', 'https://cloud.example.com/api/users'],
  ])('accepts %s', (raw, expected) => {
    expect(resolveApiBaseUrl(raw)).toBe(expected);
  });

  it.each(['http://cloud.example.com/api/users', 'ftp://127.0.0.1/api', 'not a url'])('refuses %s', (raw) => {
    expect(() => resolveApiBaseUrl(raw)).toThrow();
  });
});

describe('the native transport', () => {
  it('sends a GET with the default headers, no log entry and no custom proxy', async () => {
    answer('{"status":true,"data":[1]}');
    expect(await callApi(apiClient.get('/workspaces'))).toEqual([1]);
    const args = lastArgs();
    expect(args).toMatchObject({
      method: 'GET',
      url: `${apiBaseUrl}/workspaces`,
      body: null,
      multipartParts: null,
      useSystemProxy: false,
      customProxyUrl: null,
      customProxyUsername: null,
      customProxyPassword: null,
      logRequest: false,
    });
    expect(args.headers).toEqual({ Accept: 'application/json, text/plain, */*', 'Content-Type': 'application/json' });
    expect(String(args.requestId)).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('adds the bearer header only while a token is held, and reads the proxy setting per call', async () => {
    session.token = 'tok';
    settings.useSystemProxyForApp = true;
    answer('{"status":true}');
    await apiClient.request({
      method: 'patch',
      url: '//a/b',
      data: { x: 1 },
      headers: { authorization: 'old', L: ['a', 'b'], N: null },
    });
    const args = lastArgs();
    expect(args.url).toBe(`${apiBaseUrl}/a/b`);
    expect(args.method).toBe('PATCH');
    expect(args.body).toBe('{"x":1}');
    expect(args.useSystemProxy).toBe(true);
    expect(args.headers).toMatchObject({ Authorization: 'Bearer tok', L: 'a, b' });
    expect(args.headers).not.toHaveProperty('authorization');
    expect(args.headers).not.toHaveProperty('N');
  });

  it.each([
    ['json with charset in capitals', '{"a":1}', 'APPLICATION/JSON; charset=utf-8', { a: 1 }],
    ['json labelled as text', '{"a":1}', 'text/plain', { a: 1 }],
    ['invalid json labelled json', '{oops', 'application/json', '{oops'],
    ['empty body', '', 'application/json', ''],
  ])('reads %s', async (_name, body, contentType, expected) => {
    answer(body, 200, contentType);
    expect((await apiClient.get('/x')).data).toEqual(expected);
  });

  it('raises CloudHttpError outside 2xx and ends the session on a 401', async () => {
    answer('{"status":false,"message":"Unauthenticated."}', 401);
    const e = await apiClient.get('/workspaces').catch((x) => x);
    expect(e).toBeInstanceOf(CloudHttpError);
    expect(e.code).toBe('ERR_BAD_REQUEST');
    expect(e.response.data).toEqual({ status: false, message: 'Unauthenticated.' });
    expect(session.endSession).toHaveBeenCalledWith({ reason: 'unauthorized', skipRedirect: false });

    answer('{}', 401);
    await apiClient.post('/login', { step: 1 }).catch(() => {});
    expect(session.endSession).toHaveBeenLastCalledWith({ reason: 'unauthorized', skipRedirect: true });

    answer('', 503);
    expect(apiErrorMessage(await callApi(apiClient.get('/x')).catch((x) => x))).toBe(
      'Request failed with status code 503',
    );
    expect(session.endSession).toHaveBeenCalledTimes(2);
  });

  it.each([
    [199, 'rejects', 'ERR_BAD_REQUEST', false],
    [200, 'resolves', undefined, false],
    [299, 'resolves', undefined, false],
    [300, 'rejects', 'ERR_BAD_REQUEST', false],
    [400, 'rejects', 'ERR_BAD_REQUEST', false],
    [401, 'rejects', 'ERR_BAD_REQUEST', true],
    [403, 'rejects', 'ERR_BAD_REQUEST', false],
    [404, 'rejects', 'ERR_BAD_REQUEST', false],
    [499, 'rejects', 'ERR_BAD_REQUEST', false],
    [500, 'rejects', 'ERR_BAD_RESPONSE', false],
  ])('status %i %s (%s); ends the session: %s', async (status, outcome, code, ends) => {
    session.token = 'tok';
    answer('{"status":false,"message":"m"}', status);
    const result = await apiClient.get('/workspaces').then(
      () => 'resolved',
      (e) => e,
    );
    if (outcome === 'resolves') expect(result).toBe('resolved');
    else {
      expect(result).toBeInstanceOf(CloudHttpError);
      expect(result.code).toBe(code);
    }
    expect(session.endSession).toHaveBeenCalledTimes(ends ? 1 : 0);
  });

  it('passes a transport failure on as the native text', async () => {
    native.invoke.mockRejectedValueOnce('NetworkError: refused');
    expect(await apiClient.get('/x').catch((x) => x)).toBe('NetworkError: refused');
  });

  it('nativeFetch reports ok instead of raising', async () => {
    answer('{"auth":"k:s"}', 200);
    expect(await nativeFetch('post', 'http://127.0.0.1:1/b', { A: '1' }, '{}')).toEqual({
      status: 200,
      ok: true,
      data: { auth: 'k:s' },
      body: '{"auth":"k:s"}',
    });
    expect(lastArgs()).toMatchObject({ method: 'POST', url: 'http://127.0.0.1:1/b', headers: { A: '1' }, body: '{}' });
    answer('nope', 403, 'text/plain');
    expect(await nativeFetch('POST', 'http://127.0.0.1:1/b')).toMatchObject({ status: 403, ok: false, data: 'nope' });
  });
});

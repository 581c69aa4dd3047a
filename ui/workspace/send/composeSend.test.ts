import { describe, expect, it } from 'vitest';
import { createBlankRequest, type KeyValueRow, type RequestModel } from '../../model';
import { composeSend } from './composeSend';

const row = (key: string, value: string, enabled = true): KeyValueRow => ({ id: key + value, key, value, enabled });
const req = (patch: Partial<RequestModel>): RequestModel => ({ ...createBlankRequest(), ...patch });
const vars = [{ name: 'host', value: 'api.test' }];

describe('composeSend: the URL', () => {
  it.each([
    ['empty', '   ', { ok: false, message: 'Please enter a URL', failedUrl: '' }],
    ['a scheme is added', 'api.test/x', { ok: true, url: 'http://api.test/x' }],
    ['https in any case stays', 'HTTPS://api.test/x', { ok: true, url: 'https://api.test/x' }],
    ['a variable is substituted', '{{host}}/v1', { ok: true, url: 'http://api.test/v1' }],
    [
      'an unknown variable',
      '{{ base }}/v1?q={{host}}',
      {
        ok: false,
        failedUrl: 'http://{{base}}/v1?q=api.test',
        message:
          'Environment variable not resolved: {{base}}\nOpen Environments and add a value, or enable the variable for this project.',
      },
    ],
    ['not a URL', 'http://exa mple.com', { ok: false, message: 'Invalid URL: http://exa mple.com' }],
  ])('%s', (_label, url, expected) => {
    expect(composeSend(req({ url }), vars)).toMatchObject(expected);
  });

  it('builds the query from the enabled rows, substituted', () => {
    const out = composeSend(
      req({ url: 'x.test/a?old=1', params: [row('h', '{{host}}'), row('off', '1', false)] }),
      vars,
    );
    expect(out).toMatchObject({ ok: true, url: 'http://x.test/a?h=api.test' });
  });
});

describe('composeSend: headers', () => {
  const headersOf = (patch: Partial<RequestModel>) => {
    const out = composeSend(req({ url: 'a.test', method: 'POST', ...patch }), vars);
    if (!out.ok) throw new Error(out.message);
    return out.input.headers;
  };

  it.each<[string, Partial<RequestModel>, Record<string, string>]>([
    ['repeated names join', { headers: [row('X-A', '1'), row('x-a', '2')] }, { 'x-a': '1, 2' }],
    ['disabled and keyless rows are left out', { headers: [row('', 'v'), row('X-Off', 'v', false)] }, {}],
    ['values are substituted', { headers: [row('X-Host', '{{host}}')] }, { 'x-host': 'api.test' }],
    [
      'a JSON body brings its content type',
      { bodyType: 'json', body: '{"a":1}' },
      { 'content-type': 'application/json' },
    ],
    [
      "the user's content type wins",
      { bodyType: 'json', body: '{"a":1}', headers: [row('content-type', 'text/x')] },
      { 'content-type': 'text/x' },
    ],
    [
      'bearer replaces an Authorization row',
      { authType: 'bearer', authToken: '{{host}}', headers: [row('authorization', 'old')] },
      { authorization: 'Bearer api.test' },
    ],
    ['basic', { authType: 'basic', authUsername: 'u', authPassword: 'p' }, { authorization: 'Basic dTpw' }],
    ['basic with UTF-8', { authType: 'basic', authUsername: 'ü', authPassword: '' }, { authorization: 'Basic w7w6' }],
    ['API key, default header', { authType: 'apikey', authApiKey: 'k' }, { 'x-api-key': 'k' }],
    ['API key, own header', { authType: 'apikey', authApiKeyName: ' X-Key ', authApiKey: 'k' }, { 'x-key': 'k' }],
  ])('%s', (_label, patch, expected) => {
    expect(headersOf(patch)).toEqual(expected);
  });

  it('a header name the header list refuses fails before any URL is noted', () => {
    const out = composeSend(req({ url: 'a.test', headers: [row('bad name', 'v')] }), vars);
    expect(out.ok).toBe(false);
    expect(out).not.toHaveProperty('failedUrl');
  });

  it('keeps a JSON body with comments and big integers as written', () => {
    const out = composeSend(
      req({ url: 'a.test', method: 'POST', bodyType: 'json', body: '{ // c\n "n": 12345678901234567890 }' }),
      vars,
    );
    expect(out.ok && out.input.body).toBe('{"n":12345678901234567890}');
  });

  it('refuses a file row without a path', () => {
    const out = composeSend(
      req({
        url: 'a.test',
        method: 'POST',
        bodyType: 'multipart',
        bodyFields: [{ id: '1', key: 'f', value: 'a.png', enabled: true, fieldType: 'file' }],
      }),
      vars,
    );
    expect(out).toMatchObject({ ok: false, failedUrl: 'http://a.test/' });
    expect(!out.ok && out.message).toMatch(/^Cannot send file "a.png": click Browse/);
  });
});

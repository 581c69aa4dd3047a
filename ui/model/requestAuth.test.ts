import { describe, expect, it } from 'vitest';
import { readRequestAuth, writeRequestAuth } from './requestAuth';
import type { RequestAuthFields } from './types';

const none = {
  authType: 'none',
  authToken: '',
  authUsername: '',
  authPassword: '',
  authApiKey: '',
  authApiKeyName: '',
};
const bearer = (token: string) => ({ authType: 'bearer', authToken: token, authUsername: '', authPassword: '' });
const basic = (u: string, p: string) => ({ authType: 'basic', authToken: '', authUsername: u, authPassword: p });

describe('readRequestAuth', () => {
  it.each([
    ['bearer_token with a token object', 'bearer_token', '{"token":"abc"}', bearer('abc')],
    ['BEARER spelled in capitals', 'BEARER', '{"token":"abc"}', bearer('abc')],
    ['a plain text that is not JSON', undefined, '  raw-token  ', bearer('raw-token')],
    // Every field found is kept; only the current type's fields take effect.
    ['a bearer value member', 'bearer', '{"value":"v"}', { ...bearer('v'), authApiKey: 'v' }],
    [
      'a bearer list of rows',
      null,
      {
        bearer: [
          { key: 'x', value: ' ' },
          { key: 'token', value: 't1' },
        ],
      },
      bearer('t1'),
    ],
    [
      'the first usable bearer row',
      'bearer',
      {
        bearer: [
          { key: 'a', value: 'off', disabled: true },
          { key: 'a', value: 'on' },
        ],
      },
      bearer('on'),
    ],
    ['a bearer object', '', { bearer: { key: 'token', value: 'bt' } }, bearer('bt')],
    ['a token row in a list', 'bearer', '[{"key":"Access_Token","value":"lt"}]', bearer('lt')],
    ['an object with only a username', '', '{"username":"u"}', basic('u', '')],
    ['basic_auth', 'basic_auth', '{"username":"u","password":"p"}', basic('u', 'p')],
    ['basic rows', 'basic', '[{"key":"user","value":"u"},{"key":"Pass","value":"p"}]', basic('u', 'p')],
    [
      'a basic list in an object',
      '',
      {
        basic: [
          { key: 'username', value: 'lu' },
          { key: 'password', value: 'lp' },
        ],
      },
      basic('lu', 'lp'),
    ],
    ['a basic object in an object', '', { basic: { username: 'ou', password: 'op' } }, basic('ou', 'op')],
    ['a type member when the type is none', 'none', '{"type":" Basic_Auth ","username":"u"}', basic('u', '')],
    [
      'api_key with header name and value',
      'api_key',
      '{"key":" X-Token ","value":"k1"}',
      {
        authType: 'apikey',
        authToken: '',
        authUsername: '',
        authPassword: '',
        authApiKey: 'k1',
        authApiKeyName: 'X-Token',
      },
    ],
    [
      'api key rows keyed key, value and in',
      'apikey',
      '[{"key":"key","value":"X-Key"},{"key":"value","value":"secret"},{"key":"in","value":"header"}]',
      {
        authType: 'apikey',
        authToken: '',
        authUsername: '',
        authPassword: '',
        authApiKey: 'secret',
        authApiKeyName: 'X-Key',
      },
    ],
    [
      'an untouched api key form reads back empty',
      'api_key',
      '{"key":"X-API-Key","value":""}',
      { authType: 'apikey', authToken: '', authUsername: '', authPassword: '' },
    ],
    [
      'an apikey object inferred from its value',
      undefined,
      { apikey: { key: 'H', value: 'v' } },
      { authType: 'apikey', authToken: '', authUsername: '', authPassword: '', authApiKey: 'v', authApiKeyName: 'H' },
    ],
    [
      'no type and a value member only: an api key',
      undefined,
      '{"value":"v"}',
      { authType: 'apikey', authToken: '', authUsername: '', authPassword: '', authApiKey: 'v' },
    ],
    ['noauth even with data inside an empty object', 'noauth', '{}', none],
    ['nothing stored', undefined, undefined, none],
    ['an unknown type and empty credentials', 'digest', '{"token":""}', none],
  ])('%s', (_name, authType, auth, expected) => {
    expect(readRequestAuth(authType, auth)).toEqual(expected);
  });
});

describe('writeRequestAuth', () => {
  const model = (fields: Partial<RequestAuthFields>): RequestAuthFields => ({
    authType: 'none',
    authToken: '',
    ...fields,
  });
  it.each([
    ['none', model({ authToken: 'ignored' }), { auth_type: '', auth: '', auth_send: '' }],
    [
      'bearer',
      model({ authType: 'bearer', authToken: 't' }),
      { auth_type: 'bearer_token', auth: '{"token":"t"}', auth_send: 'header' },
    ],
    [
      'basic with a missing password',
      model({ authType: 'basic', authUsername: 'u' }),
      { auth_type: 'basic_auth', auth: '{"username":"u","password":""}', auth_send: 'header' },
    ],
    [
      'an api key header name trimmed',
      model({ authType: 'apikey', authApiKeyName: '  X-K  ', authApiKey: ' v ' }),
      { auth_type: 'api_key', auth: '{"key":"X-K","value":" v "}', auth_send: 'header' },
    ],
    [
      'an api key without a name',
      model({ authType: 'apikey' }),
      { auth_type: 'api_key', auth: '{"key":"","value":""}', auth_send: 'header' },
    ],
  ])('%s', (_name, fields, expected) => {
    expect(writeRequestAuth(fields)).toEqual(expected);
  });

  it.each([
    model({ authType: 'bearer', authToken: 'tok' }),
    model({ authType: 'basic', authToken: '', authUsername: 'u', authPassword: 'p' }),
    model({ authType: 'apikey', authApiKeyName: 'X-K', authApiKey: 'v' }),
  ])('round-trips %j through the reader', (fields) => {
    const stored = writeRequestAuth(fields);
    const back = readRequestAuth(stored.auth_type, stored.auth);
    expect(back.authType).toBe(fields.authType);
    expect(writeRequestAuth(back)).toEqual(stored);
  });
});

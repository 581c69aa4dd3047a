import { describe, expect, it } from 'vitest';
import { hasUsableAuth } from './hasUsableAuth';

describe('hasUsableAuth', () => {
  it.each([
    ['bearer_token with an empty token', 'bearer_token', '{"token":""}', false],
    ['basic_auth with a user name and an empty password', 'basic_auth', '{"username":"u","password":""}', true],
    ['api_key whose text is not JSON', 'api_key', 'k-123', true],
    ['NoAuth whatever it holds', 'NoAuth', '{"token":"t"}', false],
    ['an empty type', '', '{"token":"t"}', false],
    ['a missing type', undefined, '{"token":"t"}', false],
    ['a missing auth', 'bearer_token', undefined, false],
    ['a blank text', 'bearer', '   ', false],
    ['an empty list', 'bearer', '[]', false],
    ['a list of rows', 'bearer', [{ key: 'token', value: '' }], true],
    ['an object of empty values', 'basic', { username: ' ', extra: [], nested: {}, n: null }, false],
    ['an object with a nested object', 'basic', { nested: { a: 1 } }, true],
    ['an object with a number', 'apikey', { n: 0 }, true],
    ['a JSON string text', 'bearer', '"tok"', true],
    ['a JSON null text', 'bearer', 'null', false],
    ['a number as auth', 'bearer', 5, true],
  ])('%s', (_name, authType, auth, expected) => {
    expect(hasUsableAuth({ auth_type: authType, auth })).toBe(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { CloudHttpError, type ClientReply } from '../../cloud/api/httpTypes';
import {
  droppedFileName,
  importFailureMessage,
  inheritCollectionBearerAuth,
  parseCollectionJson,
  readBearerToken,
  sizeText,
} from './collectionImport';

type Obj = Record<string, unknown>;
const bearer = (token: string, extra: Obj = {}) => ({
  type: 'bearer',
  bearer: [{ key: 'token', value: token, type: 'string' }],
  ...extra,
});
const request = (name: string, auth?: unknown) => ({
  name,
  request: { method: 'GET', url: 'http://x', ...(auth === undefined ? {} : { auth }) },
});
const authOf = (collection: Obj, ...path: number[]) => {
  let node = collection as { item?: unknown[] };
  for (const i of path) node = node.item![i] as { item?: unknown[] };
  return (node as { request: { auth?: unknown } }).request.auth;
};
const inherited = (token: string) => ({ type: 'bearer', bearer: [{ key: 'token', value: token, type: 'string' }] });

describe('parseCollectionJson', () => {
  it.each([
    ['', 'Paste or upload a JSON collection first.'],
    ['  \n ', 'Paste or upload a JSON collection first.'],
    ['[]', 'Collection must be a JSON object.'],
    ['null', 'Collection must be a JSON object.'],
    ['"text"', 'Collection must be a JSON object.'],
  ])('refuses %j', (text, message) => {
    expect(() => parseCollectionJson(text)).toThrow(message);
  });

  it('gives the JSON reader its own message and accepts any object, with a byte-order mark', () => {
    expect(() => parseCollectionJson('{ nope')).toThrow(SyntaxError);
    expect(parseCollectionJson('\uFEFF{"a":1}')).toEqual({ a: 1 });
  });
});

describe('readBearerToken', () => {
  it.each([
    [undefined, undefined],
    [{ type: 'bearer', bearer: [] }, undefined],
    [{ type: 'bearer', bearer: 'not a list' }, undefined],
    [{ type: 'bearer', bearer: { token: ' old-form ' } }, 'old-form'],
    [{ type: 'bearer', bearer: [{ key: 'accessToken', value: 'v1' }] }, 'v1'],
    [
      {
        type: 'bearer',
        bearer: [
          { key: 'x', value: 'other' },
          { key: ' TOKEN ', value: ' t ' },
        ],
      },
      't',
    ],
    [
      {
        type: 'bearer',
        bearer: [
          { key: 'token', value: 'off', disabled: true },
          { key: 'token', value: '  ' },
        ],
      },
      undefined,
    ],
    // The type is not consulted: a bearer list is read wherever it stands.
    [{ type: 'basic', bearer: [{ key: 'token', value: 't' }] }, 't'],
    [{ type: 'noauth' }, undefined],
  ])('%j gives %j', (auth, token) => {
    expect(readBearerToken(auth)).toBe(token);
  });
});

describe('inheritCollectionBearerAuth', () => {
  it('copies a collection token into requests without one, keeping their own and other kinds', () => {
    const basic = { type: 'basic', basic: [{ key: 'username', value: 'u' }] };
    const out = inheritCollectionBearerAuth({
      auth: bearer('root'),
      item: [
        request('none'),
        request('own', bearer('mine')),
        request('empty', { type: 'bearer', bearer: [{ key: 'token', value: ' ' }], extra: 1 }),
        request('basic', basic),
        { name: 'url only', request: 'http://x' },
        'not an item',
      ],
    });
    expect(authOf(out, 0)).toEqual(inherited('root'));
    expect(authOf(out, 1)).toEqual(bearer('mine'));
    expect(authOf(out, 2)).toEqual({ type: 'bearer', bearer: bearerEntries('root'), extra: 1 });
    expect(authOf(out, 3)).toEqual(basic);
    expect((out.item as Obj[])[4].request).toBe('http://x');
  });

  it('lets a folder token win below it, and a request token never spread', () => {
    const out = inheritCollectionBearerAuth({
      auth: bearer('root'),
      item: [
        { name: 'F', auth: bearer('folder'), item: [request('a'), { name: 'G', item: [request('b')] }] },
        request('own', bearer('mine')),
        request('after'),
      ],
    });
    expect(authOf(out, 0, 0)).toEqual(inherited('folder'));
    expect(authOf(out, 0, 1, 0)).toEqual(inherited('folder'));
    expect(authOf(out, 2)).toEqual(inherited('root'));
  });

  it('gives "{{token}}" from a variable keyed token (case kept), also below folders whose auth yields none', () => {
    const basic = { type: 'basic', basic: [{ key: 'username', value: 'u' }] };
    const collection = (key: string) => ({
      variable: [{ key, value: 'abc' }],
      auth: { type: 'noauth' },
      item: [
        request('none'),
        { name: 'public', auth: { type: 'noauth' }, item: [request('open')] },
        { name: 'basic', auth: basic, item: [request('b'), request('own basic', basic)] },
      ],
    });
    const out = inheritCollectionBearerAuth(collection('token'));
    expect(authOf(out, 0)).toEqual(inherited('{{token}}'));
    expect(authOf(out, 1, 0)).toEqual(inherited('{{token}}'));
    expect(authOf(out, 2, 0)).toEqual(inherited('{{token}}'));
    // A request's own authorisation of another type is still left alone.
    expect(authOf(out, 2, 1)).toEqual(basic);
    expect(authOf(inheritCollectionBearerAuth(collection('Token')), 0)).toBeUndefined();
  });

  it('takes a folder token from a bearer list whatever the folder auth type says', () => {
    const out = inheritCollectionBearerAuth({
      item: [
        { name: 'F', auth: { type: 'apikey', bearer: [{ key: 'token', value: 'listed' }] }, item: [request('a')] },
      ],
    });
    expect(authOf(out, 0, 0)).toEqual(inherited('listed'));
  });

  it('returns what is not an object unchanged, and leaves the top level of the input alone', () => {
    expect(inheritCollectionBearerAuth(5)).toBe(5);
    const input = { auth: bearer('t'), item: [] };
    expect(inheritCollectionBearerAuth(input)).not.toBe(input);
  });
});

function bearerEntries(token: string) {
  return [{ key: 'token', value: token, type: 'string' }];
}

describe('file texts', () => {
  it.each([
    [2048, '2.0 KB'],
    [12595, '12.3 KB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  it.each([
    ['/home/u/My API.json', 'My API.json'],
    ['C:\\Users\\u\\c.json', 'c.json'],
    ['/tmp/', 'collection.json'],
  ])('%s is shown as %s', (path, name) => {
    expect(droppedFileName(path)).toBe(name);
  });
});

describe('importFailureMessage', () => {
  const refused = (status: number, data: unknown) =>
    new CloudHttpError({
      data,
      status,
      statusText: '',
      headers: {},
      config: { url: '/x', headers: {} },
      request: {},
    } as ClientReply);

  it.each([
    [
      'the envelope errors, line by line',
      refused(422, { status: false, message: 'Invalid', errors: { collection: ['Not v2.1', ' '], info: 'No name' } }),
      'Not v2.1\nNo name',
    ],
    ['the envelope message without errors', refused(403, { status: false, message: 'Not a member' }), 'Not a member'],
    ['the status for an empty body', refused(500, ''), 'Request failed with status code 500'],
    [
      'the status for a body that is no envelope',
      refused(502, '<html>bad gateway</html>'),
      'Request failed with status code 502',
    ],
    ['a local failure as it is', new Error('Collection must be a JSON object.'), 'Collection must be a JSON object.'],
    ['a transport failure as any other', 'NetworkError: refused', 'Unexpected error'],
  ])('shows %s', (_case, error, message) => {
    expect(importFailureMessage(error)).toBe(message);
  });
});

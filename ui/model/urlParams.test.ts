import { describe, expect, it } from 'vitest';
import { substituteVariables } from './variables';
import {
  apiKeyHeaderName,
  applyParamsToUrl,
  buildRequestUrl,
  requestFromServerSyncedParams,
  syncParamsFromUrl,
} from './urlParams';
import type { KeyValueRow } from './types';

let nextId = 0;
const row = (key: string, value: string, extra: Partial<KeyValueRow> = {}): KeyValueRow => ({
  id: `r${nextId++}`,
  key,
  value,
  enabled: true,
  comment: '',
  ...extra,
});
const pairs = (rows: KeyValueRow[]) => rows.map((r) => [r.key, r.value, r.enabled]);

describe('applyParamsToUrl', () => {
  it.each([
    ['a scheme-less host without a path', 'api.example.com', [row('q', 'a b')], 'api.example.com/?q=a+b'],
    [
      'the standard serialisation',
      'HTTPS://Example.COM/Path?old=1#frag',
      [row('a', '1')],
      'https://example.com/Path?a=1#frag',
    ],
    [
      'no qualifying row removes the question mark',
      'http://h/x?a=1',
      [row('a', '1', { enabled: false }), row('  ', 'v')],
      'http://h/x',
    ],
    [
      'encoded and repeated keys',
      'http://h/',
      [row('a&b', 'c=d'), row('a&b', 'é/?')],
      'http://h/?a%26b=c%3Dd&a%26b=%C3%A9%2F%3F',
    ],
    ['keys are not trimmed', 'http://h/', [row(' k ', '1')], 'http://h/?+k+=1'],
    ['white space around the URL is dropped', '  http://h/x  ', [row('a', '1')], 'http://h/x?a=1'],
    ['white space around a scheme-less URL is dropped', '  h.test/x ', [row('a', '1')], 'h.test/x?a=1'],
    ['an empty URL', '   ', [row('a', '1')], ''],
  ])('%s', (_name, url, rows, expected) => {
    expect(applyParamsToUrl(url, rows)).toBe(expected);
  });

  it('gives back a URL that does not parse, untrimmed', () => {
    expect(applyParamsToUrl(' http://exa mple.com ', [row('a', '1')])).toBe(' http://exa mple.com ');
  });

  it.each([
    ['a host reference', '{{baseUrl}}/users', '{{baseUrl}}/users?page=2'],
    ['a host and port reference with a scheme', 'http://localhost:{{port}}/v1', 'http://localhost:{{port}}/v1?page=2'],
    ['a reference with spaces inside its braces', '{{ base }}/a', '{{ base }}/a?page=2'],
    ['path references', 'https://h/{{ver}}/items/{{ id }}', 'https://h/{{ver}}/items/{{ id }}?page=2'],
    ['a fragment reference', 'https://h/a#{{anchor}}', 'https://h/a?page=2#{{anchor}}'],
    ['a bare host reference without a path', '{{baseUrl}}', '{{baseUrl}}?page=2'],
    ['a bare host reference before a fragment', '{{baseUrl}}#top', '{{baseUrl}}?page=2#top'],
    ['a bare host reference with a scheme', 'https://{{host}}?x=1', 'https://{{host}}?page=2'],
    ['a port reference without a path', 'http://localhost:{{port}}', 'http://localhost:{{port}}?page=2'],
    ['a text that looks like a placeholder', 'https://kref.example/krefaz', 'https://kref.example/krefaz?page=2'],
  ])('keeps %s literal', (_name, url, expected) => {
    expect(applyParamsToUrl(url, [row('page', '2')])).toBe(expected);
  });

  it('gives a bare reference back as typed once its last parameter is switched off', () => {
    expect(applyParamsToUrl('{{baseUrl}}?page=2', [row('page', '2', { enabled: false })])).toBe('{{baseUrl}}');
  });

  it('keeps references in parameter keys and values literal', () => {
    const url = applyParamsToUrl('{{base}}/search', [row('{{field}}', '{{ term }}'), row('q', 'a {{x}} b')]);
    expect(url).toBe('{{base}}/search?{{field}}={{ term }}&q=a+{{x}}+b');
  });

  it('round-trips references between the URL and the rows', () => {
    const rows = [row('token', '{{token}}'), row('{{k}}', 'v w')];
    const url = applyParamsToUrl('https://{{host}}/p/{{id}}', rows);
    const back = syncParamsFromUrl(url, rows);
    expect(pairs(back)).toEqual(pairs(rows));
    expect(back.map((r) => r.id)).toEqual(rows.map((r) => r.id));
    expect(applyParamsToUrl(url, back)).toBe(url);
  });
});

describe('syncParamsFromUrl', () => {
  it('matches rows to pairs, keeps off rows, drops unmatched rows and appends new pairs', () => {
    const a = row('a', 'old', { comment: 'note' });
    const c = row('c', 'x');
    const d = row('d', 'y', { enabled: false });
    const synced = syncParamsFromUrl('http://h/?a=1&a=2&b=3', [a, c, d]);
    expect(synced.map((r) => [r.key, r.value, r.enabled, r.comment])).toEqual([
      ['a', '1', true, 'note'],
      ['d', 'y', false, ''],
      ['a', '2', true, ''],
      ['b', '3', true, ''],
    ]);
    expect(synced[0].id).toBe(a.id);
    expect(synced[1]).toBe(d);
    expect(synced[2].id).not.toBe(a.id);
  });

  it('matches keys exactly and gives a matched row without a comment an empty one', () => {
    const spaced = row(' a ', 'x');
    const bare = { id: 'b1', key: 'b', value: 'old', enabled: true } as KeyValueRow;
    const synced = syncParamsFromUrl('http://h/?a=1&b=2', [spaced, bare]);
    expect(synced.map((r) => [r.key, r.value, r.comment])).toEqual([
      ['b', '2', ''],
      ['a', '1', ''],
    ]);
    expect(synced[0].id).toBe('b1');
  });

  it.each([
    ['no query', 'http://h/path'],
    ['a bare question mark', 'http://h/path?'],
    ['an empty URL', '  '],
    ['a URL that does not parse', 'http://a b/?x=1'],
  ])('leaves the rows as they are for %s', (_name, url) => {
    const rows = [row('a', '1')];
    expect(syncParamsFromUrl(url, rows)).toBe(rows);
  });

  it('decodes pairs and reads a fragment as no part of the query', () => {
    expect(pairs(syncParamsFromUrl('h.com/?q=a+b&e=%C3%A9%26#x=1', []))).toEqual([
      ['q', 'a b', true],
      ['e', 'é&', true],
    ]);
  });

  it('reads references in a scheme-less URL', () => {
    expect(pairs(syncParamsFromUrl('{{ base }}/x?id={{ id }}&{{k}}=1', []))).toEqual([
      ['id', '{{ id }}', true],
      ['{{k}}', '1', true],
    ]);
  });
});

describe('buildRequestUrl', () => {
  const vars = [
    { name: 'base', value: 'api.test/v1' },
    { name: 'q', value: 'a&b' },
  ];
  const mapper = (text: string) => substituteVariables(text, vars);

  it.each([
    ['substitutes and adds a scheme', '{{base}}/users', [row('q', '{{q}}')], 'http://api.test/v1/users?q=a%26b'],
    ['replaces the query of the URL text with the rows', 'https://h/p?secret=1', [], 'https://h/p'],
    ['keeps an https scheme in any case', 'HTTPS://h', [row('a', '1', { enabled: false })], 'https://h/'],
    [
      'encodes unresolved references in rows for the wire',
      'http://h/',
      [row('t', '{{missing}}')],
      'http://h/?t=%7B%7Bmissing%7D%7D',
    ],
    ['gives the empty text for a blank URL', '{{empty}}', [], ''],
    ['substitutes parameter keys too', 'h/', [row('{{key}}', 'v')], 'http://h/?name=v'],
  ])('%s', (_name, url, rows, expected) => {
    const m = (t: string) =>
      substituteVariables(t, [...vars, { name: 'empty', value: ' ' }, { name: 'key', value: 'name' }]);
    expect(buildRequestUrl(url, rows, m)).toBe(expected);
  });

  it('returns a URL that does not parse with its own query and without the rows', () => {
    expect(buildRequestUrl('exa mple.test/x?a=1', [row('b', '2')], mapper)).toBe('http://exa mple.test/x?a=1');
  });

  it('uses the identity without a mapper', () => {
    expect(buildRequestUrl(' h.test ', [row('a', 'b')])).toBe('http://h.test/?a=b');
  });
});

describe('apiKeyHeaderName and requestFromServerSyncedParams', () => {
  it.each([
    [undefined, 'X-API-Key'],
    ['   ', 'X-API-Key'],
    [' X-Token ', 'X-Token'],
  ])('header name of %j is %s', (name, expected) => {
    expect(apiKeyHeaderName(name)).toBe(expected);
  });

  it('re-derives the parameter rows from the URL', () => {
    const m = requestFromServerSyncedParams({
      id: 1,
      url: '{{base}}/x?a=2&z=9',
      params: '[{"key":"a","value":"1","description":"kept"},{"key":"b","value":"0"}]',
    });
    expect(m.params.map((r) => [r.key, r.value, r.comment])).toEqual([
      ['a', '2', 'kept'],
      ['z', '9', ''],
    ]);
  });
});

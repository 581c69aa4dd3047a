import { describe, expect, it } from 'vitest';
import { createBodyFieldRow } from './rows';
import { buildMultipartParts, encodeRequestBody } from './sendBody';
import type { BodyFieldRow, BodyType } from './types';
import { substituteVariables } from './variables';

const mapper = (text: string) =>
  substituteVariables(text, [
    { name: 'id', value: '42' },
    { name: 'who', value: 'Ann "A"' },
  ]);
const field = (key: string, value: string, extra: Partial<BodyFieldRow> = {}): BodyFieldRow => ({
  ...createBodyFieldRow(),
  key,
  value,
  ...extra,
});
const model = (bodyType: BodyType, body: string, bodyFields: BodyFieldRow[] = [], method = 'POST') => ({
  method,
  bodyType,
  body,
  bodyFields,
});

describe('encodeRequestBody', () => {
  it.each(['GET', 'HEAD', 'OPTIONS'])('sends no body with %s', (method) => {
    expect(encodeRequestBody(model('json', '{"a":1}', [], method))).toEqual({ body: null });
    expect(encodeRequestBody(model('form_urlencoded', '', [field('a', '1')], method))).toEqual({ body: null });
  });

  it.each([
    ['no body type', model('none', '{"a":1}'), { body: null }],
    ['a JSON body of white space', model('json', '  \n '), { body: null }],
    [
      'a JSON body with comments and trailing commas, compacted',
      model('json', '{\n  "a": 1, // one\n  "b": [1, 2,],\n}', [], 'PATCH'),
      { body: '{"a":1,"b":[1,2]}', contentType: 'application/json' },
    ],
    [
      'a JSON body keeps exact numbers',
      model('json', '{ "n": 12345678901234567890, "d": 1.10 }', [], 'PUT'),
      { body: '{"n":12345678901234567890,"d":1.10}', contentType: 'application/json' },
    ],
    [
      'a bare reference as a JSON value goes out as typed, trimmed, then substituted',
      model('json', '  {"id": {{id}}, /* c */ "s": "{{who}}"}  ', [], 'DELETE'),
      { body: '{"id": 42, /* c */ "s": "Ann "A""}', contentType: 'application/json' },
    ],
    [
      'substitution after compaction lands unescaped',
      model('json', '{ "s": "{{who}}" }'),
      { body: '{"s":"Ann "A""}', contentType: 'application/json' },
    ],
    [
      'a URL-encoded form',
      model('form_urlencoded', '', [
        field('first name', 'a&b'),
        field('off', 'x', { enabled: false }),
        field('  ', 'blank key'),
        field('id', '{{id}}'),
        field('f', 'file.txt', { fieldType: 'file' }),
      ]),
      { body: 'first+name=a%26b&id=42&f=file.txt', contentType: 'application/x-www-form-urlencoded' },
    ],
    ['a URL-encoded form without qualifying rows', model('form_urlencoded', '', [field('', 'v')]), { body: null }],
    [
      'a multipart body whose only row is a file without a local path',
      model('multipart', '', [field('doc', 'a.pdf', { fieldType: 'file' })]),
      { body: null },
    ],
    [
      'a multipart body without enabled rows',
      model('multipart', '', [field('a', '1', { enabled: false })]),
      { body: null },
    ],
  ])('%s', (_name, m, expected) => {
    expect(encodeRequestBody(m, mapper)).toEqual(expected);
  });

  it('gives multipart parts with mapped names and text values, file paths and names unmapped', () => {
    const rows = [
      field('{{id}}', '{{who}}'),
      field('up', '', { fieldType: 'file', filePath: ' /tmp/{{id}}/r.pdf ' }),
      field('named', ' {{id}}.bin ', { fieldType: 'file', filePath: 'C:\\x\\y.bin' }),
      field('skipped', 'x', { fieldType: 'file' }),
    ];
    expect(encodeRequestBody(model('multipart', '', rows), mapper)).toEqual({
      body: null,
      multipartParts: [
        { kind: 'text', fieldName: '42', value: 'Ann "A"' },
        { kind: 'file', fieldName: 'up', filePath: '/tmp/{{id}}/r.pdf', fileName: 'r.pdf' },
        { kind: 'file', fieldName: 'named', filePath: 'C:\\x\\y.bin', fileName: '{{id}}.bin' },
      ],
    });
  });

  it('keeps keys untrimmed in parts', () => {
    expect(buildMultipartParts([field(' k ', 'v')])).toEqual([{ kind: 'text', fieldName: ' k ', value: 'v' }]);
  });
});

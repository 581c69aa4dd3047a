import { describe, expect, it, vi } from 'vitest';
import { readRequestBody, writeRequestBody } from './requestBody';
import type { BodyType } from './types';

const read = (stored: unknown, type: BodyType) => {
  const { body, bodyFields } = readRequestBody(stored, type);
  return { body, fields: bodyFields.map((f) => [f.key, f.value, f.enabled, f.fieldType]) };
};

const wrap = (text: string, times: number) => {
  let out = text;
  for (let i = 0; i < times; i++) out = JSON.stringify(out);
  return out;
};

describe('readRequestBody', () => {
  it.each([
    ['none ignores what is stored', '{"a":1}', 'none', '', []],
    ['a blank text', '   ', 'json', '', []],
    ['a JSON text as kept, comments included', ' {"a": 1} // c ', 'json', '{"a": 1} // c', [['a', '1', true, 'text']]],
    ['a text that is not JSON', 'hello', 'json', 'hello', []],
    ['one level of string wrapping', wrap('{"a":"x"}', 1), 'json', '{"a":"x"}', [['a', 'x', true, 'text']]],
    ['two levels of string wrapping', wrap('{"a":"x"}', 2), 'json', '{"a":"x"}', [['a', 'x', true, 'text']]],
    ['six levels leave one in place', wrap('{"a":"x"}', 6), 'json', wrap('{"a":"x"}', 1), []],
    ['a wrapped blank text', wrap('  ', 1), 'json', '', []],
    [
      'form rows stored in a JSON body',
      '[{"key":"a","value":"1"},{"key":"b","value":"2","disabled":true}]',
      'json',
      '{\n  "a": "1"\n}',
      [
        ['a', '1', true, 'text'],
        ['b', '2', false, 'text'],
      ],
    ],
    ['a JSON list that is not rows', '[1,2]', 'json', '[1,2]', []],
    [
      'a JSON list of plain objects, with a comment and a trailing comma',
      '[{"b": 1.50, "2": "x", "n": null, "o": {"k": [1]}}, // c\n{"on": true, "disabled": 1},]',
      'json',
      '[{"b": 1.50, "2": "x", "n": null, "o": {"k": [1]}}, // c\n{"on": true, "disabled": 1},]',
      [
        ['2', 'x', true, 'text'],
        ['b', '1.5', true, 'text'],
        ['n', '', true, 'text'],
        ['o', '{"k":[1]}', true, 'text'],
        ['on', 'true', false, 'text'],
      ],
    ],
    [
      'a JSON object, numbers and member order as written',
      '{"b": 1.50, "2": "x", "o": {"k": 10E2}}',
      'json',
      '{"b": 1.50, "2": "x", "o": {"k": 10E2}}',
      [
        ['b', '1.50', true, 'text'],
        ['2', 'x', true, 'text'],
        ['o', '{"k":10E2}', true, 'text'],
      ],
    ],
    [
      'form rows of a form body',
      '[{"key":"f","value":"a.txt","type":"file"}]',
      'multipart',
      '',
      [['f', 'a.txt', true, 'file']],
    ],
    ['an object text in a form body', '{"a":"1"}', 'form_urlencoded', '', []],
    [
      'a structured object',
      { a: 1, b: [true] },
      'json',
      '{\n  "a": 1,\n  "b": [\n    true\n  ]\n}',
      [
        ['a', '1', true, 'text'],
        ['b', '[true]', true, 'text'],
      ],
    ],
    ['a structured list of rows', [{ key: 'k', value: 'v' }], 'json', '{\n  "k": "v"\n}', [['k', 'v', true, 'text']]],
    ['a structured list without rows', [1, 2], 'json', '[\n  1,\n  2\n]', []],
    ['a structured list in a form body', [{ key: 'k', value: 'v' }], 'form_urlencoded', '', [['k', 'v', true, 'text']]],
    ['a structured object in a form body', { k: 'v' }, 'multipart', '', []],
    ['a number', 5, 'json', '', []],
    ['nothing', undefined, 'json', '', []],
  ])('%s', (_name, stored, type, body, fields) => {
    expect(read(stored, type as BodyType)).toEqual({ body, fields });
  });
});

describe('reading a large JSON body', () => {
  const items = Array.from({ length: 20000 }, (_, i) => ({ id: i, name: `item ${i}`, score: i * 1.5 }));
  it.each([
    ['a list', JSON.stringify(items, null, 2)],
    ['a list with a comment', `// items\n${JSON.stringify(items)}`],
    ['an object', JSON.stringify({ items, total: items.length })],
  ])('%s: the whole text is parsed once', (_name, text) => {
    const parse = vi.spyOn(JSON, 'parse');
    try {
      readRequestBody(text, 'json');
      const whole = parse.mock.calls.filter(([arg]) => typeof arg === 'string' && arg.length > text.length / 2);
      expect(whole).toHaveLength(1);
    } finally {
      parse.mockRestore();
    }
  });
});

describe('writeRequestBody', () => {
  const fields = [
    { id: '1', key: 'a', value: '1', enabled: true, fieldType: 'text' as const },
    { id: '2', key: 'f', value: '', enabled: false, fieldType: 'file' as const, filePath: '/x/y.bin' },
  ];
  it.each([
    ['none', 'none', ''],
    ['json keeps the text with its comments', 'json', '{ "a": 1 } // c'],
    [
      'form rows as compact JSON',
      'multipart',
      '[{"key":"a","value":"1","type":"text","disabled":false,"order":1,"status":1},' +
        '{"key":"f","value":"y.bin","type":"file","disabled":true,"order":2,"status":0}]',
    ],
  ])('%s', (_name, bodyType, expected) => {
    expect(writeRequestBody({ bodyType: bodyType as BodyType, body: '{ "a": 1 } // c', bodyFields: fields })).toBe(
      expected,
    );
  });
});

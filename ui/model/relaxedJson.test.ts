import { describe, expect, it } from 'vitest';
import {
  compactJsonText,
  hasJsonComments,
  keepCommentedJson,
  parseJsonWithComments,
  parseRelaxedJson,
  prettyJsonText,
  prettyJsonUnlessCommented,
  stripJsonComments,
} from './relaxedJson';

describe('stripJsonComments', () => {
  it.each([
    ['line comment keeps its line feed', '{"a":1 // one\n}', '{"a":1 \n}'],
    ['line comment at the end', '[1] // tail', '[1] '],
    ['block comment', '{/* x */"a":1}', '{"a":1}'],
    ['unclosed block comment drops the rest', '{"a":1} /* never closed\n"b"', '{"a":1} '],
    ['markers inside strings stay', '{"u":"http://x/*y*/"}', '{"u":"http://x/*y*/"}'],
    ['escaped quote does not end the string', '{"q":"a\\"//b"} // c', '{"q":"a\\"//b"} '],
    ['single quotes mean nothing', "'//' x", "'"],
  ])('%s', (_name, input, expected) => {
    expect(stripJsonComments(input)).toBe(expected);
  });
});

describe('parseRelaxedJson', () => {
  it('reads comments and trailing commas', () => {
    const text = '{\n  "a": 1, // first\n  "list": [1, 2,],\n  "b": "x",\n}';
    expect(parseRelaxedJson(text)).toEqual({ a: 1, list: [1, 2], b: 'x' });
    expect(compactJsonText(text)).toBe('{"a":1,"list":[1,2],"b":"x"}');
  });

  it.each([
    ['a URL', '{"u":"https://h/a//b","g":"src/**/*.ts"}', { u: 'https://h/a//b', g: 'src/**/*.ts' }],
    ['a comma before a bracket inside a string', '{"s":", ]","t":",}"}', { s: ', ]', t: ',}' }],
    ['an object followed by an unclosed block comment', '{"a":1} /* open', { a: 1 }],
    ['zero', '0', 0],
    ['false', ' false ', false],
    ['an empty JSON string', '""', ''],
  ])('keeps %s', (_name, text, value) => {
    expect(parseRelaxedJson(text)).toEqual(value);
  });

  it.each([['null'], [''], ['   \n'], ['{a:1}'], ['[1,,]'], ['not json']])('gives none for %j', (text) => {
    expect(parseRelaxedJson(text)).toBeUndefined();
  });

  it('gives none for values that are not texts', () => {
    expect(parseRelaxedJson(undefined)).toBeUndefined();
    expect(parseRelaxedJson(12)).toBeUndefined();
  });

  it('parseJsonWithComments throws on invalid JSON', () => {
    expect(() => parseJsonWithComments('{"a":}')).toThrow();
    expect(parseJsonWithComments('[1,/*c*/]')).toEqual([1]);
  });
});

describe('prettyJsonText and compactJsonText', () => {
  it('writes a list as four lines of 2-space JSON', () => {
    expect(prettyJsonText('[1,2]')).toBe('[\n  1,\n  2\n]');
  });

  it('writes nested and empty containers like the standard serialiser', () => {
    const text = '{"a":{},"b":[],"c":{"d":[true,null,"x\\n"]}}';
    expect(prettyJsonText(text)).toBe(JSON.stringify(JSON.parse(text), null, 2));
  });

  it.each([
    ['an integer beyond 2^53', '{"id": 12345678901234567890}', '{"id":12345678901234567890}'],
    ['decimals as written', '[1.50, 1.0, 0.1e-7, -0]', '[1.50,1.0,0.1e-7,-0]'],
    ['member order as read', '{"b":1,"2":2,"a":3}', '{"b":1,"2":2,"a":3}'],
    ['a repeated member: first place, last value', '{"a":1,"b":2,"a":3}', '{"a":3,"b":2}'],
    ['string escapes normalised', '["\\u0041\\/"]', '["A/"]'],
  ])('keeps %s', (_name, text, compact) => {
    expect(compactJsonText(text)).toBe(compact);
    expect(JSON.parse(prettyJsonText(text)!)).toEqual(JSON.parse(compact));
  });

  it('keeps big numbers when pretty-printing', () => {
    expect(prettyJsonText('{"n":9007199254740993.000}')).toBe('{\n  "n": 9007199254740993.000\n}');
  });

  it('gives none, or the text itself, for what is not JSON', () => {
    expect(prettyJsonText('null')).toBeUndefined();
    expect(prettyJsonText('nope')).toBeUndefined();
    expect(compactJsonText(' nope ')).toBe(' nope ');
    expect(compactJsonText('null')).toBe('null');
  });

  it('survives very deep nesting', () => {
    const text = '['.repeat(5000) + ']'.repeat(5000);
    expect(compactJsonText(text)).toBe(text);
  });
});

describe('hasJsonComments and prettyJsonUnlessCommented', () => {
  it.each([
    ['{"u":"http://x"}', false],
    ['{"g":"/*"}', false],
    ['{} // c', true],
    ['{/*c*/}', true],
    ['plain', false],
  ])('hasJsonComments(%j) is %s', (text, expected) => {
    expect(hasJsonComments(text)).toBe(expected);
  });

  it.each([
    ['a commented text, untrimmed', '  {"a":1} // keep\n', '  {"a":1} // keep\n'],
    ['compact JSON', '{"a":1}', '{\n  "a": 1\n}'],
    ['a text that is not JSON', ' hello ', ' hello '],
    ['white space', '   ', '   '],
  ])('returns %s', (_name, text, expected) => {
    expect(prettyJsonUnlessCommented(text)).toBe(expected);
  });
});

describe('keepCommentedJson', () => {
  const local = '{\n  // the user id\n  "id": 1,\n  "tags": ["a",],\n}';
  it.each([
    ['the same object without comments', '{"id":1,"tags":["a"]}', local],
    ['the same object as a parsed value', { id: 1, tags: ['a'] }, local],
    ['a differing member', '{"id":2,"tags":["a"]}', '{"id":2,"tags":["a"]}'],
    ['no incoming value', undefined, local],
    ['an empty incoming text', '', local],
  ])('with %s', (_name, incoming, expected) => {
    expect(keepCommentedJson(local, incoming)).toEqual(expected);
  });

  it('gives the incoming value when the local text has no comments', () => {
    const incoming = { id: 1 };
    expect(keepCommentedJson('{"id":1}', incoming)).toBe(incoming);
  });

  it('gives the incoming value, else the local text, when the local text is blank or not a text', () => {
    expect(keepCommentedJson('  ', '{"a":1}')).toBe('{"a":1}');
    expect(keepCommentedJson('  ', undefined)).toBe('  ');
    expect(keepCommentedJson(undefined, 'x')).toBe('x');
  });

  it('does not treat differing big numbers as equal', () => {
    const big = '{"n": 12345678901234567890 // c\n}';
    expect(keepCommentedJson(big, '{"n":12345678901234567891}')).toBe('{"n":12345678901234567891}');
    expect(keepCommentedJson(big, '{"n":12345678901234567890}')).toBe(big);
  });
});

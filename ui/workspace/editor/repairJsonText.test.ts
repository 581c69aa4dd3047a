import { describe, expect, it } from 'vitest';
import { repairJsonText } from './repairJsonText';

describe('repairJsonText', () => {
  it.each([
    ['blank text', '   ', undefined],
    ['valid JSON is pretty printed', '{"a":1,"b":[true,null]}', '{\n  "a": 1,\n  "b": [\n    true,\n    null\n  ]\n}'],
    ['relaxed JSON keeps its values', '{"a": 1, // note\n}', '{\n  "a": 1\n}'],
    [
      'bare names, single quotes, bare words and a trailing comma',
      "{name: 'Ann', age: 31, ok: true, none: null, city: Paris, ratio: -1.5e3,}",
      '{\n  "name": "Ann",\n  "age": 31,\n  "ok": true,\n  "none": null,\n  "city": "Paris",\n  "ratio": -1.5e3\n}',
    ],
    [
      'quotes and backslashes inside single quotes',
      '{a: \'say "hi" \\\\ there\'}',
      '{\n  "a": "say \\"hi\\" \\\\\\\\ there"\n}',
    ],
    [
      'nested objects and arrays stay',
      '{user: {id: 7, tag: x-1}, list: [1, 2]}',
      '{\n  "user": {\n    "id": 7,\n    "tag": "x-1"\n  },\n  "list": [\n    1,\n    2\n  ]\n}',
    ],
    ['comments are removed first', '{a: b /* c */}', '{\n  "a": "b"\n}'],
    ['a colon inside a quoted value is not touched', '{a: "x:y", b: c}', '{\n  "a": "x:y",\n  "b": "c"\n}'],
    ['hopeless text', '{{{ nope', undefined],
  ])('%s', (_, input, expected) => {
    expect(repairJsonText(input)).toBe(expected);
  });

  it('gives valid JSON whose words became strings', () => {
    const out = repairJsonText("{ id: 12, label: 'a b', flag: false, mode: fast, }");
    expect(out).toBeDefined();
    expect(JSON.parse(out as string)).toEqual({ id: 12, label: 'a b', flag: false, mode: 'fast' });
  });
});

import { describe, expect, it } from 'vitest';
import { writeJsonTree } from './jsonTree';
import { compactJsonText, readRelaxedJsonTree } from './relaxedJson';

// The fast path must give exactly what the lossless tree writes.
const viaTree = (text: string) => {
  const node = readRelaxedJsonTree(text);
  return node === undefined ? text : writeJsonTree(node);
};

describe('compactJsonText', () => {
  it.each([
    '{ "a" : 1 , "b" : [ 1 , 2.50 , -3e+10 , 12345678901234567890 ] }',
    '{\n  "s": "with spaces , and : marks { } [ ]",\n  "e": "tab\\t quote\\" slash\\/ uni\\u0041"\n}',
    '{"emoji": "😀", "lone": "\\ud800", "raw2028": "\u2028"}',
    '// note\n{"a": 1, /* x */ "b": {"c": [true, false, null],},}',
    '{"dup": 1, "other": 2, "dup": 3}',
    '[{"k": 1}, {"k": 2}]',
    '{"\\u0061": 1, "a": 2}',
    '"just a string"',
    '  42  ',
    'null',
    'not json at all',
    '{"a": }',
    '',
  ])('matches the tree writer for %j', (text) => {
    expect(compactJsonText(text)).toBe(viaTree(text));
  });
});

import { describe, expect, it } from 'vitest';
import { checkRelaxedJson } from './relaxedJsonCheck';

describe('checkRelaxedJson', () => {
  it.each([
    '',
    '  ',
    '{}',
    '[]',
    '{"a": 1, "b": [1, 2.5e-3, -0, true, false, null], "c": {"d": "x\\n\\u00e9"}}',
    '// lead\n{"a": 1, /* mid */ "b": 2,}',
    '[1, 2, 3,]',
    '"just text"',
    '[[[[[[[[[[1]]]]]]]]]]',
  ])('accepts %j', (text) => {
    expect(checkRelaxedJson(text)).toBeNull();
  });

  it.each([
    ['{"a" 1}', 5],
    ['{a: 1}', 1],
    ['{"a": 1 "b": 2}', 8],
    ['[1,,2]', 3],
    ['{"a": tru}', 6],
    ['{"a": "x}', 6],
    ['{"a": 01}', 7],
    ['{} x', 3],
    ['{"a": 1', 6],
    ['/* open', 0],
  ])('reports %j at %i', (text, at) => {
    expect(checkRelaxedJson(text)?.from).toBe(at);
  });

  it('does not overflow on deep nesting', () => {
    const deep = '['.repeat(100_000) + ']'.repeat(100_000);
    expect(checkRelaxedJson(deep)).toBeNull();
  });
});

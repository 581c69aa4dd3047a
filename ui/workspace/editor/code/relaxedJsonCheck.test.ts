import { describe, expect, it } from 'vitest';
import { checkRelaxedJson, checkRelaxedJsonInSlices } from './relaxedJsonCheck';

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

  describe('in slices', () => {
    // Large enough to pause many times; the faults sit past the first pauses.
    const big = JSON.stringify(
      Array.from({ length: 20_000 }, (_, i) => ({ id: i, tags: ['a', 'b'], on: i % 2 === 0 })),
    );
    it.each([
      ['a clean large body', big],
      ['a fault near the end', big.slice(0, -1)],
      ['a fault in the middle', big.replace('"id":10000,', '"id":10000 ')],
      ['a small faulty body', '{"a": tru}'],
    ])('%s gives what the whole check gives', async (_label, text) => {
      // Tiny slices, so the scan really stops and resumes.
      expect(await checkRelaxedJsonInSlices(text, () => false, 0)).toEqual(checkRelaxedJson(text));
    });

    it('stops without an answer once the text is stale', async () => {
      let slices = 0;
      expect(await checkRelaxedJsonInSlices(big, () => ++slices > 2, 0)).toBeUndefined();
      expect(slices).toBe(3);
    });
  });
});

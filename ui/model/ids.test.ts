import { describe, expect, it } from 'vitest';
import { hasId, idsEqual, toNumericId } from './ids';

describe('ids', () => {
  it.each([
    [7, '7', true],
    [' 7 ', 7, true],
    ['7.0', 7, true],
    [7, 8, false],
    [0, 0, true],
    ['0', 0, true],
    ['', 0, false],
    [' ', 0, false],
    ['', '', false],
    [' ', ' ', false],
    [null, null, false],
    [undefined, undefined, false],
    [null, 0, false],
    ['abc', 'abc', true],
    ['abc', 'ABC', false],
    ['abc', 0, false],
    [true, 1, false],
    [Number.NaN, Number.NaN, false],
  ])('idsEqual(%j, %j) is %s', (a, b, expected) => {
    expect(idsEqual(a, b)).toBe(expected);
    expect(idsEqual(b, a)).toBe(expected);
  });

  it.each([
    ['15', 15],
    [' 15 ', 15],
    [0, 0],
    ['', undefined],
    ['  ', undefined],
    ['x1', undefined],
    [null, undefined],
    [true, undefined],
  ])('toNumericId(%j) is %j', (value, expected) => {
    expect(toNumericId(value)).toBe(expected);
  });

  it.each([
    [1, true],
    [0, true],
    ['a', true],
    ['', false],
    ['  ', false],
    [null, false],
    [undefined, false],
  ])('hasId(%j) is %s', (value, expected) => {
    expect(hasId(value)).toBe(expected);
  });
});

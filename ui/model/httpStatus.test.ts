import { describe, expect, it } from 'vitest';
import { parseStatusInput, statusKind, statusPresets, statusTextFor } from './httpStatus';

describe('status helpers', () => {
  it.each([
    [0, 'idle'],
    [-1, 'idle'],
    [NaN, 'idle'],
    [150, 'idle'],
    [299.5, 'idle'],
    [200, 'success'],
    [299, 'success'],
    [302, 'redirect'],
    [404, 'client'],
    [500, 'server'],
    [600, 'server'],
  ])('statusKind(%s) is %s', (status, kind) => {
    expect(statusKind(status)).toBe(kind);
  });

  it.each([
    [' 404 ', 404],
    ['100', 100],
    ['599', 599],
    ['99', undefined],
    ['600', undefined],
    ['4.5', undefined],
    ['', undefined],
    ['abc', undefined],
  ])('parseStatusInput(%j) is %s', (text, expected) => {
    expect(parseStatusInput(text)).toBe(expected);
  });

  it('names the statuses of its table only', () => {
    expect(statusTextFor(422)).toBe('Unprocessable Entity');
    expect(statusTextFor(418)).toBe('');
  });

  it('offers three preset groups', () => {
    expect(statusPresets.map((g) => [g.kind, g.codes])).toEqual([
      ['success', [200, 201, 204]],
      ['client', [400, 401, 403, 404, 422]],
      ['server', [500, 502, 503]],
    ]);
  });
});

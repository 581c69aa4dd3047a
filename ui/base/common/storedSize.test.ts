import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readStoredSize, useStoredSize } from './storedSize';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('readStoredSize', () => {
  const cases: [string, string | null, number][] = [
    ['nothing stored', null, 300],
    ['a number', '420', 420],
    ['a fraction', '250.5', 250.5],
    ['far above the maximum', '99999', 600],
    ['below the minimum', '10', 200],
    ['not a number', 'wide', 300],
    ['empty', '', 300],
    ['infinite', 'Infinity', 300],
  ];
  it.each(cases)('%s', (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem('k', stored);
    expect(readStoredSize('k', 300, 200, 600)).toBe(expected);
  });

  it('unreadable storage gives the default', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readStoredSize('k', 300, 200, 600)).toBe(300);
  });
});

describe('useStoredSize', () => {
  it('clamps, stores as decimal text and reads again when the key changes', () => {
    localStorage.setItem('b', '250');
    const { result, rerender } = renderHook(({ k }) => useStoredSize(k, 300, 200, 600), { initialProps: { k: 'a' } });
    expect(result.current[0]).toBe(300);
    act(() => result.current[1](9000));
    expect(result.current[0]).toBe(600);
    expect(localStorage.getItem('a')).toBe('600');
    rerender({ k: 'b' });
    expect(result.current[0]).toBe(250);
  });

  it('ignores a failing write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    const { result } = renderHook(() => useStoredSize('a', 300, 200, 600));
    act(() => result.current[1](400));
    expect(result.current[0]).toBe(400);
  });
});

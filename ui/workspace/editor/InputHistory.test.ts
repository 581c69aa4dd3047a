import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clearAllInputHistories,
  dropInputHistories,
  getInputHistory,
  isMergeableEdit,
  recordInputChange,
  redoInputHistory,
  storeInputHistory,
  undoInputHistory,
  type InputHistory,
} from './InputHistory';

beforeEach(() => {
  clearAllInputHistories();
  vi.useFakeTimers();
  vi.setSystemTime(10_000);
});
afterEach(() => vi.useRealTimers());

function type(history: InputHistory, value: string): InputHistory {
  const previous = history.entries[history.index].value;
  return recordInputChange(history, value, value.length, isMergeableEdit(previous, value), Date.now());
}

const values = (h: InputHistory) => h.entries.map((e) => e.value);

describe('input history', () => {
  it('merges edits within 500 ms into one step and splits after a pause', () => {
    let h = getInputHistory('k', '');
    h = type(h, 'a');
    vi.advanceTimersByTime(100);
    h = type(h, 'ab');
    vi.advanceTimersByTime(100);
    h = type(h, 'abc');
    expect(values(h)).toEqual(['', 'abc']);
    vi.advanceTimersByTime(1000);
    h = type(h, 'abcd');
    expect(values(h)).toEqual(['', 'abc', 'abcd']);
    vi.advanceTimersByTime(499);
    h = type(h, 'abcde');
    expect(values(h)).toEqual(['', 'abc', 'abcde']);
  });

  it('a paste is its own step even inside the window', () => {
    let h = getInputHistory('k', '');
    h = type(h, 'a');
    vi.advanceTimersByTime(50);
    h = type(h, 'a pasted text');
    expect(values(h)).toEqual(['', 'a', 'a pasted text']);
  });

  it('typing after an undo drops the redo states', () => {
    let h = getInputHistory('k', '');
    h = type(h, 'a');
    vi.advanceTimersByTime(600);
    h = type(h, 'ab');
    h = undoInputHistory(h)!;
    expect(h.entries[h.index].value).toBe('a');
    expect(redoInputHistory(h)!.entries[1 + h.index].value).toBe('ab');
    vi.advanceTimersByTime(600);
    h = type(h, 'ax');
    expect(values(h)).toEqual(['', 'a', 'ax']);
    expect(redoInputHistory(h)).toBeUndefined();
    expect(undoInputHistory(getInputHistory('other', 'x'))).toBeUndefined();
  });

  it('a stored history is found again and positioned on the current value', () => {
    let h = getInputHistory('tab:1:v0:url', '');
    h = type(h, 'x');
    vi.advanceTimersByTime(600);
    h = type(h, 'xy');
    storeInputHistory('tab:1:v0:url', h);
    expect(getInputHistory('tab:1:v0:url', 'xy').index).toBe(2);
    expect(getInputHistory('tab:1:v0:url', 'x').index).toBe(1);
    const appended = getInputHistory('tab:1:v0:url', 'new');
    expect(values(appended)).toEqual(['', 'x', 'xy', 'new']);
    expect(appended.index).toBe(3);
  });

  it('drops histories by key prefix', () => {
    storeInputHistory('tab:1:url', { entries: [{ value: 'a', cursor: 1 }], index: 0, lastTs: 1 });
    storeInputHistory('tab:1:params:key:r', { entries: [{ value: 'b', cursor: 1 }], index: 0, lastTs: 1 });
    storeInputHistory('tab:12:url', { entries: [{ value: 'c', cursor: 1 }], index: 0, lastTs: 1 });
    dropInputHistories('tab:1:');
    expect(values(getInputHistory('tab:1:url', 'z'))).toEqual(['z']);
    expect(values(getInputHistory('tab:1:params:key:r', 'z'))).toEqual(['z']);
    expect(values(getInputHistory('tab:12:url', 'c'))).toEqual(['c']);
  });
});

// Undo and redo of single-line fields, kept per history key for as long as the interface runs, so
// that a field created again under the same key (after a tab switch) continues its undo chain.

export interface InputHistoryEntry {
  value: string;
  /** Caret position in characters. */
  cursor: number;
}

export interface InputHistory {
  entries: InputHistoryEntry[];
  index: number;
  /** Time in ms of the last recorded change; 0 for a new history. */
  lastTs: number;
}

/** Edits closer together than this merge into one undo step. */
export const INPUT_HISTORY_MERGE_MS = 500;

const histories = new Map<string, InputHistory>();

function copyHistory(history: InputHistory): InputHistory {
  return { entries: history.entries.map((e) => ({ ...e })), index: history.index, lastTs: history.lastTs };
}

export function newInputHistory(value: string): InputHistory {
  return { entries: [{ value, cursor: value.length }], index: 0, lastTs: 0 };
}

/** Moves the history onto the value, appending it when no state holds it. */
export function positionHistory(history: InputHistory, value: string): InputHistory {
  const h = copyHistory(history);
  if (h.entries.length === 0) return newInputHistory(value);
  if (h.entries[h.entries.length - 1].value === value) {
    h.index = h.entries.length - 1;
    return h;
  }
  for (let i = h.entries.length - 1; i >= 0; i--) {
    if (h.entries[i].value === value) {
      h.index = i;
      return h;
    }
  }
  h.entries.push({ value, cursor: value.length });
  h.index = h.entries.length - 1;
  return h;
}

/** The stored history of the key positioned on the value, or a new one holding only the value. */
export function getInputHistory(key: string, value: string): InputHistory {
  const stored = histories.get(key);
  const history = stored ? positionHistory(stored, value) : newInputHistory(value);
  histories.set(key, copyHistory(history));
  return history;
}

export function storeInputHistory(key: string, history: InputHistory): void {
  histories.set(key, copyHistory(history));
}

/** Removes every history whose key begins with the prefix. */
export function dropInputHistories(prefix: string): void {
  for (const key of [...histories.keys()]) {
    if (key.startsWith(prefix)) histories.delete(key);
  }
}

/** Whether a typed change may merge with the current state: at most one character longer or shorter. */
export function isMergeableEdit(previous: string, next: string): boolean {
  return Math.abs(next.length - previous.length) <= 1;
}

/** Records a change; the redo chain after the current state ends here. */
export function recordInputChange(
  history: InputHistory,
  value: string,
  cursor: number,
  mergeable: boolean,
  now: number = Date.now(),
): InputHistory {
  const entries = history.entries.slice(0, history.index + 1).map((e) => ({ ...e }));
  let index = entries.length - 1;
  if (mergeable && now - history.lastTs < INPUT_HISTORY_MERGE_MS && index >= 0) {
    entries[index] = { value, cursor };
  } else {
    entries.push({ value, cursor });
    index = entries.length - 1;
  }
  return { entries, index, lastTs: now };
}

export function undoInputHistory(history: InputHistory): InputHistory | undefined {
  if (history.index <= 0) return undefined;
  return { ...copyHistory(history), index: history.index - 1 };
}

export function redoInputHistory(history: InputHistory): InputHistory | undefined {
  if (history.index >= history.entries.length - 1) return undefined;
  return { ...copyHistory(history), index: history.index + 1 };
}

export function currentEntry(history: InputHistory): InputHistoryEntry | undefined {
  return history.entries[history.index];
}

/** For tests: forget every history. */
export function clearAllInputHistories(): void {
  histories.clear();
}

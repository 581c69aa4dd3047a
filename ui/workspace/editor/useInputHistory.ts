import { useCallback, useLayoutEffect, useRef, type RefObject } from 'react';
import { isRedoShortcut, isUndoShortcut } from '../../base/common/keyboard';
import { putInputText } from '../../base/common/putInputText';
import {
  currentEntry,
  getInputHistory,
  isMergeableEdit,
  newInputHistory,
  recordInputChange,
  redoInputHistory,
  storeInputHistory,
  undoInputHistory,
  type InputHistory,
} from './InputHistory';

export interface InputHistoryBinding {
  /** Records a change the field made and reports it; `mergeable` defaults to the typed-edit rule. */
  record: (value: string, cursor: number, mergeable?: boolean) => void;
  /** Handles undo and redo keys; returns whether the key was taken. */
  handleKeyDown: (e: React.KeyboardEvent<HTMLInputElement>) => boolean;
  /** The text the field holds as far as it knows: its own latest change, or the value given. */
  knownValue: () => string;
}

/**
 * The undo history of one single-line field. With a key the history outlives the field; without
 * one it lives and dies with it. `onApply` runs after undo or redo put a state in the field.
 */
export function useInputHistory(
  value: string,
  onChange: (value: string) => void,
  historyKey: string | undefined,
  inputRef: RefObject<HTMLInputElement | null>,
  onApply?: () => void,
): InputHistoryBinding {
  const historyRef = useRef<InputHistory | null>(null);
  const knownValue = useRef(value);
  const keyRef = useRef(historyKey);
  const onChangeRef = useRef(onChange);
  const onApplyRef = useRef(onApply);
  useLayoutEffect(() => {
    onChangeRef.current = onChange;
    onApplyRef.current = onApply;
  });

  const store = useCallback(() => {
    const key = keyRef.current;
    if (key !== undefined && historyRef.current) storeInputHistory(key, historyRef.current);
  }, []);

  // Opening, and every change of the key.
  useLayoutEffect(() => {
    keyRef.current = historyKey;
    historyRef.current =
      historyKey !== undefined ? getInputHistory(historyKey, knownValue.current) : newInputHistory(knownValue.current);
    return () => {
      if (historyKey !== undefined && historyRef.current) storeInputHistory(historyKey, historyRef.current);
    };
  }, [historyKey]);

  // A value that arrives from outside.
  useLayoutEffect(() => {
    if (value === knownValue.current) return;
    knownValue.current = value;
    const history = historyRef.current;
    if (!history) return;
    if (currentEntry(history)?.value === value) return;
    if (keyRef.current !== undefined) {
      historyRef.current = recordInputChange(history, value, value.length, false);
      store();
    } else {
      historyRef.current = newInputHistory(value);
    }
  }, [value, store]);

  const record = useCallback(
    (next: string, cursor: number, mergeable?: boolean) => {
      const history = historyRef.current ?? newInputHistory(knownValue.current);
      const previous = currentEntry(history)?.value ?? knownValue.current;
      historyRef.current = recordInputChange(history, next, cursor, mergeable ?? isMergeableEdit(previous, next));
      store();
      knownValue.current = next;
      onChangeRef.current(next);
    },
    [store],
  );

  const apply = useCallback(
    (moved: InputHistory | undefined) => {
      if (!moved) return;
      historyRef.current = moved;
      const entry = currentEntry(moved);
      if (!entry) return;
      const input = inputRef.current;
      if (input) putInputText(input, entry.value, Math.min(entry.cursor, entry.value.length));
      knownValue.current = entry.value;
      onChangeRef.current(entry.value);
      onApplyRef.current?.();
      store();
    },
    [inputRef, store],
  );

  const handleKeyDown = useCallback(
    (e: React.KeyboardEvent<HTMLInputElement>) => {
      const history = historyRef.current;
      if (!history) return false;
      if (isUndoShortcut(e)) {
        e.preventDefault();
        apply(undoInputHistory(history));
        return true;
      }
      if (isRedoShortcut(e)) {
        e.preventDefault();
        apply(redoInputHistory(history));
        return true;
      }
      return false;
    },
    [apply],
  );

  const known = useCallback(() => knownValue.current, []);

  return { record, handleKeyDown, knownValue: known };
}

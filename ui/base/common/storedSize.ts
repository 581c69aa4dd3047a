import { useCallback, useEffect, useState } from 'react';

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/** The stored size under the key, clamped to the bounds; the default when nothing usable is stored. */
export function readStoredSize(storageKey: string, defaultSize: number, minSize: number, maxSize: number): number {
  let text: string | null;
  try {
    text = localStorage.getItem(storageKey);
  } catch {
    return defaultSize;
  }
  if (text === null || text.trim() === '') return defaultSize;
  const value = Number(text);
  return Number.isFinite(value) ? clamp(value, minSize, maxSize) : defaultSize;
}

/** A pane size that survives restarts; the setter clamps and stores it as decimal text. */
export function useStoredSize(
  storageKey: string,
  defaultSize: number,
  minSize: number,
  maxSize: number,
): [number, (size: number) => void] {
  const [size, setSize] = useState(() => readStoredSize(storageKey, defaultSize, minSize, maxSize));

  useEffect(() => {
    setSize(readStoredSize(storageKey, defaultSize, minSize, maxSize));
  }, [storageKey, defaultSize, minSize, maxSize]);

  const update = useCallback(
    (next: number) => {
      const value = clamp(next, minSize, maxSize);
      setSize(value);
      try {
        localStorage.setItem(storageKey, String(value));
      } catch {
        // The size holds for this run.
      }
    },
    [storageKey, minSize, maxSize],
  );

  return [size, update];
}

/** The same operation under the name the response panel uses. */
export const useStoredPanelSize = useStoredSize;

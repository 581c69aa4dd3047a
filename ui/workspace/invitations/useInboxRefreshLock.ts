import { useCallback, useEffect, useRef, useState } from 'react';

export const inboxRefreshLockMs = 5000;

/**
 * The manual refresh of the inbox: one fetch per press, then the button rests for a while so a
 * burst of presses does not hammer the service. Other refreshes are not limited by it.
 */
export function useInboxRefreshLock(refetch: () => unknown): { locked: boolean; press: () => void } {
  const [locked, setLocked] = useState(false);
  const lockedRef = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  const press = useCallback(() => {
    if (lockedRef.current) return;
    lockedRef.current = true;
    setLocked(true);
    void refetch();
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      lockedRef.current = false;
      setLocked(false);
    }, inboxRefreshLockMs);
  }, [refetch]);

  return { locked, press };
}

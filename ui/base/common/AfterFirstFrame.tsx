import { type ReactNode, useEffect, useState } from 'react';
import { nextFrame } from './nextFrame';

/**
 * Mounts its children once the first frame is painted: hosts that draw nothing until something
 * happens (closed dialogs, watchers) then do not make the first screen wait for their first run.
 */
export function AfterFirstFrame({ children }: { children: ReactNode }) {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    let live = true;
    void nextFrame().then(() => {
      if (live) setShown(true);
    });
    return () => {
      live = false;
    };
  }, []);
  return shown ? children : null;
}

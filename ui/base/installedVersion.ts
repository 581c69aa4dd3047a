// The installed version, as the tree's footer, the version badge and the updater show it.
import { useEffect, useState } from 'react';
import { invoke, isDesktopShell } from './native';

/** Asks the shell for the installed version once; null outside the shell or when that fails. */
export function useInstalledVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopShell()) return;
    let live = true;
    invoke<string>('plugin:app|version').then(
      (v) => live && setVersion(typeof v === 'string' && v !== '' ? v : null),
      () => live && setVersion(null),
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

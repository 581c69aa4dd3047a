import { invoke, isDesktopShell } from '../native';

/** Opens an address outside the program: the system's handler in the shell, a new tab elsewhere. */
export async function openExternalUrl(url: string): Promise<void> {
  if (isDesktopShell()) {
    await invoke('plugin:shell|open', { path: url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}

import { invoke, isDesktopShell } from '../../base/native';
import { isAppClosing, setAppClosing } from './appClosing';
import { settlePendingWrites } from '../../base/pendingWrites';

/**
 * Ends the program: exit code 0 through the process plug-in, after the pending writes of the run
 * have settled (briefly). When the exit fails, closes the window instead; when that fails too,
 * a later attempt may start again.
 */
export async function closeApp(): Promise<void> {
  if (isAppClosing()) return;
  setAppClosing(true);
  await settlePendingWrites();
  if (!isDesktopShell()) {
    window.close();
    return;
  }
  try {
    await invoke('plugin:process|exit', { code: 0 });
    return;
  } catch (e) {
    console.warn('Exit failed, closing the window instead:', e);
  }
  try {
    await invoke('plugin:window|close', { label: 'main' });
  } catch (e) {
    console.warn('Closing the window failed:', e);
    setAppClosing(false);
  }
}

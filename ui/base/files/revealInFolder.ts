// Shows a file the interface has just saved in the system's file manager; when the file itself
// cannot be selected (moved, deleted), its folder is opened instead.

import { toast } from 'sonner';
import { invoke, isDesktopShell } from '../native';

export async function revealInFolder(path: string | null | undefined): Promise<boolean> {
  if (!path || !isDesktopShell()) return false;
  let revealError: unknown;
  try {
    await invoke('plugin:opener|reveal_item_in_dir', { paths: [path] });
    return true;
  } catch (e) {
    revealError = e;
  }
  try {
    const folder = await invoke<string>('plugin:path|dirname', { path });
    await invoke('plugin:opener|open_path', { path: folder });
    return true;
  } catch {
    toast.error(revealError instanceof Error ? revealError.message : 'Could not open folder');
    return false;
  }
}

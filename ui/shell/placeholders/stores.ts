import { invoke, isDesktopShell } from '../native';

// Stand-ins for the local-store services the boot calls: the response display store load (not
// awaited by the first render) and the current user of the native request log.
export function hydrateResponseDisplayStore(): void {}

export async function setRequestLogUser(userId: string | null, userLabel: string | null): Promise<void> {
  if (!isDesktopShell()) return;
  await invoke('set_request_log_user_cmd', { userId, userLabel });
}

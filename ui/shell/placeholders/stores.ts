import { invoke, isDesktopShell } from '../native';

// The local-store services the boot calls: the response display store load (not awaited by the
// first render) and the current user of the native request log.
export { hydrateResponseDisplayStore } from '../../workspace/response/useResponseDisplayStore';

export async function setRequestLogUser(userId: string | null, userLabel: string | null): Promise<void> {
  if (!isDesktopShell()) return;
  await invoke('set_request_log_user_cmd', { userId, userLabel });
}

import type { RecordId } from '../../workspace/model/types';

// Stand-ins for the live-sync hosts: the connection to the workspace channel and the
// lost-connection dialog with its watcher.
export function RealtimeConnectionHost() {
  return null;
}

export function RealtimeLostDialogHost() {
  return null;
}

export function useWorkspaceLiveSync(_workspaceId: RecordId | null, _options: { enabled: boolean }) {}

export function RealtimeStatusChip() {
  return null;
}

export function LiveSyncBanner() {
  return null;
}

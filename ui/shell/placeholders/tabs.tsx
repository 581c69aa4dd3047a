import type { RecordId, Workspace } from '../../workspace/model/types';

// Stand-in for the sync of open tabs with server changes (later work): the page mounts it with
// the active workspace, its tree and the tree's last update time.
export function useTabServerSync(_activeId: RecordId | null, _workspace: Workspace | null, _dataUpdatedAt: number) {}

import type { RecordId } from '../../model/types';

/** What the request reorder lends live sync, so server order broadcasts never undo a local drag. */
export type ReorderBroadcastGuard = {
  cancelPending: (folderId: RecordId) => void;
  shouldSkipBroadcast: (folderId: RecordId) => boolean;
};

// One slot for the whole interface: the latest registration wins.
let guard: ReorderBroadcastGuard | null = null;

export function setReorderBroadcastGuard(next: ReorderBroadcastGuard | null): void {
  guard = next;
}

export function cancelPendingReorder(folderId: RecordId): void {
  guard?.cancelPending(folderId);
}

export function shouldSkipReorderBroadcast(folderId: RecordId): boolean {
  return guard ? guard.shouldSkipBroadcast(folderId) : false;
}

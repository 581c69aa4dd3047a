import type { RecordId } from '../types';

/** The selected item of the sidebar. */
export type TreeSelection =
  | { kind: 'project'; projectId: RecordId }
  | { kind: 'folder'; folderId: RecordId }
  | { kind: 'request'; requestId: RecordId; folderId: RecordId }
  | { kind: 'example'; exampleId: RecordId; requestId: RecordId; folderId: RecordId }
  | null;

/** Row key ("project:", "folder:" or "req:" and the id) to open; a missing key means closed. */
export type TreeExpandedState = Record<string, boolean>;

/** Where a folder hangs. */
export type FolderParent = { kind: 'project'; projectId: RecordId } | { kind: 'folder'; folderId: RecordId };

/** The subject of a tree menu command. */
export type TreeActionTarget =
  | { type: 'workspace' }
  | { type: 'project'; projectId: RecordId }
  | { type: 'folder'; folderId: RecordId }
  | { type: 'request'; requestId: RecordId; folderId: RecordId }
  | { type: 'example'; exampleId: RecordId; requestId: RecordId; folderId: RecordId };

/** A deletion awaiting confirmation; the ids are those found in the tree. */
export type DeleteIntent =
  | { kind: 'project'; projectId: RecordId; name: string }
  | { kind: 'folder'; folderId: RecordId; parent: FolderParent; name: string }
  | { kind: 'request'; folderId: RecordId; requestId: RecordId; name: string }
  | { kind: 'example'; folderId: RecordId; requestId: RecordId; exampleId: RecordId; name: string };

/** What is dragged. */
export type TreeDragItem =
  | { kind: 'folder'; folderId: RecordId }
  | { kind: 'request'; requestId: RecordId; folderId: RecordId }
  | { kind: 'example'; exampleId: RecordId; requestId: RecordId; folderId: RecordId };

/** Where a dragged item may land. */
export type TreeDropTarget =
  | { kind: 'project'; projectId: RecordId }
  | { kind: 'folder'; folderId: RecordId }
  | { kind: 'request'; requestId: RecordId; folderId: RecordId };

export interface SubtreeIds {
  requestIds: Set<number>;
  folderIds: Set<number>;
}

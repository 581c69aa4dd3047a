import type { RecordId, Workspace } from '../../model/types';
import type {
  DeleteIntent,
  TreeActionTarget,
  TreeDragItem,
  TreeDropTarget,
  TreeExpandedState,
  TreeSelection,
} from '../../model/tree/types';

export type SidebarTreeProps = {
  workspace: Workspace | null;
  isLoading: boolean;
  isError: boolean;
  selection: TreeSelection;
  expanded: TreeExpandedState;
  canPaste: boolean;
  canReorder: boolean;
  isSavingFolderOrder: (folderId: RecordId) => boolean;
  onToggle: (key: string) => void;
  onSelectProject: (projectId: RecordId) => void;
  onSelectFolder: (folderId: RecordId) => void;
  onSelectRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
  onOpenExample: (e: { exampleId: RecordId; requestId: RecordId; folderId: RecordId }) => void;
  onAddProject: () => void;
  onRenameProject: (projectId: RecordId, name: string) => void;
  onRenameFolder: (folderId: RecordId, name: string) => void;
  onRenameRequest: (folderId: RecordId, requestId: RecordId, name: string) => void;
  onRenameExample: (requestId: RecordId, exampleId: RecordId, name: string) => void;
  onTreeAction: (action: string, target: TreeActionTarget) => void;
  onQueueDelete: (intent: DeleteIntent) => void;
  onCopySelection: () => boolean;
  onPasteSelection: () => boolean;
  onMoveTreeItem: (item: TreeDragItem, target: TreeDropTarget) => void;
  onReorderRequests: (folderId: RecordId, ids: number[]) => void;
};

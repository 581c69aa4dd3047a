import { useState } from 'react';
import type { ExamplePayload, Folder, RecordId, Workspace } from '../../workspace/model/types';
import type { useDuplicateExampleMutation, useDuplicateRequestMutation } from '../../cloud/query/mutations';
import { findFolder, projectIdOfFolder } from '../../workspace/tree/findInTree';
import type { DeleteIntent, FolderParent, TreeExpandedState, TreeSelection } from '../../workspace/tree/types';

// Stand-ins for the sidebar tree and its commands (later work), mounted where the window puts
// them. The tree lists projects, folders, requests and examples as plain rows so requests can
// be opened.

export type SidebarTreeProps = {
  workspace: Workspace | null;
  isLoading: boolean;
  isError: boolean;
  selection: TreeSelection;
  expanded: TreeExpandedState;
  canPaste: boolean;
  canReorder: boolean;
  isSavingFolderOrder: boolean;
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
  onTreeAction: (action: string, target: unknown) => void;
  onQueueDelete: (intent: DeleteIntent) => void;
  onCopySelection: () => boolean;
  onPasteSelection: () => boolean;
  onMoveTreeItem: (item: unknown, target: unknown) => void;
  onReorderRequests: (folderId: RecordId, ids: number[]) => void;
};

function FolderRows({ folder, depth, props }: { folder: Folder; depth: number; props: SidebarTreeProps }) {
  const pad = { paddingLeft: 8 + depth * 14 };
  return (
    <>
      <button type="button" className="pm-tree-row" style={pad} onClick={() => props.onSelectFolder(folder.id)}>
        {folder.name}
      </button>
      {(folder.children ?? []).map((c) => (
        <FolderRows key={`f${c.id}`} folder={c} depth={depth + 1} props={props} />
      ))}
      {(folder.requests ?? []).map((r) => (
        <div key={`r${r.id}`}>
          <button
            type="button"
            className="pm-tree-row pm-tree-row--request"
            style={{ paddingLeft: 8 + (depth + 1) * 14 }}
            data-request-id={String(r.id)}
            onClick={() => props.onSelectRequest({ requestId: r.id, folderId: folder.id })}
          >
            <span className="pm-tree-row__method">{String(r.method ?? 'GET').toUpperCase()}</span> {r.name}
          </button>
          {(r.examples ?? []).map((e) => (
            <button
              key={`e${e.id}`}
              type="button"
              className="pm-tree-row"
              style={{ paddingLeft: 8 + (depth + 2) * 14 }}
              onClick={() => props.onOpenExample({ exampleId: e.id, requestId: r.id, folderId: folder.id })}
            >
              {e.name}
            </button>
          ))}
        </div>
      ))}
    </>
  );
}

export function SidebarTree(props: SidebarTreeProps) {
  const { workspace, isLoading, isError } = props;
  return (
    <nav className="pm-tree-placeholder" aria-label="Workspace tree">
      <div className="pm-tree-placeholder__head">{workspace?.name ?? 'Workspace'}</div>
      {isLoading && <div className="pm-tree-placeholder__note">Loading…</div>}
      {isError && !workspace && <div className="pm-tree-placeholder__note">Could not load the workspace.</div>}
      {(workspace?.projects ?? []).map((p) => (
        <div key={`p${p.id}`}>
          <button
            type="button"
            className="pm-tree-row pm-tree-row--project"
            onClick={() => props.onSelectProject(p.id)}
          >
            {p.name}
          </button>
          {(p.folders ?? []).map((f) => (
            <FolderRows key={`f${f.id}`} folder={f} depth={1} props={props} />
          ))}
        </div>
      ))}
    </nav>
  );
}

export type NamePromptTarget =
  | { kind: 'project' }
  | { kind: 'folder'; projectId: RecordId }
  | { kind: 'childFolder'; folderId: RecordId }
  | { kind: 'example'; requestId: RecordId; folderId?: RecordId; payload: ExamplePayload }
  | { kind: 'duplicate-request'; folderId: RecordId; requestId: RecordId }
  | { kind: 'duplicate-example'; requestId: RecordId; exampleId: RecordId; initialValue: string };

export type NamePromptConfig = {
  title: string;
  description: string;
  initialValue: string;
  placeholder: string;
  submitLabel: string;
};

const PROMPTS: Record<NamePromptTarget['kind'], NamePromptConfig> = {
  project: {
    title: 'New project',
    description: 'Pick a recognizable name — you can rename it later anytime.',
    initialValue: 'New Project',
    placeholder: 'Project name',
    submitLabel: 'Create project',
  },
  folder: {
    title: 'New folder',
    description: 'Folders help you group related requests.',
    initialValue: 'New Folder',
    placeholder: 'Folder name',
    submitLabel: 'Create folder',
  },
  childFolder: {
    title: 'New sub-folder',
    description: 'Create a nested folder inside the current folder.',
    initialValue: 'New Folder',
    placeholder: 'Sub-folder name',
    submitLabel: 'Create folder',
  },
  example: {
    title: 'Save as Example',
    description: 'Enter a name for this example response.',
    initialValue: 'Success',
    placeholder: 'Example name',
    submitLabel: 'Save example',
  },
  'duplicate-request': {
    title: 'Duplicate request',
    description: 'Choose a name for the duplicated request.',
    initialValue: 'Request (copy)',
    placeholder: 'Request name',
    submitLabel: 'Duplicate',
  },
  'duplicate-example': {
    title: 'Duplicate example',
    description: 'Choose a name for the duplicated example.',
    initialValue: '',
    placeholder: 'Example name',
    submitLabel: 'Duplicate',
  },
};

export type TreeActionsArgs = {
  activeId: RecordId | null;
  workspace: Workspace | null;
  duplicateRequestM: ReturnType<typeof useDuplicateRequestMutation>;
  duplicateExampleM: ReturnType<typeof useDuplicateExampleMutation>;
  [member: string]: unknown;
};

export function useTreeActions({ activeId, workspace, duplicateRequestM, duplicateExampleM }: TreeActionsArgs) {
  const [namePromptTarget, setNamePromptTarget] = useState<NamePromptTarget | null>(null);
  const [treeDeleteIntent, setTreeDeleteIntent] = useState<DeleteIntent | null>(null);
  const namePromptConfig: NamePromptConfig | null = namePromptTarget
    ? {
        ...PROMPTS[namePromptTarget.kind],
        ...(namePromptTarget.kind === 'duplicate-example' ? { initialValue: namePromptTarget.initialValue } : {}),
      }
    : null;
  const none = () => {};
  return {
    treeDeleteIntent,
    setTreeDeleteIntent,
    namePromptTarget,
    setNamePromptTarget,
    namePromptConfig,
    namePromptSubmitPending: false,
    canPasteTree: false,
    handleAddProject: () => {
      if (activeId != null) setNamePromptTarget({ kind: 'project' });
    },
    handleAddFolderToProject: (projectId: RecordId) => setNamePromptTarget({ kind: 'folder', projectId }),
    handleAddChildFolder: (folderId: RecordId) => setNamePromptTarget({ kind: 'childFolder', folderId }),
    handleAddRequest: (_folderId: RecordId) => {},
    handleRenameProject: none as (projectId: RecordId, name: string) => void,
    handleRenameFolder: none as (folderId: RecordId, name: string) => void,
    handleRenameExample: none as (requestId: RecordId, exampleId: RecordId, name: string) => void,
    handleRenameRequest: none as (folderId: RecordId, requestId: RecordId, name: string) => void,
    handleDeleteExample: async (_e: { requestId: RecordId; exampleId: RecordId }) => {},
    handleDeleteFolder: async (_folderId: RecordId, _parent: FolderParent) => {},
    handleDeleteProject: async (_projectId: RecordId) => {},
    handleDeleteRequest: async (_folderId: RecordId, _requestId: RecordId) => {},
    handleMoveTreeItem: none as (item: unknown, target: unknown) => void,
    handleReorderRequests: none as (folderId: RecordId, ids: number[]) => void,
    handleTreeAction: none as (action: string, target: unknown) => void,
    handleCopySelection: () => false,
    handlePasteSelection: () => false,
    duplicateRequestM,
    duplicateExampleM,
    folderProject: (folderId: RecordId) => (workspace ? projectIdOfFolder(workspace, folderId) : null),
    folderOf: (folderId: RecordId) => (workspace ? findFolder(workspace, folderId) : null),
  };
}

export function useRequestReorder(_workspaceId: RecordId | null) {
  return { reorderRequests: (_folderId: RecordId, _ids: number[]) => {}, isSavingFolder: false };
}

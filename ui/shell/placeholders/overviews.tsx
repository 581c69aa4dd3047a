import type { ReactNode } from 'react';
import type { Folder, Project, RecordId, Workspace } from '../../workspace/model/types';

// Stand-ins for the overview pages of a workspace, project and folder (later work).

function Overview({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="pm-placeholder-pane pm-overview-placeholder">
      <h2>{title}</h2>
      {children}
    </div>
  );
}

export function WorkspaceOverview({
  workspace,
}: {
  workspace: Workspace | null;
  onAddProject: () => void;
  onOpenEnvironments: () => void;
  onOpenRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
  onOpenFolder: (folderId: RecordId) => void;
}) {
  if (!workspace) return null;
  return <Overview title={workspace.name}>{`${workspace.projects?.length ?? 0} projects`}</Overview>;
}

export function ProjectOverview({
  project,
}: {
  project: Project;
  onAddFolder: () => void;
  onSelectFolder: (folderId: RecordId) => void;
}) {
  return <Overview title={project.name}>{`${project.folders?.length ?? 0} folders`}</Overview>;
}

export function FolderOverview({
  folder,
}: {
  folder: Folder;
  onAddRequest: () => void;
  onAddSubFolder: () => void;
  onOpenRequest: (requestId: RecordId) => void;
}) {
  return <Overview title={folder.name}>{`${folder.requests?.length ?? 0} requests`}</Overview>;
}

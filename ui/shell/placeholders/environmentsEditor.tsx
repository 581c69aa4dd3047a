import type { RecordId } from '../../workspace/model/types';

// Stand-in for the environments tab's editor (later work).

export function EnvironmentsEditor(props: {
  workspaceId: RecordId | null;
  projectId: RecordId | null;
  projectName?: string | null;
  isWorkspaceLoading?: boolean;
  environmentsRevision: number;
  environmentsPayload: string;
  isEnvironmentActive: (id: RecordId) => boolean;
  onToggleEnvironmentActive: (id: RecordId, active: boolean) => void;
  compactHeader?: boolean;
  onRegisterSaveShortcut: (fn: (() => Promise<boolean>) | null) => void;
  onDirtyChange: (dirty: boolean) => void;
  onSavingChange: (saving: boolean) => void;
  onRegisterDiscard: (fn: (() => void) | null) => void;
}) {
  return (
    <div className="pm-placeholder-pane pm-overview-placeholder">
      <h2>{`Environments${props.projectName ? ` · ${props.projectName}` : ''}`}</h2>
    </div>
  );
}

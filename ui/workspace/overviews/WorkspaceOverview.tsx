import { Boxes, Folder as FolderIcon, FolderKanban, LayoutGrid, Layers, Plus, Send } from 'lucide-react';
import { useMemo } from 'react';
import { methodClassName } from '../../model/methods';
import type { RecordId, Workspace } from '../../model/types';
import { OverviewStatCard } from './OverviewStatCard';
import {
  listWorkspaceRequests,
  methodLabel,
  projectColor,
  projectRequestCount,
  workspaceCounts,
  type WorkspaceRequestEntry,
} from './overviewCounts';
import { TipLine } from './TipLine';
import './overviews.css';

const LISTED_REQUESTS = 25;
const FOLDER_CHIPS = 6;

export type WorkspaceOverviewProps = {
  workspace: Workspace | null;
  onAddProject: () => void;
  onOpenEnvironments: () => void;
  onOpenRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
  onOpenFolder: (folderId: RecordId) => void;
};

function RequestRow({ entry, onOpen }: { entry: WorkspaceRequestEntry; onOpen: () => void }) {
  const method = methodLabel(entry.request.method);
  return (
    <li>
      <button type="button" className="kelu-ov-request" onClick={onOpen}>
        <span className={`kelu-ov-method ${methodClassName(method)}`}>{method}</span>
        <span className="kelu-ov-request__text">
          <span className="kelu-ov-request__name">{entry.request.name}</span>
          <span className="kelu-ov-request__where">
            <span className="kelu-ov-dot" style={{ background: entry.projectColor }} aria-hidden />
            <span className="kelu-ov-request__path">
              {entry.projectName} / {entry.folderName}
            </span>
          </span>
        </span>
      </button>
    </li>
  );
}

export function WorkspaceOverview({
  workspace,
  onAddProject,
  onOpenEnvironments,
  onOpenRequest,
  onOpenFolder,
}: WorkspaceOverviewProps) {
  const requests = useMemo(() => (workspace ? listWorkspaceRequests(workspace) : []), [workspace]);
  const counts = useMemo(() => (workspace ? workspaceCounts(workspace) : null), [workspace]);
  if (!workspace || !counts) return null;
  const projects = workspace.projects ?? [];

  return (
    <div className="kelu-ov" data-testid="workspace-overview">
      <div className="kelu-ov__inner">
        <header className="kelu-ov-head">
          <span className="kelu-ov-head__tile kelu-ov-head__tile--gradient" aria-hidden>
            <LayoutGrid size={22} />
          </span>
          <div className="kelu-ov-head__text">
            <p className="kelu-ov-head__caption">Workspace overview</p>
            <h1 className="kelu-ov-head__title">{workspace.name}</h1>
            <p className="kelu-ov-head__line">Browse your APIs, jump into a saved request, or start something new.</p>
          </div>
          <div className="kelu-ov-head__actions kelu-ov-wide-only">
            <button type="button" className="pm-btn pm-btn--primary" onClick={onAddProject}>
              <Plus size={14} aria-hidden />
              New project
            </button>
            <button type="button" className="pm-btn" onClick={onOpenEnvironments}>
              <Layers size={14} aria-hidden />
              Environments
            </button>
          </div>
        </header>

        <div className="kelu-ov-stats">
          <OverviewStatCard label="Projects" value={counts.projects} icon={FolderKanban} accent />
          <OverviewStatCard label="Folders" value={counts.folders} icon={FolderIcon} tint="#5fa6f5" />
          <OverviewStatCard label="Requests" value={counts.requests} icon={Send} tint="#6bbf59" />
          <OverviewStatCard label="Environments" value={counts.environments} icon={Layers} tint="#b675f0" />
        </div>

        {projects.length === 0 ? (
          <section className="kelu-ov-empty">
            <Boxes size={32} className="kelu-ov-empty__icon" aria-hidden />
            <h2 className="kelu-ov-empty__title">Your workspace is empty</h2>
            <p className="kelu-ov-empty__text">
              Create a project to organize folders and requests. You can import from Postman later as well.
            </p>
            <button type="button" className="pm-btn pm-btn--primary" onClick={onAddProject}>
              <Plus size={14} aria-hidden />
              Create your first project
            </button>
          </section>
        ) : (
          <div className="kelu-ov-panels">
            <section className="kelu-ov-panel" aria-label="Requests">
              <header className="kelu-ov-panel__head">
                <h2 className="kelu-ov-panel__title">Requests</h2>
                <span className="kelu-ov-badge" data-testid="overview-requests-count">
                  {requests.length}
                </span>
              </header>
              {requests.length === 0 ? (
                <p className="kelu-ov-panel__empty">No requests yet. Open a folder in the sidebar and add one.</p>
              ) : (
                <ul className="kelu-ov-requests">
                  {requests.slice(0, LISTED_REQUESTS).map((entry) => (
                    <RequestRow
                      key={`${entry.folderId}:${entry.request.id}`}
                      entry={entry}
                      onOpen={() => onOpenRequest({ requestId: entry.request.id, folderId: entry.folderId })}
                    />
                  ))}
                </ul>
              )}
            </section>

            <section className="kelu-ov-panel" aria-label="Projects">
              <header className="kelu-ov-panel__head">
                <h2 className="kelu-ov-panel__title">Projects</h2>
                <button type="button" className="pm-btn kelu-ov-small-btn" onClick={onAddProject}>
                  <Plus size={12} aria-hidden />
                  New
                </button>
              </header>
              <ul className="kelu-ov-projects">
                {projects.map((project) => {
                  const folders = project.folders ?? [];
                  const more = folders.length - FOLDER_CHIPS;
                  return (
                    <li key={String(project.id)} className="kelu-ov-project">
                      <div className="kelu-ov-project__head">
                        <FolderKanban
                          size={16}
                          className="kelu-ov-project__icon"
                          style={{ color: projectColor(project) }}
                          aria-hidden
                        />
                        <span className="kelu-ov-project__name">{project.name}</span>
                        <span className="kelu-ov-badge">{projectRequestCount(project)}</span>
                      </div>
                      {folders.length > 0 && (
                        <div className="kelu-ov-chips">
                          {folders.slice(0, FOLDER_CHIPS).map((folder) => (
                            <button
                              key={String(folder.id)}
                              type="button"
                              className="kelu-ov-chip"
                              onClick={() => onOpenFolder(folder.id)}
                            >
                              <FolderIcon size={11} aria-hidden />
                              {folder.name}
                            </button>
                          ))}
                          {more > 0 && <span className="kelu-ov-chip kelu-ov-chip--more">{`+${more} more`}</span>}
                        </div>
                      )}
                    </li>
                  );
                })}
              </ul>
            </section>
          </div>
        )}

        <TipLine />
      </div>
    </div>
  );
}

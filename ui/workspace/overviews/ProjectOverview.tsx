import { Folder as FolderIcon, FolderKanban, Plus } from 'lucide-react';
import type { CSSProperties } from 'react';
import type { Project, RecordId } from '../../model/types';
import { folderCountLine, projectColor, projectFolderLine } from './overviewCounts';
import './overviews.css';

export type ProjectOverviewProps = {
  project: Project;
  onAddFolder: () => void;
  onSelectFolder: (folderId: RecordId) => void;
};

export function ProjectOverview({ project, onAddFolder, onSelectFolder }: ProjectOverviewProps) {
  const color = projectColor(project);
  const folders = project.folders ?? [];
  return (
    <div className="kelu-ov" data-testid="project-overview">
      <div className="kelu-ov__inner">
        <header className="kelu-ov-head">
          <span
            className="kelu-ov-head__tile kelu-ov-head__tile--tinted"
            style={{ '--kelu-ov-tint': color } as CSSProperties}
            aria-hidden
          >
            <FolderKanban size={22} />
          </span>
          <div className="kelu-ov-head__text">
            <p className="kelu-ov-head__caption">Project</p>
            <h1 className="kelu-ov-head__title">{project.name}</h1>
            <p className="kelu-ov-head__line" data-testid="overview-count-line">
              {projectFolderLine(project)}
            </p>
          </div>
          <div className="kelu-ov-head__actions">
            <button type="button" className="pm-btn pm-btn--primary" onClick={onAddFolder}>
              <Plus size={14} aria-hidden />
              Add folder
            </button>
          </div>
        </header>

        <ul className="kelu-ov-cards">
          {folders.map((folder) => (
            <li key={String(folder.id)}>
              <button type="button" className="kelu-ov-card" onClick={() => onSelectFolder(folder.id)}>
                <FolderIcon size={18} className="kelu-ov-card__icon" aria-hidden />
                <span className="kelu-ov-card__text">
                  <span className="kelu-ov-card__name">{folder.name}</span>
                  <span className="kelu-ov-card__line">{folderCountLine(folder)}</span>
                </span>
              </button>
            </li>
          ))}
          <li>
            <button type="button" className="kelu-ov-card kelu-ov-card--add" onClick={onAddFolder}>
              + Add folder
            </button>
          </li>
        </ul>
      </div>
    </div>
  );
}

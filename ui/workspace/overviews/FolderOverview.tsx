import { FolderOpen, FolderPlus, Plus } from 'lucide-react';
import { methodClassName } from '../../model/methods';
import type { Folder, RecordId } from '../../model/types';
import { folderCountLine, methodLabel } from './overviewCounts';
import './overviews.css';

export type FolderOverviewProps = {
  folder: Folder;
  onAddRequest: () => void;
  onAddSubFolder: () => void;
  onOpenRequest: (requestId: RecordId) => void;
};

export function FolderOverview({ folder, onAddRequest, onAddSubFolder, onOpenRequest }: FolderOverviewProps) {
  const requests = folder.requests ?? [];
  return (
    <div className="kelu-ov" data-testid="folder-overview">
      <div className="kelu-ov__inner">
        <header className="kelu-ov-head">
          <span className="kelu-ov-head__tile kelu-ov-head__tile--accent" aria-hidden>
            <FolderOpen size={22} />
          </span>
          <div className="kelu-ov-head__text">
            <p className="kelu-ov-head__caption">Folder</p>
            <h1 className="kelu-ov-head__title">{folder.name}</h1>
            <p className="kelu-ov-head__line" data-testid="overview-count-line">
              {folderCountLine(folder)}
            </p>
          </div>
        </header>

        <div className="kelu-ov-buttons">
          <button type="button" className="pm-btn pm-btn--primary" onClick={onAddRequest}>
            <Plus size={14} aria-hidden />
            Add request
          </button>
          <button type="button" className="pm-btn" onClick={onAddSubFolder}>
            <FolderPlus size={14} aria-hidden />
            Add sub-folder
          </button>
        </div>

        {requests.length > 0 && (
          <ul className="kelu-ov-panel kelu-ov-folder-requests" aria-label="Requests">
            {requests.map((request) => {
              const method = methodLabel(request.method);
              return (
                <li key={String(request.id)}>
                  <button type="button" className="kelu-ov-request" onClick={() => onOpenRequest(request.id)}>
                    <span className={`kelu-ov-method ${methodClassName(method)}`}>{method}</span>
                    <span className="kelu-ov-request__name">{request.name}</span>
                    <span className="kelu-ov-request__url">{request.url ?? ''}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}

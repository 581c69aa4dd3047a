import { FolderOpen, FolderPlus, Plus } from 'lucide-react';
import { memo, useCallback, useRef } from 'react';
import { methodClassName } from '../../model/methods';
import type { Folder, RecordId, RequestRecord } from '../../model/types';
import { folderCountLine, methodLabel } from './overviewCounts';
import { useWindowedList } from './useWindowedList';
import './overviews.css';

export type FolderOverviewProps = {
  folder: Folder;
  onAddRequest: () => void;
  onAddSubFolder: () => void;
  onOpenRequest: (requestId: RecordId) => void;
};

const RequestItem = memo(function RequestItem({
  request,
  onOpen,
}: {
  request: RequestRecord;
  onOpen: (requestId: RecordId) => void;
}) {
  const method = methodLabel(request.method);
  return (
    <li data-row={String(request.id)}>
      <button type="button" className="kelu-ov-request" onClick={() => onOpen(request.id)}>
        <span className={`kelu-ov-method ${methodClassName(method)}`}>{method}</span>
        <span className="kelu-ov-request__name">{request.name}</span>
        <span className="kelu-ov-request__url">{request.url ?? ''}</span>
      </button>
    </li>
  );
});

/** The folder's requests in stored order; only those in view are rendered. */
function RequestList({
  requests,
  onOpenRequest,
}: {
  requests: RequestRecord[];
  onOpenRequest: (requestId: RecordId) => void;
}) {
  const indexOf = useCallback((key: string) => requests.findIndex((r) => String(r.id) === key), [requests]);
  // One handler for every row, so a row whose request did not change need not render again.
  const latest = useRef(onOpenRequest);
  latest.current = onOpenRequest;
  const onOpen = useCallback((requestId: RecordId) => latest.current(requestId), []);
  const { listRef, parts, gapPx, onFocus, onBlur } = useWindowedList<HTMLUListElement>(
    requests.length,
    '.kelu-ov',
    indexOf,
  );
  return (
    <ul
      ref={listRef}
      className="kelu-ov-panel kelu-ov-folder-requests"
      aria-label="Requests"
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {parts.flatMap((part, i) =>
        part.kind === 'gap'
          ? [<li key={`gap:${i}`} aria-hidden style={{ height: gapPx(part.count) }} />]
          : requests
              .slice(part.from, part.to)
              .map((request) => <RequestItem key={String(request.id)} request={request} onOpen={onOpen} />),
      )}
    </ul>
  );
}

export function FolderOverview({ folder, onAddRequest, onAddSubFolder, onOpenRequest }: FolderOverviewProps) {
  const requests = folder.requests ?? [];
  return (
    <div className="kelu-ov kelu-ov--folder" data-testid="folder-overview">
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

        {requests.length > 0 && <RequestList requests={requests} onOpenRequest={onOpenRequest} />}
      </div>
    </div>
  );
}

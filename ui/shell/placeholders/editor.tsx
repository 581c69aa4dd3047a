import type { RequestModel } from '../../workspace/model/types';

// Stand-ins for the request bar and the request editor until their module lands.
export function UrlBar({
  request,
  isDirty,
  onChange,
  onSend,
}: {
  request: RequestModel;
  isDirty: boolean;
  onChange: (patch: Partial<RequestModel>) => void;
  onSend: () => void;
  [member: string]: unknown;
}) {
  return (
    <div className="pm-placeholder-urlbar">
      <span className="pm-placeholder-urlbar__method">{request.method}</span>
      <input
        className="pm-input"
        aria-label="Request URL"
        value={request.url}
        onChange={(e) => onChange({ url: e.target.value })}
      />
      <button type="button" className="pm-btn pm-btn--primary" onClick={onSend}>
        Send
      </button>
      {isDirty ? <span aria-label="Unsaved changes">•</span> : null}
    </div>
  );
}

export function RequestEditor(_props: { request: RequestModel; [member: string]: unknown }) {
  return (
    <div className="pm-placeholder-pane" data-testid="request-editor-placeholder">
      Request editor
    </div>
  );
}

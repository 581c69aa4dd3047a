import './skeletons.css';

/** Covers the whole window while the workspace list loads; its shapes mimic the window. */
export function AppLoadingSkeleton() {
  return (
    <div className="pm-app-skeleton" role="status" aria-busy="true" aria-label="Loading application">
      <div className="pm-app-skeleton__header">
        <span className="pm-sk pm-sk--square" />
        <span className="pm-sk pm-sk--short" />
        <span className="pm-app-skeleton__gap" />
        <span className="pm-sk pm-sk--pill" />
        <span className="pm-sk pm-sk--circle" />
      </div>
      <div className="pm-app-skeleton__row">
        <div className="pm-app-skeleton__sidebar">
          <span className="pm-sk pm-sk--bar" style={{ width: '100%' }} />
          <span className="pm-sk pm-sk--bar" style={{ width: '90%' }} />
          <span className="pm-sk pm-sk--bar" style={{ width: '70%' }} />
        </div>
        <div className="pm-app-skeleton__editor">
          <span className="pm-sk pm-sk--toolbar" />
          <span className="pm-sk pm-sk--block" />
        </div>
      </div>
    </div>
  );
}

/** The editor area while the active workspace's tree loads. */
export function EditorSkeleton() {
  return (
    <div className="pm-editor-skeleton" aria-busy="true" aria-label="Loading workspace" data-testid="editor-skeleton">
      <span className="pm-sk pm-sk--toolbar pm-editor-skeleton__bar" />
      <span className="pm-sk pm-sk--block" />
    </div>
  );
}

import { useEffect } from 'react';
import type { ExampleRecord, RequestModel } from '../../model';
import { clearEditorSelection as clearSelection } from './clearEditorSelection';
import { RequestSections, type EditorSubTab } from './RequestSections';
import './editor.css';

export interface RequestEditorProps {
  request: RequestModel;
  requestId?: string | number | null;
  /** Drops caret and selection of the editors while set (the response's Model view is open). */
  clearEditorSelection?: boolean;
  equalWidthTabs?: boolean;
  inputHistoryKeyPrefix?: string;
  editorSyncKey?: number;
  editorSubTab?: EditorSubTab;
  onEditorSubTabChange?: (tab: EditorSubTab) => void;
  onChange: (patch: Partial<RequestModel>) => void;
  onSend?: () => void;
  /** Given by the page for the example tabs; the sections do not need them. */
  activeExample?: ExampleRecord | null;
  sourceExamples?: ExampleRecord[];
}

export function RequestEditor({
  request,
  requestId,
  clearEditorSelection = false,
  equalWidthTabs,
  inputHistoryKeyPrefix,
  editorSyncKey,
  editorSubTab,
  onEditorSubTabChange,
  onChange,
  onSend,
}: RequestEditorProps) {
  useEffect(() => {
    if (clearEditorSelection) clearSelection();
  }, [clearEditorSelection]);

  return (
    <div className="pm-request-editor">
      <RequestSections
        request={request}
        requestId={requestId}
        equalWidthTabs={equalWidthTabs}
        inputHistoryKeyPrefix={inputHistoryKeyPrefix}
        editorSyncKey={editorSyncKey}
        activeSubTab={editorSubTab}
        onSubTabChange={onEditorSubTabChange}
        onChange={onChange}
        onSend={onSend}
      />
    </div>
  );
}

import { useState } from 'react';
import type { QueryClient } from '@tanstack/react-query';
import type { ExampleRecord, RecordId, RequestModel, StoredResponseInfo, Workspace } from '../../workspace/model/types';
import type { SplitPaneSpec } from '../common/splitPanes';
import { useTabsStore, type EditorTab } from './tabs';

// Stand-ins for the send and save controller, the response viewer and the placement toggle until
// their module lands: edits reach the tab; nothing is sent.
export type ResponsePlacement = 'bottom' | 'right';

export const responsePanelConfigs: Record<ResponsePlacement, SplitPaneSpec> = {
  bottom: {
    direction: 'vertical',
    edge: 'start',
    defaultSize: 320,
    minSize: 140,
    maxSize: 720,
    storageKey: 'kelu-pm-response-height',
  },
  right: {
    direction: 'horizontal',
    edge: 'start',
    defaultSize: 480,
    minSize: 280,
    maxSize: 960,
    storageKey: 'kelu-pm-response-width',
  },
};

export type RequestExecutionArgs = {
  activeId: RecordId | null;
  workspace: Workspace | null;
  queryClient: QueryClient;
  activeTab: EditorTab | null;
  activeTabId: string | null;
  activeTabForCurrentProject: EditorTab | null;
  editorRequest: RequestModel | null;
  [member: string]: unknown;
};

export function useRequestExecution({ activeTabId }: RequestExecutionArgs) {
  const [responsePanelSize, setResponsePanelSize] = useState(320);
  const [responseModelTabActive, setResponseModelTabActive] = useState(false);
  const responsePlacement: ResponsePlacement = 'bottom';
  return {
    response: null as StoredResponseInfo | null,
    cancelled: false,
    errorMessage: null as string | null,
    failedRequest: null as { method: string; url: string } | null,
    isSending: false,
    isCurrentTabSending: false,
    dirty: useTabsStore((s) => s.tabs.find((t) => t.id === activeTabId)?.isDirty ?? false),
    exampleResponseDirty: false,
    responsePlacement,
    responsePanelConfig: responsePanelConfigs[responsePlacement],
    responsePanelSize,
    setResponsePanelSize,
    responseModelTabActive,
    setResponseModelTabActive,
    restoreResponseState: (_tab: EditorTab | null) => {},
    resetSendState: () => {},
    handleEditorChange: (patch: Partial<RequestModel>) => {
      if (activeTabId) useTabsStore.getState().updateTabRequest(activeTabId, patch);
    },
    handleExampleResponseChange: (_patch: Partial<StoredResponseInfo>) => {},
    handleCancelSend: () => {},
    handleSave: async (_tab?: EditorTab) => false,
    handleSend: () => {},
    handleSaveAsExample: () => {},
  };
}

export function ResponseViewer(props: {
  request: RequestModel;
  response: StoredResponseInfo | null;
  isSending: boolean;
  errorMessage: string | null;
  [member: string]: unknown;
}) {
  return (
    <div className="pm-placeholder-pane" data-testid="response-viewer-placeholder">
      {props.isSending ? 'Sending…' : props.response ? `${props.response.status}` : 'Response'}
    </div>
  );
}

export function ResponsePlacementToggle(_props: { placement?: ResponsePlacement; triggerClassName?: string }) {
  return null;
}

export function useResponseExampleStub(_example: ExampleRecord | undefined) {}

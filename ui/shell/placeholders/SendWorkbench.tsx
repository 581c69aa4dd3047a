// Stand-in for the workspace page's request view until the page and its layout land: the saved
// requests of the active workspace as a plain list, the tab strip, the request bar and editor,
// and the response pane, wired to the real tab, send and save controllers. It lets the main road
// (open, compose, send, cancel, save, Save as Example) run in the real window.
import { useQueryClient } from '@tanstack/react-query';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import { normalizeExample } from '../../cloud/api/normalizers';
import { resolveActiveExample } from '../../cloud/query/cacheEdits';
import {
  useCreateExampleMutation,
  useCreateRequestMutation,
  useUpdateExampleMutation,
  useUpdateRequestMutation,
} from '../../cloud/query/mutations';
import { useExampleDetail, useWorkspaceQuery } from '../../cloud/query/queries';
import { RequestEditor } from '../../workspace/editor/RequestEditor';
import { UrlBar } from '../../workspace/editor/UrlBar';
import { findProject, findRequest, responseFromStored, type Workspace } from '../../workspace/model';
import { ResponsePlacementToggle } from '../../workspace/response/ResponsePlacementToggle';
import { ResponseViewer } from '../../workspace/response/ResponseViewer';
import { useRequestExecution, type ExampleNamePromptTarget } from '../../workspace/send/useRequestExecution';
import { TabBar } from '../../workspace/tabs/TabBar';
import { useTabController } from '../../workspace/tabs/useTabController';
import { useActiveWorkspace } from '../../workspace/workspaces/useActiveWorkspace';
import { EditorResponseSplit } from '../common/splitPanes';
import { NamePromptDialog } from '../common/NamePromptDialog';
import { useAppTheme } from '../theme/ThemeProvider';
import { useMemo, useRef, useState } from 'react';
import './SendWorkbench.css';

export function SendWorkbench() {
  const { activeId } = useActiveWorkspace();
  const queryClient = useQueryClient();
  const query = useWorkspaceQuery(activeId);
  const workspace = (query.data ?? null) as Workspace | null;
  const { resolvedTheme } = useAppTheme();
  const tabs = useTabController({ activeId, workspace, queryClient, useExampleDetail });
  const updateRequestM = useUpdateRequestMutation(activeId);
  const createRequestM = useCreateRequestMutation(activeId);
  const updateExampleM = useUpdateExampleMutation(activeId);
  const createExampleM = useCreateExampleMutation(activeId);
  const [prompt, setPrompt] = useState<ExampleNamePromptTarget | null>(null);
  const envSaveShortcutRef = useRef<(() => void) | null>(null);

  const activeTab = tabs.activeTab;
  const activeExample = useMemo(() => {
    if (!activeTab?.exampleId) return undefined;
    const detail = tabs.exampleDetailQuery?.data ? normalizeExample(tabs.exampleDetailQuery.data) : undefined;
    const examples = findRequest(workspace, activeTab.requestId)?.request.examples ?? activeTab.sourceExamples ?? [];
    const inTree = examples.find((e) => Number(e.id) === activeTab.exampleId);
    return resolveActiveExample(activeTab.exampleId, inTree, detail);
  }, [activeTab, tabs.exampleDetailQuery?.data, workspace]);

  const project = findProject(workspace, tabs.currentProjectIdForEnvironments);
  const send = useRequestExecution({
    activeId,
    workspace,
    queryClient,
    activeTab,
    activeTabId: tabs.activeTabId,
    activeTabForCurrentProject: tabs.activeTabForCurrentProject,
    editorRequest: tabs.editorRequest,
    activeExample,
    selectionKindRef: tabs.selectionKindRef,
    setSelection: tabs.setSelection,
    setNamePromptTarget: setPrompt,
    envs: project?.environments ?? [],
    environmentsOpen: false,
    environmentsTabActive: false,
    envSaveShortcutRef,
    updateRequestM,
    createRequestM,
    updateExampleM,
    setTabSaved: tabs.setTabSaved,
    updateTabRequest: tabs.updateTabRequest,
    tabs: tabs.tabs,
  });

  const requests = (workspace?.projects ?? []).flatMap((p) =>
    p.folders.flatMap(function walk(f): { id: number; folderId: number; name: string; method: string }[] {
      return [
        ...f.requests.map((r) => ({
          id: Number(r.id),
          folderId: Number(f.id),
          name: r.name ?? '',
          method: r.method ?? '',
        })),
        ...f.children.flatMap(walk),
      ];
    }),
  );

  const shown = tabs.activeTabForCurrentProject;
  const isExample = shown?.exampleId !== undefined;
  const saving = updateRequestM.isPending || createRequestM.isPending || updateExampleM.isPending;
  const exampleStored =
    isExample && activeExample ? responseFromStored(activeExample.response, activeExample.response_info) : undefined;
  const spec = send.responsePanelConfig;

  return (
    <main className="pm-app pm-workbench" data-testid="workspace-page">
      <aside className="pm-workbench__list" aria-label="Saved requests">
        <div className="pm-workbench__bar">
          <strong>Requests</strong>
          <ResponsePlacementToggle />
        </div>
        {requests.map((r) => (
          <button
            key={r.id}
            type="button"
            className="pm-workbench__item"
            data-request-id={r.id}
            onClick={() => tabs.onSelectRequest(r.id, r.folderId)}
          >
            <span className={`pm-method-${r.method}`}>{r.method}</span> {r.name}
          </button>
        ))}
      </aside>
      <section className="pm-workbench__main">
        <TabBar
          onSelectTab={tabs.handleTabSelect}
          onCloseTab={tabs.performCloseTab}
          projectId={tabs.currentProjectIdForEnvironments}
        />
        {shown?.request ? (
          <div className="pm-workbench__request">
            <UrlBar
              key={`${shown.id}:${shown.requestRevision ?? 0}`}
              request={shown.request}
              isSending={send.isCurrentTabSending}
              isSaving={saving}
              dirty={send.dirty}
              isExample={isExample}
              urlHistoryKey={`tab:${shown.id}:v${shown.requestRevision ?? 0}:url`}
              onChange={send.handleEditorChange}
              onSend={() => void send.handleSend()}
              onCancel={send.handleCancelSend}
              onSave={() => void send.handleSave()}
            />
            <EditorResponseSplit
              direction={spec.direction}
              responseFirst={false}
              size={send.responsePanelSize}
              minSize={spec.minSize}
              maxSize={spec.maxSize}
              onSizeChange={send.setResponsePanelSize}
              editor={
                <RequestEditor
                  key={`${shown.id}:${shown.requestRevision ?? 0}`}
                  request={shown.request}
                  requestId={shown.requestId}
                  clearEditorSelection={send.responseModelTabActive}
                  equalWidthTabs={send.responsePlacement === 'right'}
                  inputHistoryKeyPrefix={`tab:${shown.id}:v${shown.requestRevision ?? 0}`}
                  editorSyncKey={shown.requestRevision ?? 0}
                  editorSubTab={shown.editorSubTab ?? 'params'}
                  onEditorSubTabChange={(t) => tabs.setTabEditorSubTab(shown.id, t)}
                  onChange={send.handleEditorChange}
                  onSend={() => void send.handleSend()}
                />
              }
              response={
                <ResponseViewer
                  key={`${shown.id}:${shown.exampleId ?? shown.requestId ?? 'draft'}`}
                  request={shown.request}
                  response={send.response ?? exampleStored}
                  cancelled={send.cancelled}
                  errorMessage={send.errorMessage}
                  failedRequest={send.failedRequest}
                  isExample={isExample}
                  exampleContentKey={shown.exampleId ?? shown.id}
                  canSaveAsExample={send.response !== null && !isExample && shown.requestId !== undefined}
                  isSavingExample={createExampleM.isPending}
                  isSending={send.isCurrentTabSending}
                  placement={send.responsePlacement}
                  theme={resolvedTheme}
                  onExampleResponseChange={isExample ? send.handleExampleResponseChange : undefined}
                  onModelTabActiveChange={send.setResponseModelTabActive}
                  onSaveAsExample={send.handleSaveAsExample}
                />
              }
            />
          </div>
        ) : (
          <p className="pm-placeholder__text">Open a request from the list.</p>
        )}
      </section>
      <NamePromptDialog
        isOpen={prompt !== null}
        title="Save as Example"
        initialValue="Success"
        submitLabel="Save"
        isSubmitting={createExampleM.isPending}
        onOpenChange={(open) => !open && setPrompt(null)}
        onSubmit={async (name) => {
          if (!prompt) return;
          try {
            await createExampleM.mutateAsync({ requestId: prompt.requestId, payload: { name, ...prompt.payload } });
            toast.success('Example saved');
            setPrompt(null);
          } catch (e) {
            toast.error(apiErrorMessage(e));
            throw e;
          }
        }}
      />
    </main>
  );
}

import { Inbox, Plus } from 'lucide-react';
import { memo, useCallback, useMemo, useRef, type ReactNode } from 'react';
import { dispatchAppEvent, OPEN_CREATE_WORKSPACE_EVENT } from '../../base/appEvents';
import { EditorResponseSplit, type SplitPaneSpec } from '../../base/common/splitPanes';
import { EditorSkeleton } from '../../base/common/AppLoadingSkeleton';
import { RequestEditor } from '../editor/RequestEditor';
import { UrlBar, type UrlBarProps } from '../editor/UrlBar';
import { isSidePlacement, type ResponsePlacement } from '../response/placement';
import { ResponseViewer } from '../response/ResponseViewer';
import { useSendView, type SendShown, type SendView } from '../send/sendView';
import { useLiveTab, type EditorSubTab, type EditorTab } from '../tabs/useTabsStore';
import { FolderOverview, ProjectOverview, WorkspaceOverview } from '../overviews';
import { responseFromStored } from '../../model/storedResponse';
import type {
  ExampleRecord,
  Folder,
  Project,
  RecordId,
  RequestModel,
  StoredResponseInfo,
  Workspace,
} from '../../model/types';
import { findFolder, findProject } from '../../model/tree/findInTree';
import type { TreeSelection } from '../../model/tree/types';
import { lazyPart } from '../../base/common/lazyPart';
import './page.css';

const EnvironmentsEditor = lazyPart(() =>
  import('../environments/EnvironmentsEditor').then((m) => m.EnvironmentsEditor),
);

type Noop = () => void;

/** What the main area needs of the controllers; the page model passes its own members. */
export type WorkspaceMainViewValues = {
  activeId: RecordId | null;
  workspace: Workspace | null;
  isWorkspaceDetailLoading: boolean;
  resolvedTheme: 'light' | 'dark';
  selection: TreeSelection;
  // environments
  environmentsOpen: boolean;
  environmentsTabActive: boolean;
  environmentsPayload: string;
  environmentsRevision: number;
  currentProjectIdForEnvironments: RecordId | null;
  currentProjectForEnvironments: Project | null;
  isEnvironmentActive: (id: RecordId) => boolean;
  handleToggleEnvironmentActive: (id: RecordId, active: boolean) => void;
  registerEnvSaveShortcut: (fn: (() => Promise<boolean>) | null) => void;
  registerEnvDiscard: (fn: (() => void) | null) => void;
  setEnvDirty: (dirty: boolean) => void;
  setEnvSaving: (saving: boolean) => void;
  openEnvironmentsManager: Noop;
  // tabs
  activeTabId: string | null;
  activeTabForCurrentProject: EditorTab | null | undefined;
  editorRequest: RequestModel | null | undefined;
  activeExample: ExampleRecord | undefined;
  isExampleLoading: boolean;
  setTabEditorSubTab: (tabId: string, section: EditorSubTab) => void;
  onSelectFolder: (folderId: RecordId) => void;
  onSelectRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
  // tree commands
  handleAddProject: Noop;
  handleAddFolderToProject: (projectId: RecordId) => void;
  handleAddChildFolder: (folderId: RecordId) => void;
  handleAddRequest: (folderId: RecordId) => void;
  // send
  isSaving: boolean;
  isCreatingExample: boolean;
  /** The send controller's view: the Send button and the response pane read the send from it. */
  sendView: SendView;
  /** The shown tab's unsaved flag as the page last saw it; the view follows the store's own. */
  dirty: boolean;
  /** Whether an example tab's response differs from its stored one. */
  exampleResponseDirty?: boolean;
  responsePlacement: ResponsePlacement;
  responsePanelConfig: SplitPaneSpec;
  responsePanelSize: number;
  setResponsePanelSize: (size: number) => void;
  responseModelTabActive: boolean;
  setResponseModelTabActive: (active: boolean) => void;
  handleEditorChange: (patch: Partial<RequestModel>) => void;
  handleExampleResponseChange: (patch: Partial<StoredResponseInfo>) => void;
  handleCancelSend: Noop;
  handleSave: (tab?: EditorTab) => Promise<boolean>;
  handleSend: Noop;
  handleSaveAsExample: Noop;
};

export type MainBodyKind =
  'environments' | 'no-workspace' | 'loading' | 'request' | 'project' | 'folder' | 'workspace-overview';

/** Which case of the main area applies: the first that holds. */
export function mainBodyKind(v: WorkspaceMainViewValues): MainBodyKind {
  if (v.environmentsOpen && v.environmentsTabActive) return 'environments';
  if (v.activeId === null) return 'no-workspace';
  if (v.isWorkspaceDetailLoading) return 'loading';
  if (v.activeTabForCurrentProject && v.editorRequest) return 'request';
  if (v.selection?.kind === 'project' && v.workspace && findProject(v.workspace, v.selection.projectId))
    return 'project';
  if (v.selection?.kind === 'folder' && v.workspace && findFolder(v.workspace, v.selection.folderId)) return 'folder';
  return 'workspace-overview';
}

/** Keys that make the request view start afresh for another tab, example, request or revision. */
export function requestViewKeys(tab: EditorTab) {
  const revision = tab.requestRevision ?? 0;
  return {
    bar: `${tab.id}:${revision}`,
    editor: `${tab.id}:${revision}`,
    viewer: `${tab.id}:${tab.exampleId ?? tab.requestId ?? 'draft'}`,
  };
}

function NoWorkspace() {
  return (
    <div className="pm-main-empty">
      <Inbox size={40} className="pm-main-empty__icon" aria-hidden />
      <h2 className="pm-main-empty__title">No workspace selected</h2>
      <p className="pm-main-empty__text">Create a workspace to start organizing your requests.</p>
      <button
        type="button"
        className="pm-btn pm-btn--primary"
        onClick={() => dispatchAppEvent(OPEN_CREATE_WORKSPACE_EVENT)}
      >
        <Plus size={14} aria-hidden />
        Create workspace
      </button>
    </div>
  );
}

// A key in the editor renders this view, not the page: it follows the tab's working copy and
// unsaved flag in the store, and hands the response pane the request only where that pane shows it.
const ResponsePane = memo(ResponseViewer);
// Nor does a send: the Send button and the response pane read it; the editor is left alone.
const Editor = memo(RequestEditor);

/** The send's state for the tab, from the controller's view. */
const useSendShown = (v: WorkspaceMainViewValues, tabId: string): SendShown => useSendView(v.sendView, tabId)!;

function SendingUrlBar({
  v,
  tabId,
  ...props
}: Omit<UrlBarProps, 'isSending'> & { v: WorkspaceMainViewValues; tabId: string }) {
  return <UrlBar {...props} isSending={useSendShown(v, tabId).isCurrentTabSending} />;
}

type ResponseSlotProps = {
  v: WorkspaceMainViewValues;
  tab: EditorTab;
  request: RequestModel;
  isExample: boolean;
};

/** The response pane with the send's state; it alone renders when a send starts or answers. */
function ResponseSlot({ v, tab, request, isExample }: ResponseSlotProps) {
  const { response, cancelled, errorMessage, failedRequest, isCurrentTabSending } = useSendShown(v, tab.id);
  const { activeExample } = v;
  const storedExampleResponse = useMemo(
    () =>
      isExample && !response && activeExample
        ? (responseFromStored(activeExample.response, activeExample.response_info) ?? null)
        : null,
    [isExample, response, activeExample],
  );
  return (
    <ResponsePane
      request={request}
      response={response ?? storedExampleResponse}
      cancelled={cancelled}
      errorMessage={errorMessage}
      failedRequest={failedRequest}
      isExample={isExample}
      isLoadingExample={isExample && v.isExampleLoading}
      exampleContentKey={tab.exampleId ?? tab.id}
      canSaveAsExample={!!response && !isExample && tab.requestId !== undefined}
      isSavingExample={v.isCreatingExample}
      isSending={isCurrentTabSending}
      placement={v.responsePlacement}
      theme={v.resolvedTheme}
      onExampleResponseChange={isExample ? v.handleExampleResponseChange : undefined}
      onModelTabActiveChange={v.setResponseModelTabActive}
      onSaveAsExample={v.handleSaveAsExample}
    />
  );
}

/**
 * The request the response pane is given: it reads one only in its Model view, so while that is
 * closed it keeps the copy it has (of the same tab) and a key in the editor does not render it.
 */
function useRequestWhileShown(tabId: string, request: RequestModel, shown: boolean): RequestModel {
  const held = useRef({ tabId, request });
  if (shown || held.current.tabId !== tabId) held.current = { tabId, request };
  return held.current.request;
}

function RequestView({ v, tab, request }: { v: WorkspaceMainViewValues; tab: EditorTab; request: RequestModel }) {
  const live = useLiveTab(tab.id);
  const current = live?.request ?? request;
  const dirty = live ? live.isDirty || (v.exampleResponseDirty ?? false) : v.dirty;
  const keys = requestViewKeys(tab);
  const isExample = tab.exampleId !== undefined && tab.exampleId !== null;
  const revision = tab.requestRevision ?? 0;
  const historyPrefix = v.activeTabId ? `tab:${v.activeTabId}:v${revision}` : undefined;
  const { handleSave, setTabEditorSubTab } = v;
  const responseRequest = useRequestWhileShown(tab.id, current, v.responseModelTabActive);
  const onSave = useCallback(() => void handleSave(), [handleSave]);
  const onSectionChange = useCallback(
    (section: EditorSubTab) => setTabEditorSubTab(tab.id, section),
    [setTabEditorSubTab, tab.id],
  );
  const config = v.responsePanelConfig;
  return (
    <div className="pm-request-view">
      <div className="pm-request-view__bar" data-tour="request-bar">
        <SendingUrlBar
          key={keys.bar}
          v={v}
          tabId={tab.id}
          request={current}
          dirty={dirty}
          isExample={isExample}
          isSaving={v.isSaving}
          urlHistoryKey={`tab:${tab.id}:v${revision}:url`}
          onChange={v.handleEditorChange}
          onCancel={v.handleCancelSend}
          onSave={onSave}
          onSend={v.handleSend}
        />
      </div>
      <EditorResponseSplit
        direction={config.direction}
        responseFirst={false}
        size={v.responsePanelSize}
        minSize={config.minSize}
        maxSize={config.maxSize}
        onSizeChange={v.setResponsePanelSize}
        editor={
          <Editor
            key={keys.editor}
            request={current}
            editorSubTab={tab.editorSubTab ?? 'params'}
            equalWidthTabs={isSidePlacement(v.responsePlacement)}
            activeExample={v.activeExample}
            sourceExamples={tab.sourceExamples}
            inputHistoryKeyPrefix={historyPrefix}
            editorSyncKey={revision}
            requestId={tab.requestId}
            clearEditorSelection={v.responseModelTabActive}
            onChange={v.handleEditorChange}
            onEditorSubTabChange={onSectionChange}
            onSend={v.handleSend}
          />
        }
        response={<ResponseSlot key={keys.viewer} v={v} tab={tab} request={responseRequest} isExample={isExample} />}
      />
    </div>
  );
}

// The overview pages render again only when what they show does: a folder opened in the tree or
// a tab chosen renders the page model, not a project's hundreds of folder cards. Their commands
// come from the page model with a stable identity.
const ProjectPage = memo(function ProjectPage({
  project,
  onAddFolderTo,
  onSelectFolder,
}: {
  project: Project;
  onAddFolderTo: (projectId: RecordId) => void;
  onSelectFolder: (folderId: RecordId) => void;
}) {
  return (
    <ProjectOverview project={project} onAddFolder={() => onAddFolderTo(project.id)} onSelectFolder={onSelectFolder} />
  );
});

const FolderPage = memo(function FolderPage({
  folder,
  onAddRequest,
  onAddChildFolder,
  onSelectRequest,
}: {
  folder: Folder;
  onAddRequest: (folderId: RecordId) => void;
  onAddChildFolder: (folderId: RecordId) => void;
  onSelectRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
}) {
  return (
    <FolderOverview
      folder={folder}
      onAddRequest={() => onAddRequest(folder.id)}
      onAddSubFolder={() => onAddChildFolder(folder.id)}
      onOpenRequest={(requestId) => onSelectRequest({ requestId, folderId: folder.id })}
    />
  );
});

/** Decides what the main area below the tab bar shows. */
export function WorkspaceMainView(v: WorkspaceMainViewValues): { renderBody: () => ReactNode } {
  const renderBody = (): ReactNode => {
    const kind = mainBodyKind(v);
    switch (kind) {
      case 'environments':
        return (
          <EnvironmentsEditor
            workspaceId={v.activeId}
            projectId={v.currentProjectIdForEnvironments}
            projectName={v.currentProjectForEnvironments?.name ?? null}
            isWorkspaceLoading={v.isWorkspaceDetailLoading}
            environmentsRevision={v.environmentsRevision}
            environmentsPayload={v.environmentsPayload}
            isEnvironmentActive={v.isEnvironmentActive}
            onToggleEnvironmentActive={v.handleToggleEnvironmentActive}
            onRegisterSaveShortcut={v.registerEnvSaveShortcut}
            onDirtyChange={v.setEnvDirty}
            onSavingChange={v.setEnvSaving}
            onRegisterDiscard={v.registerEnvDiscard}
          />
        );
      case 'no-workspace':
        return <NoWorkspace />;
      case 'loading':
        return <EditorSkeleton />;
      case 'request':
        return <RequestView v={v} tab={v.activeTabForCurrentProject!} request={v.editorRequest!} />;
      case 'project': {
        const project = findProject(v.workspace!, (v.selection as { projectId: RecordId }).projectId)!;
        return (
          <ProjectPage project={project} onAddFolderTo={v.handleAddFolderToProject} onSelectFolder={v.onSelectFolder} />
        );
      }
      case 'folder': {
        const folder = findFolder(v.workspace!, (v.selection as { folderId: RecordId }).folderId)!;
        return (
          <FolderPage
            folder={folder}
            onAddRequest={v.handleAddRequest}
            onAddChildFolder={v.handleAddChildFolder}
            onSelectRequest={v.onSelectRequest}
          />
        );
      }
      default:
        return (
          <WorkspaceOverview
            workspace={v.workspace}
            onAddProject={v.handleAddProject}
            onOpenEnvironments={v.openEnvironmentsManager}
            onOpenRequest={v.onSelectRequest}
            onOpenFolder={v.onSelectFolder}
          />
        );
    }
  };
  return { renderBody };
}

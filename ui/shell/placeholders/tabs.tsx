import { useCallback, useEffect, useRef, useState } from 'react';
import { create } from 'zustand';
import type { QueryClient } from '@tanstack/react-query';
import type { ExampleRecord, RecordId, RequestModel, Workspace } from '../../workspace/model/types';
import { requestFromServer, requestsEqual } from '../../workspace/model/requestModel';
import { findRequest, projectIdOfFolder } from '../../workspace/tree/findInTree';
import type { TreeExpandedState, TreeSelection } from '../../workspace/tree/types';
import { ConfirmDialog } from '../common/ConfirmDialog';

// Stand-ins for the tabs module (store, controller, strip, prompt) until it lands: enough to open
// a saved request from the tree, edit it in place and close it.
export type EditorTab = {
  id: string;
  title: string;
  request?: RequestModel;
  baselineRequest?: RequestModel;
  isDirty: boolean;
  requestId?: number;
  exampleId?: number;
  folderId?: number;
  projectId?: number;
  isHidden?: boolean;
  sourceExamples?: ExampleRecord[];
  editorSubTab?: string;
  requestRevision?: number;
  baselineExampleResponse?: string | null;
};

type TabsState = {
  tabs: EditorTab[];
  activeTabId: string | null;
  addTab: (tab: Partial<EditorTab> & { title: string }) => string;
  closeTab: (id: string) => void;
  setActiveTab: (id: string | null) => void;
  replaceTabs: (tabs: EditorTab[], activeTabId: string | null) => void;
  updateTabRequest: (id: string, patch: Partial<RequestModel>) => void;
  setTabSaved: (id: string, requestId?: number, title?: string) => void;
  reset: () => void;
};

export const useTabsStore = create<TabsState>((set, get) => ({
  tabs: [],
  activeTabId: null,
  addTab: (tab) => {
    const id = tab.id ?? Math.random().toString(36).slice(2, 9);
    set((s) => ({ tabs: [...s.tabs, { isDirty: false, ...tab, id }], activeTabId: id }));
    return id;
  },
  closeTab: (id) =>
    set((s) => {
      const tabs = s.tabs.filter((t) => t.id !== id);
      const activeTabId = s.activeTabId === id ? (tabs.filter((t) => !t.isHidden).at(-1)?.id ?? null) : s.activeTabId;
      return { tabs, activeTabId };
    }),
  setActiveTab: (id) => set({ activeTabId: id }),
  replaceTabs: (tabs, activeTabId) => set({ tabs, activeTabId }),
  updateTabRequest: (id, patch) =>
    set((s) => ({
      tabs: s.tabs.map((t) => {
        if (t.id !== id || !t.request) return t;
        const request = { ...t.request, ...patch };
        return { ...t, request, isDirty: !t.baselineRequest || !requestsEqual(request, t.baselineRequest) };
      }),
    })),
  setTabSaved: (id, requestId, title) =>
    set((s) => ({
      tabs: s.tabs.map((t) =>
        t.id === id
          ? {
              ...t,
              requestId: requestId ?? t.requestId,
              title: title ?? t.title,
              baselineRequest: t.request,
              isDirty: false,
            }
          : t,
      ),
    })),
  reset: () => set({ tabs: [], activeTabId: get().activeTabId && null }),
}));

export function useTabServerSync(_activeId: RecordId | null, _workspace: Workspace | null, _dataUpdatedAt: number) {}

export type TabControllerArgs = {
  activeId: RecordId | null;
  workspace: Workspace | null;
  queryClient: QueryClient;
  useExampleDetail: unknown;
  onWorkspaceChange: () => void;
  setEnvironmentsTabActive: (active: boolean) => void;
};

export function useTabController({
  activeId,
  workspace,
  onWorkspaceChange,
  setEnvironmentsTabActive,
}: TabControllerArgs) {
  const store = useTabsStore();
  const [selection, setSelection] = useState<TreeSelection>(null);
  const [expanded, setExpanded] = useState<TreeExpandedState>({});
  const [pendingCloseTab, setPendingCloseTabState] = useState<EditorTab | null>(null);
  const pendingCloseTabRef = useRef<EditorTab | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [exportDoneOpen, setExportDoneOpen] = useState(false);
  const [exportDonePath, setExportDonePath] = useState<string | null>(null);
  const [exportDoneProjectName, setExportDoneProjectName] = useState<string | null>(null);
  const [autoRequestOpen, setAutoRequestOpen] = useState(false);
  const selectionKindRef = useRef<string | null>(null);
  selectionKindRef.current = selection?.kind ?? null;
  const lastWorkspace = useRef<RecordId | null | undefined>(undefined);

  useEffect(() => {
    if (lastWorkspace.current === activeId) return;
    lastWorkspace.current = activeId;
    useTabsStore.getState().reset();
    setSelection(null);
    setExpanded({});
    onWorkspaceChange();
  }, [activeId, onWorkspaceChange]);

  const activeTab = store.tabs.find((t) => t.id === store.activeTabId) ?? null;
  const folderOfSelection =
    selection && selection.kind !== 'project' ? selection.folderId : (activeTab?.folderId ?? null);
  const currentProjectIdForEnvironments =
    selection?.kind === 'project'
      ? selection.projectId
      : workspace && folderOfSelection != null
        ? projectIdOfFolder(workspace, folderOfSelection)
        : null;

  const setPendingCloseTab = useCallback((tab: EditorTab | null) => {
    pendingCloseTabRef.current = tab;
    setPendingCloseTabState(tab);
  }, []);

  const onSelectRequest = useCallback(
    ({ requestId, folderId }: { requestId: RecordId; folderId: RecordId }) => {
      setEnvironmentsTabActive(false);
      setSelection({ kind: 'request', requestId, folderId });
      if (!workspace) return;
      const found = findRequest(workspace, requestId);
      if (!found) return;
      const s = useTabsStore.getState();
      const existing = s.tabs.find((t) => t.requestId === Number(requestId) && t.exampleId === undefined);
      if (existing) {
        s.setActiveTab(existing.id);
        return;
      }
      const request = requestFromServer(found.request);
      s.addTab({
        title: String(found.request.name ?? ''),
        request,
        baselineRequest: request,
        requestId: Number(requestId),
        folderId: Number(folderId),
        projectId: Number(projectIdOfFolder(workspace, folderId) ?? undefined),
        sourceExamples: found.request.examples ?? [],
      });
    },
    [workspace, setEnvironmentsTabActive],
  );

  const performCloseTab = useCallback((tab: EditorTab) => {
    useTabsStore.getState().closeTab(tab.id);
    setSelection(null);
  }, []);

  return {
    ...store,
    selection,
    setSelection,
    selectionKindRef,
    expanded,
    setExpanded,
    activeTab,
    activeTabForCurrentProject: activeTab,
    editorRequest: activeTab?.request ?? null,
    exampleDetailQuery: { data: undefined as unknown, isLoading: false },
    currentProjectIdForEnvironments,
    onToggle: (key: string) => setExpanded((e) => ({ ...e, [key]: !e[key] })),
    onSelectProject: (projectId: RecordId) => {
      setEnvironmentsTabActive(false);
      setSelection({ kind: 'project', projectId });
    },
    onSelectFolder: (folderId: RecordId) => {
      setEnvironmentsTabActive(false);
      setSelection({ kind: 'folder', folderId });
    },
    onSelectRequest,
    onSelectExample: (_e: { exampleId: RecordId; requestId: RecordId; folderId: RecordId }) => {},
    onOpenExample: (_e: { exampleId: RecordId; requestId: RecordId; folderId: RecordId }) => {},
    handleTabSelect: (tab: EditorTab) => {
      setEnvironmentsTabActive(false);
      if (tab.requestId && tab.folderId)
        setSelection({ kind: 'request', requestId: tab.requestId, folderId: tab.folderId });
    },
    handleCloseTabRequest: (tab: EditorTab) => {
      if (tab.isDirty && tab.request) setPendingCloseTab(tab);
      else performCloseTab(tab);
    },
    performCloseTab,
    discardAndCloseTab: (tab: EditorTab) => performCloseTab(tab),
    pendingCloseTab,
    pendingCloseTabRef,
    setPendingCloseTab,
    importOpen,
    setImportOpen,
    exportDoneOpen,
    setExportDoneOpen,
    exportDonePath,
    setExportDonePath,
    exportDoneProjectName,
    setExportDoneProjectName,
    autoRequestOpen,
    setAutoRequestOpen,
    getTabByRequestId: (id: RecordId) => store.tabs.find((t) => t.requestId === Number(id)),
    replaceTabRequest: (_id: string, _request: RequestModel) => {},
    setTabEditorSubTab: (_id: string, _sub: string) => {},
  };
}

export type TabBarExtraTab = {
  id: string;
  title: string;
  isActive: boolean;
  isDisabled?: boolean;
  badge?: string;
  onSelect: () => void;
  onClose: () => void;
};

export function TabBar({
  onSelectTab,
  onCloseTab,
  projectId,
  extraTab,
}: {
  onSelectTab: (tab: EditorTab) => void;
  onCloseTab: (tab: EditorTab) => void;
  projectId: RecordId | null;
  extraTab?: TabBarExtraTab | null;
}) {
  const { tabs, activeTabId, setActiveTab } = useTabsStore();
  const visible = tabs.filter(
    (t) => !t.isHidden && (projectId == null || t.projectId == null || Number(t.projectId) === Number(projectId)),
  );
  if (visible.length === 0 && !extraTab) return null;
  return (
    <div className="pm-tabbar-placeholder" role="tablist" aria-label="Open tabs">
      {extraTab && (
        <span role="tab" aria-selected={extraTab.isActive} className="pm-tabbar-placeholder__tab">
          <button type="button" onClick={extraTab.onSelect}>
            {extraTab.title}
          </button>
          <button type="button" aria-label={`Close ${extraTab.title}`} onClick={extraTab.onClose}>
            ×
          </button>
        </span>
      )}
      {visible.map((t) => (
        <span
          key={t.id}
          role="tab"
          aria-selected={t.id === activeTabId && !extraTab?.isActive}
          className="pm-tabbar-placeholder__tab"
        >
          <button
            type="button"
            onClick={() => {
              setActiveTab(t.id);
              onSelectTab(t);
            }}
          >
            {t.request?.method ?? 'GET'} {t.title}
            {t.isDirty ? ' •' : ''}
          </button>
          <button type="button" aria-label={`Close ${t.title}`} onClick={() => onCloseTab(t)}>
            ×
          </button>
        </span>
      ))}
    </div>
  );
}

export function UnsavedChangesDialog({
  isOpen,
  title = 'Unsaved changes',
  description = 'This tab has changes that have not been saved. Save before closing?',
  isSaving = false,
  onOpenChange,
  onSaveAndClose,
  onDiscard,
}: {
  isOpen: boolean;
  title?: string;
  description?: string;
  isSaving?: boolean;
  onOpenChange: (open: boolean) => void;
  onSaveAndClose: () => Promise<boolean | void>;
  onDiscard: () => void;
}) {
  return (
    <ConfirmDialog
      isOpen={isOpen}
      title={title}
      description={description}
      confirmLabel="Discard"
      isConfirmLoading={isSaving}
      onOpenChange={onOpenChange}
      onConfirm={() => {
        onDiscard();
        void onSaveAndClose;
      }}
    />
  );
}

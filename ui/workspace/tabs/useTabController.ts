// Ties the tree to the tabs: the tree's selection and open rows, which project's tabs are in the
// store (restored and saved per project), opening tabs from the tree, closing with a prompt for
// unsaved changes, the full example behind an example tab, and the reset on a workspace switch.

import type { QueryClient, UseQueryResult } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { normalizeExample } from '../../cloud/api/normalizers';
import { mergeExampleRecord, upsertExampleInCache } from '../../cloud/query/cacheEdits';
import { OPEN_AUTO_REQUEST_EVENT, onAppEvent } from '../../base/appEvents';
import { exampleFromServer, exampleStubRequest } from '../../model/examples';
import { idsEqual } from '../../model/ids';
import { requestFromServer, requestsEqual } from '../../model/requestModel';
import { storedResponseSnapshot } from '../../model/storedResponse';
import type { ExampleRecord, RecordId, RequestRecord, Workspace } from '../../model/types';
import {
  findFolder,
  findProject,
  findRequest,
  projectIdOfFolder,
  type WorkspaceTree,
} from '../../model/tree/findInTree';
import { expandedKeysFor, toPositiveId } from '../../model/tree/treeKeys';
import type { TreeExpandedState, TreeSelection } from '../../model/tree/types';
import { keepUnsavedTabsOfWorkspace, withKeptUnsavedTabs } from './keptUnsavedTabs';
import {
  lastOpenTabsProject,
  readOpenTabs,
  restoreOpenTabs,
  saveOpenTabs,
  saveOpenTabsAllProjects,
  tabProjectId,
} from './tabPersistence';
import { type EditorTab, isExampleTab, useTabsOutsideEdits, useTabsStore } from './useTabsStore';

/** Milliseconds between the last change of the tabs and their save. */
export const OPEN_TABS_SAVE_DELAY_MS = 250;

type Id = number | string;

export type ExampleDetailHook = (
  requestId: Id | null | undefined,
  exampleId: Id | null | undefined,
  enabled?: boolean,
) => UseQueryResult<ExampleRecord>;

export interface TabControllerArgs {
  activeId: number | null;
  /** The active workspace's tree once loaded (a tree of another workspace counts as not loaded). */
  workspace: Workspace | null | undefined;
  queryClient: QueryClient;
  useExampleDetail: ExampleDetailHook;
  /** Called after a workspace switch has emptied the tabs. */
  onWorkspaceChange?: () => void;
  /** Whether the environments tab is the shown one. */
  setEnvironmentsTabActive?: (active: boolean) => void;
}

const store = () => useTabsStore.getState();
const num = (id: unknown): number | undefined => toPositiveId(id) ?? undefined;

function examplesOf(request: RequestRecord): ExampleRecord[] {
  return Array.isArray(request.examples) ? request.examples : [];
}

function projectOfSelection(tree: WorkspaceTree, selection: TreeSelection): number | null {
  if (!selection) return null;
  if (selection.kind === 'project')
    return findProject(tree, selection.projectId) ? (num(selection.projectId) ?? null) : null;
  return num(projectIdOfFolder(tree, selection.folderId)) ?? null;
}

/** The project of a tab for choosing the current project: its folder's project, else its own. */
function projectOfTab(tab: EditorTab | undefined, tree: WorkspaceTree): number | null {
  if (!tab) return null;
  const viaFolder = tab.folderId !== undefined ? num(projectIdOfFolder(tree, tab.folderId)) : undefined;
  return viaFolder ?? num(tab.projectId) ?? null;
}

/** The selection that follows a tab: its example, its request, or nothing. */
function selectionForTab(tab: EditorTab | undefined): TreeSelection {
  if (!tab || tab.requestId === undefined || tab.folderId === undefined) return null;
  if (isExampleTab(tab)) {
    return { kind: 'example', exampleId: tab.exampleId as number, requestId: tab.requestId, folderId: tab.folderId };
  }
  return { kind: 'request', requestId: tab.requestId, folderId: tab.folderId };
}

function selectionStillThere(tree: WorkspaceTree, selection: TreeSelection): boolean {
  if (!selection) return true;
  switch (selection.kind) {
    case 'project':
      return findProject(tree, selection.projectId) !== null;
    case 'folder':
      return findFolder(tree, selection.folderId) !== null;
    case 'request':
      return findRequest(tree, selection.requestId) !== null;
    case 'example': {
      const found = findRequest(tree, selection.requestId);
      return found !== null && examplesOf(found.request).some((e) => idsEqual(e.id, selection.exampleId));
    }
  }
}

function exampleTitle(example: ExampleRecord): string {
  return typeof example.name === 'string' && example.name !== '' ? example.name : `Example ${example.id}`;
}

/** Opens (or shows) the example's tab and its request's tab; false when they cannot be found. */
function openExampleTabs(tree: WorkspaceTree, requestId: unknown, exampleId: unknown): boolean {
  const found = findRequest(tree, requestId);
  if (!found) return false;
  const { request, folderId } = found;
  const examples = examplesOf(request);
  const example = examples.find((e) => idsEqual(e.id, exampleId));
  if (!example) return false;
  const s = store();
  const rid = num(request.id);
  const folder = num(folderId);
  const projectId = num(projectIdOfFolder(tree, folderId));

  const requestTab = s.getTabByRequestId(request.id);
  if (requestTab?.isHidden) s.unhideTab(requestTab.id);
  else if (!requestTab) {
    s.addTab({
      title: typeof request.name === 'string' ? request.name : '',
      request: requestFromServer(request),
      requestId: rid,
      folderId: folder,
      projectId,
      sourceExamples: examples,
      isHidden: true,
    });
  }

  const exampleTab = store().getTabByExampleId(example.id);
  if (exampleTab) {
    if (store().activeTabId !== exampleTab.id) store().setActiveTab(exampleTab.id);
    return true;
  }
  store().addTab({
    title: exampleTitle(example),
    request: exampleStubRequest(example, request.method, request.url),
    requestId: rid,
    folderId: folder,
    projectId,
    exampleId: num(example.id),
    sourceExamples: examples,
    baselineExampleResponse: storedResponseSnapshot(example.response, example.response_info) ?? null,
  });
  return true;
}

function openRequestTab(tree: WorkspaceTree, requestId: unknown): void {
  const found = findRequest(tree, requestId);
  if (!found) return;
  const s = store();
  const existing = s.getTabByRequestId(found.request.id);
  if (existing) {
    if (existing.isHidden) s.unhideTab(existing.id);
    if (s.activeTabId !== existing.id) s.setActiveTab(existing.id);
    return;
  }
  s.addTab({
    title: typeof found.request.name === 'string' ? found.request.name : '',
    request: requestFromServer(found.request),
    requestId: num(found.request.id),
    folderId: num(found.folderId),
    projectId: num(projectIdOfFolder(tree, found.folderId)),
    sourceExamples: examplesOf(found.request),
  });
}

/** Puts the saved tabs of the workspace's project into the store. */
function putProjectTabsInStore(workspaceId: number, project: number, tree: WorkspaceTree): void {
  const entry = readOpenTabs(workspaceId, project);
  const restored = withKeptUnsavedTabs(workspaceId, project, restoreOpenTabs(tree, entry), entry);
  store().replaceTabs(restored.tabs, restored.activeTabId);
}

/**
 * The usual start: the workspace is loaded before the first render and no tab is open yet. Its
 * last project's tabs go into the store before anything is drawn (restored by the effect below,
 * the window would be drawn once without them and again with them). Gives that project, or null
 * when the effects restore as after any switch.
 */
function restoreTabsAtMount(activeId: number | null, workspace: Workspace | null | undefined): number | null {
  if (activeId === null || !workspace || !idsEqual(workspace.id, activeId) || store().tabs.length > 0) return null;
  const project = lastOpenTabsProject(activeId, workspace);
  if (project === undefined) return null;
  putProjectTabsInStore(activeId, project, workspace);
  return project;
}

export function useTabController({
  activeId,
  workspace,
  queryClient,
  useExampleDetail,
  onWorkspaceChange,
  setEnvironmentsTabActive,
}: TabControllerArgs) {
  // Before the store is read below, so that this render already sees the tabs.
  const [restoredAtMount] = useState(() => restoreTabsAtMount(activeId, workspace));
  // Typing does not render the page: the working copy inside these records may be older than the
  // store's, and the editor and the unsaved marks read it from the store themselves.
  const tabs = useTabsOutsideEdits();
  const activeTabId = useTabsStore((s) => s.activeTabId);
  const tree = workspace && activeId !== null && idsEqual(workspace.id, activeId) ? workspace : undefined;

  const [selection, setSelectionState] = useState<TreeSelection>(null);
  const selectionKindRef = useRef<NonNullable<TreeSelection>['kind'] | null>(null);
  const setSelection = useCallback((next: TreeSelection) => {
    selectionKindRef.current = next?.kind ?? null;
    setSelectionState(next);
  }, []);
  const [expanded, setExpanded] = useState<TreeExpandedState>({});

  const [pendingCloseTab, setPendingCloseTabState] = useState<EditorTab | null>(null);
  const pendingCloseTabRef = useRef<EditorTab | null>(null);
  const setPendingCloseTab = useCallback((tab: EditorTab | null) => {
    pendingCloseTabRef.current = tab;
    setPendingCloseTabState(tab);
  }, []);

  const [importOpen, setImportOpen] = useState(false);
  const [exportDoneOpen, setExportDoneOpen] = useState(false);
  const [exportDonePath, setExportDonePath] = useState<string | null>(null);
  const [exportDoneProjectName, setExportDoneProjectName] = useState<string | null>(null);
  const [autoRequestOpen, setAutoRequestOpen] = useState(false);

  // Remembered across renders: the last workspace seen, the project whose tabs are in the store
  // (null until restored) and the latest tree of that workspace.
  const seenWorkspaceRef = useRef(restoredAtMount !== null);
  const lastWorkspaceRef = useRef<number | null>(restoredAtMount !== null ? activeId : null);
  const storeProjectRef = useRef<number | null>(restoredAtMount);
  const [storeProject, setStoreProject] = useState<number | null>(restoredAtMount);
  const latestTreeRef = useRef<WorkspaceTree>(undefined);

  const envTabs = useRef(setEnvironmentsTabActive);
  envTabs.current = setEnvironmentsTabActive;
  const leaveEnvironments = useCallback(() => envTabs.current?.(false), []);
  const workspaceChanged = useRef(onWorkspaceChange);
  workspaceChanged.current = onWorkspaceChange;

  const activeTab = activeTabId === null ? undefined : tabs.find((t) => t.id === activeTabId);

  // Before anything is restored in this workspace, the project saved last is the one to return to.
  const bootProject = useMemo(
    () => (tree && activeId !== null && storeProject === null ? (lastOpenTabsProject(activeId, tree) ?? null) : null),
    [tree, activeId, storeProject],
  );
  // Only a project of this tree can be current: right after a switch the state still names the
  // workspace being left.
  const currentProjectIdForEnvironments: number | null = tree
    ? ([projectOfSelection(tree, selection), projectOfTab(activeTab, tree), storeProject, bootProject].find(
        (id): id is number => id !== null && findProject(tree, id) !== null,
      ) ?? null)
    : null;
  const currentProjectRef = useRef(currentProjectIdForEnvironments);
  currentProjectRef.current = currentProjectIdForEnvironments;

  // Workspace switch (the first render is a switch from none, unless its tabs came back at the
  // mount). Declared first: the effects below must see the emptied store in the same commit.
  useEffect(() => {
    if (seenWorkspaceRef.current && lastWorkspaceRef.current === activeId) return;
    const previous = seenWorkspaceRef.current ? lastWorkspaceRef.current : null;
    if (previous !== null) {
      const { tabs: open, activeTabId: openActive } = store();
      saveOpenTabsAllProjects(previous, open, openActive, latestTreeRef.current);
      keepUnsavedTabsOfWorkspace(previous, open, latestTreeRef.current, storeProjectRef.current ?? undefined);
    }
    seenWorkspaceRef.current = true;
    lastWorkspaceRef.current = activeId;
    storeProjectRef.current = null;
    latestTreeRef.current = undefined;
    setStoreProject(null);
    store().reset();
    setSelection(null);
    setExpanded({});
    setPendingCloseTab(null);
    workspaceChanged.current?.();
  }, [activeId, setSelection, setPendingCloseTab]);

  useEffect(() => {
    if (tree) latestTreeRef.current = tree;
  }, [tree]);

  // Restore on a change of the current project, then open the selected request.
  useEffect(() => {
    if (!tree || activeId === null) return;
    const project = currentProjectIdForEnvironments;
    if (project === null) return;
    let restoredNow = false;
    if (storeProjectRef.current === null || !idsEqual(storeProjectRef.current, project)) {
      const { tabs: open, activeTabId: openActive } = store();
      const leaving = storeProjectRef.current;
      if (leaving !== null) {
        saveOpenTabs(activeId, leaving, open, openActive, tree);
        keepUnsavedTabsOfWorkspace(activeId, open, tree, leaving);
      }
      putProjectTabsInStore(activeId, project, tree);
      storeProjectRef.current = project;
      setStoreProject(project);
      restoredNow = true;
    }
    if (selection?.kind === 'request') openRequestTab(tree, selection.requestId);
    // An example opened from another project comes back after that project's tabs replaced the store.
    if (restoredNow && selection?.kind === 'example') openExampleTabs(tree, selection.requestId, selection.exampleId);
  }, [tree, activeId, currentProjectIdForEnvironments, selection]);

  // A selection that the tree no longer has is cleared.
  useEffect(() => {
    if (tree && !selectionStillThere(tree, selection)) setSelection(null);
  }, [tree, selection, setSelection]);

  // Save 250 ms after the last change; the writer reads the state when it runs.
  const saveNow = useCallback(() => {
    const workspaceId = lastWorkspaceRef.current;
    const project = currentProjectRef.current;
    const latest = latestTreeRef.current;
    if (workspaceId === null || project === null || !latest) return;
    if (storeProjectRef.current === null || !idsEqual(storeProjectRef.current, project)) return;
    const { tabs: open, activeTabId: openActive } = store();
    saveOpenTabs(workspaceId, project, open, openActive, latest);
  }, []);
  const savePending = useRef(false);
  useEffect(() => {
    if (storeProject === null || !tree) return;
    savePending.current = true;
    const timer = setTimeout(() => {
      savePending.current = false;
      saveNow();
    }, OPEN_TABS_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [activeId, activeTabId, currentProjectIdForEnvironments, tabs, tree, storeProject, saveNow]);
  // A save still waiting when the page goes away is written at once.
  useEffect(
    () => () => {
      if (savePending.current) saveNow();
    },
    [saveNow],
  );

  // The full example behind the active example tab.
  const detailTab = activeTab && isExampleTab(activeTab) ? activeTab : undefined;
  const exampleDetailQuery = useExampleDetail(detailTab?.requestId, detailTab?.exampleId, detailTab !== undefined);
  const detail = exampleDetailQuery.data;
  useEffect(() => {
    const latest = latestTreeRef.current;
    const workspaceId = lastWorkspaceRef.current;
    if (!detail || !latest || workspaceId === null) return;
    const s = store();
    const tab = s.tabs.find((t) => t.id === s.activeTabId);
    if (!tab || !isExampleTab(tab) || !idsEqual(tab.exampleId, detail.id) || tab.isDirty) return;
    const found = findRequest(latest, tab.requestId);
    if (!found) return;
    const examples = examplesOf(found.request);
    const treeCopy = examples.find((e) => idsEqual(e.id, tab.exampleId));
    const normalized = normalizeExample(detail);
    const merged = treeCopy ? mergeExampleRecord(normalized, treeCopy) : normalized;
    upsertExampleInCache(queryClient, workspaceId, found.request.id, merged);
    const model = exampleFromServer(merged, found.request.method, found.request.url);
    if (tab.request && requestsEqual(tab.request, model)) return;
    s.replaceTabRequest(tab.id, model);
    const at = examples.findIndex((e) => idsEqual(e.id, merged.id));
    const nextExamples = at < 0 ? [...examples, merged] : examples.map((e, i) => (i === at ? merged : e));
    s.setTabSourceExamples(tab.id, nextExamples);
  }, [detail, activeTabId, queryClient]);

  useEffect(() => onAppEvent(OPEN_AUTO_REQUEST_EVENT, () => setAutoRequestOpen(true)), []);

  // ---- tree handlers ------------------------------------------------------------------------

  const onToggle = useCallback((key: string) => setExpanded((prev) => ({ ...prev, [key]: !prev[key] })), []);

  const onSelectProject = useCallback(
    (projectId: RecordId) => {
      leaveEnvironments();
      setSelection({ kind: 'project', projectId });
    },
    [leaveEnvironments, setSelection],
  );

  const onSelectFolder = useCallback(
    (folderId: RecordId) => {
      leaveEnvironments();
      setSelection({ kind: 'folder', folderId });
    },
    [leaveEnvironments, setSelection],
  );

  const onSelectRequest = useCallback(
    ({ requestId, folderId }: { requestId: RecordId; folderId: RecordId }) => {
      leaveEnvironments();
      setExpanded((prev) => ({ ...prev, ...expandedKeysFor(latestTreeRef.current, folderId) }));
      setSelection({ kind: 'request', requestId, folderId });
    },
    [leaveEnvironments, setSelection],
  );

  const onOpenExample = useCallback(
    ({ exampleId, requestId, folderId }: { exampleId: RecordId; requestId: RecordId; folderId: RecordId }) => {
      leaveEnvironments();
      setExpanded((prev) => ({ ...prev, ...expandedKeysFor(latestTreeRef.current, folderId, requestId) }));
      setSelection({ kind: 'example', exampleId, requestId, folderId });
      if (!latestTreeRef.current || currentProjectRef.current === null) return;
      openExampleTabs(latestTreeRef.current, requestId, exampleId);
    },
    [leaveEnvironments, setSelection],
  );

  // ---- tab handlers -------------------------------------------------------------------------

  const handleTabSelect = useCallback(
    (tab: EditorTab) => {
      leaveEnvironments();
      const next = selectionForTab(tab);
      if (next?.kind === 'request') {
        const own = store().tabs.find((t) => t.id === tab.id);
        if (own?.isHidden) store().unhideTab(own.id);
      }
      setSelection(next);
    },
    [leaveEnvironments, setSelection],
  );

  const performCloseTab = useCallback(
    (tab: EditorTab) => {
      store().closeTab(tab.id);
      const s = store();
      setSelection(selectionForTab(s.tabs.find((t) => t.id === s.activeTabId)));
    },
    [setSelection],
  );

  const handleCloseTabRequest = useCallback(
    (tab: EditorTab) => {
      const current = store().tabs.find((t) => t.id === tab.id) ?? tab;
      if (current.isDirty && current.request) setPendingCloseTab(current);
      else performCloseTab(current);
    },
    [performCloseTab, setPendingCloseTab],
  );

  const discardAndCloseTab = useCallback(
    (tab: EditorTab) => {
      const latest = latestTreeRef.current;
      const found = latest && tab.requestId !== undefined ? findRequest(latest, tab.requestId) : null;
      if (found) {
        const s = store();
        const examples = examplesOf(found.request);
        if (isExampleTab(tab)) {
          const example = examples.find((e) => idsEqual(e.id, tab.exampleId));
          if (example) {
            s.replaceTabRequest(tab.id, exampleFromServer(example, found.request.method, found.request.url));
            s.setTabTitle(tab.id, exampleTitle(example));
            s.setTabSourceExamples(tab.id, examples);
          }
        } else {
          s.replaceTabRequest(tab.id, requestFromServer(found.request));
          s.setTabTitle(tab.id, typeof found.request.name === 'string' ? found.request.name : tab.title);
          s.setTabSourceExamples(tab.id, examples);
        }
      }
      performCloseTab(tab);
    },
    [performCloseTab],
  );

  const activeTabForCurrentProject = useMemo(() => {
    if (!activeTab) return undefined;
    if (!tree || currentProjectIdForEnvironments === null) return activeTab;
    const own = tabProjectId(activeTab, tree);
    return own === undefined || idsEqual(own, currentProjectIdForEnvironments) ? activeTab : undefined;
  }, [activeTab, tree, currentProjectIdForEnvironments]);

  const actions = useTabsStore.getState();

  return {
    selection,
    setSelection,
    selectionKindRef,
    expanded,
    setExpanded,
    tabs,
    activeTabId,
    activeTab: activeTab ?? null,
    activeTabForCurrentProject: activeTabForCurrentProject ?? null,
    // As of the last change outside edits; the editor follows the store's working copy itself.
    editorRequest: activeTabForCurrentProject?.request ?? null,
    exampleDetailQuery,
    currentProjectIdForEnvironments,
    onToggle,
    onSelectProject,
    onSelectFolder,
    onSelectRequest,
    onSelectExample: onOpenExample,
    onOpenExample,
    handleTabSelect,
    handleCloseTabRequest,
    performCloseTab,
    discardAndCloseTab,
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
    addTab: actions.addTab,
    closeTab: actions.closeTab,
    getTabByRequestId: actions.getTabByRequestId,
    replaceTabs: actions.replaceTabs,
    replaceTabRequest: actions.replaceTabRequest,
    setTabSaved: actions.setTabSaved,
    updateTabRequest: actions.updateTabRequest,
    setTabEditorSubTab: actions.setTabEditorSubTab,
  };
}

export type TabController = ReturnType<typeof useTabController>;

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { resolveActiveExample } from '../../cloud/query/cacheEdits';
import { normalizeExample } from '../../cloud/api/normalizers';
import { useSendController } from '../send/useRequestExecution';
import { useTabController } from '../tabs/useTabController';
import { useProjectEnvironments } from '../environments/useProjectEnvironments';
import { useTreeActions } from '../sidebar/useTreeActions';
import type { NamePromptTarget } from '../sidebar/treeActionTable';
import { setUnsavedEnvironmentEdits } from '../tabs/hasUnsavedTabs';
import { registerExitFlush } from '../../base/pendingWrites';
import { idsEqual } from '../../model/ids';
import { saveOpenTabs, tabProjectId } from '../tabs/tabPersistence';
import { useTabsStore } from '../tabs/useTabsStore';
import type { ExampleRecord, RecordId } from '../../model/types';
import { findRequest } from '../../model/tree/findInTree';
import { useWorkspacePageData } from './useWorkspacePageData';
import { WorkspaceMainView } from './WorkspaceMainView';

/**
 * A stable function that calls whatever target was last assigned (a no-op at first). Controllers
 * are created in a fixed order but need each other's operations; these break the cycles.
 */
function useForwarder<A extends unknown[]>() {
  const target = useRef<(...args: A) => void>(() => {});
  const call = useCallback((...args: A) => target.current(...args), []);
  return [call, target] as const;
}

/** Creates the page's controllers in order, wires them to each other and gives one page model. */
export function useWorkspacePageModel(isBootstrapping = false) {
  const data = useWorkspacePageData();
  const { activeId, workspace, queryClient } = data;

  const [resetEnvironments, resetEnvironmentsTargetRef] = useForwarder<[]>();
  const [resetSend, resetSendTargetRef] = useForwarder<[]>();
  const [setEnvironmentsTabActive, environmentsTabTargetRef] = useForwarder<[boolean]>();
  const [setNamePromptTarget, namePromptTargetRef] = useForwarder<[NamePromptTarget | null]>();

  const onWorkspaceChange = useCallback(() => {
    resetEnvironments();
    resetSend();
  }, [resetEnvironments, resetSend]);

  const tabs = useTabController({
    activeId,
    workspace,
    queryClient,
    useExampleDetail: data.useExampleDetail,
    onWorkspaceChange,
    setEnvironmentsTabActive,
  });

  const env = useProjectEnvironments({
    activeId,
    workspace,
    workspaceIdMatches: data.workspaceIdMatches,
    dataUpdatedAt: data.dataUpdatedAt,
    currentProjectIdForEnvironments: tabs.currentProjectIdForEnvironments,
  });

  const { activeTab } = tabs;
  const detailData = tabs.exampleDetailQuery?.data;
  const activeExample = useMemo((): ExampleRecord | undefined => {
    if (!activeTab || activeTab.exampleId === undefined || activeTab.exampleId === null) return undefined;
    const detail = detailData ? normalizeExample(detailData) : undefined;
    const found = workspace && activeTab.requestId !== undefined ? findRequest(workspace, activeTab.requestId) : null;
    const treeExamples = found?.request.examples ?? activeTab.sourceExamples ?? [];
    const exampleId = Number(activeTab.exampleId);
    const treeExample = treeExamples.find((e) => Number(e.id) === exampleId);
    return resolveActiveExample(exampleId, treeExample, detail);
  }, [activeTab, detailData, workspace]);

  // The page does not render on a send: the request view reads the send's state from its view.
  const send = useSendController({
    activeId,
    workspace,
    queryClient,
    activeTab: tabs.activeTab ?? undefined,
    activeTabId: tabs.activeTabId,
    activeTabForCurrentProject: tabs.activeTabForCurrentProject ?? undefined,
    editorRequest: tabs.editorRequest ?? undefined,
    selectionKindRef: tabs.selectionKindRef,
    setSelection: tabs.setSelection,
    setTabSaved: tabs.setTabSaved,
    updateTabRequest: tabs.updateTabRequest,
    tabs: tabs.tabs,
    activeExample,
    // The stand-in prompt target types the payload loosely.
    setNamePromptTarget: (target) => setNamePromptTarget(target as unknown as NamePromptTarget),
    envs: env.envs,
    environmentsOpen: env.environmentsOpen,
    environmentsTabActive: env.environmentsTabActive,
    envSaveShortcutRef: env.envSaveShortcutRef,
    updateRequestM: data.updateRequestM,
    createRequestM: data.createRequestM,
    updateExampleM: data.updateExampleM,
  });

  const tree = useTreeActions({
    activeId,
    workspace,
    queryClient,
    selection: tabs.selection,
    setSelection: tabs.setSelection,
    setExpanded: tabs.setExpanded,
    activeTab: tabs.activeTab,
    editorRequest: tabs.editorRequest,
    replaceTabs: tabs.replaceTabs,
    addTab: tabs.addTab,
    closeTab: tabs.closeTab,
    setTabSaved: tabs.setTabSaved,
    onSelectRequest: tabs.onSelectRequest,
    handleCloseTabRequest: tabs.handleCloseTabRequest,
    setImportOpen: tabs.setImportOpen,
    setExportDoneOpen: tabs.setExportDoneOpen,
    setExportDonePath: tabs.setExportDonePath,
    setExportDoneProjectName: tabs.setExportDoneProjectName,
    restoreResponseState: send.restoreResponseState,
    createProject: data.createProject,
    updateProject: data.updateProject,
    deleteProject: data.deleteProject,
    createFolderM: data.createFolderM,
    updateFolderM: data.updateFolderM,
    deleteFolderM: data.deleteFolderM,
    createChildM: data.createChildM,
    updateChildM: data.updateChildM,
    deleteChildM: data.deleteChildM,
    createRequestM: data.createRequestM,
    updateRequestM: data.updateRequestM,
    deleteRequestM: data.deleteRequestM,
    createExampleM: data.createExampleM,
    updateExampleM: data.updateExampleM,
    deleteExampleM: data.deleteExampleM,
    duplicateFolderM: data.duplicateFolderM,
    duplicateChildFolderM: data.duplicateChildFolderM,
    duplicateRequestM: data.duplicateRequestM,
    duplicateExampleM: data.duplicateExampleM,
    exportProjectM: data.exportProjectM,
    reorderRequests: data.reorderRequests,
  });

  // Each forwarder reaches the newest operation of its controller, before any effect runs.
  useLayoutEffect(() => {
    resetEnvironmentsTargetRef.current = env.resetEnvironmentsState;
    environmentsTabTargetRef.current = env.setEnvironmentsTabActive;
    resetSendTargetRef.current = send.resetSendState;
    namePromptTargetRef.current = tree.setNamePromptTarget;
  });

  // The tab controller writes the open tabs 250 ms after a change; an exit in between writes
  // them at once (only when the store holds the current project's tabs, so nothing else is lost).
  const exitSave = useRef({ activeId, project: tabs.currentProjectIdForEnvironments, workspace });
  useLayoutEffect(() => {
    exitSave.current = { activeId, project: tabs.currentProjectIdForEnvironments, workspace };
  });
  useEffect(
    () =>
      registerExitFlush(() => {
        const { activeId: wid, project, workspace: tree } = exitSave.current;
        if (wid === null || project === null || !tree) return;
        const { tabs: open, activeTabId } = useTabsStore.getState();
        if (open.length === 0) return;
        const ofOtherProject = open.some((t) => {
          const own = tabProjectId(t, tree);
          return own !== undefined && !idsEqual(own, project);
        });
        if (!ofOtherProject) saveOpenTabs(wid, project, open, activeTabId, tree);
      }),
    [],
  );

  // Unsaved environment edits hold the window open like a dirty tab.
  useEffect(() => {
    setUnsavedEnvironmentEdits(env.envDirty);
    return () => setUnsavedEnvironmentEdits(false);
  }, [env.envDirty]);

  // The overview pages are memoised on what they show, so the commands they are given keep one
  // identity and call the controller's newest ones.
  const latestTree = useRef(tree);
  latestTree.current = tree;
  const overviewCommands = useMemo(
    () => ({
      addFolderToProject: (projectId: RecordId) => latestTree.current.handleAddFolderToProject(projectId),
      addChildFolder: (folderId: RecordId) => latestTree.current.handleAddChildFolder(folderId),
      addRequest: (folderId: RecordId) => latestTree.current.handleAddRequest(folderId),
    }),
    [],
  );

  const isSaving = data.updateRequestM.isPending || data.createRequestM.isPending || data.updateExampleM.isPending;
  const isExampleLoading =
    !!activeTab?.exampleId && !!tabs.exampleDetailQuery?.isLoading && tabs.exampleDetailQuery?.data === undefined;

  const { renderBody } = WorkspaceMainView({
    activeId,
    workspace,
    isWorkspaceDetailLoading: data.isWorkspaceDetailLoading,
    resolvedTheme: data.resolvedTheme,
    selection: tabs.selection,
    environmentsOpen: env.environmentsOpen,
    environmentsTabActive: env.environmentsTabActive,
    environmentsPayload: env.environmentsPayload,
    environmentsRevision: env.environmentsRevision,
    currentProjectIdForEnvironments: tabs.currentProjectIdForEnvironments,
    currentProjectForEnvironments: env.currentProjectForEnvironments,
    isEnvironmentActive: env.isEnvironmentActive,
    handleToggleEnvironmentActive: env.handleToggleEnvironmentActive,
    registerEnvSaveShortcut: env.registerEnvSaveShortcut,
    registerEnvDiscard: env.registerEnvDiscard,
    setEnvDirty: env.setEnvDirty,
    setEnvSaving: env.setEnvSaving,
    openEnvironmentsManager: env.openEnvironmentsManager,
    activeTabId: tabs.activeTabId,
    activeTabForCurrentProject: tabs.activeTabForCurrentProject,
    editorRequest: tabs.editorRequest,
    activeExample,
    isExampleLoading,
    setTabEditorSubTab: tabs.setTabEditorSubTab,
    onSelectFolder: tabs.onSelectFolder,
    onSelectRequest: tabs.onSelectRequest,
    handleAddProject: tree.handleAddProject,
    handleAddFolderToProject: overviewCommands.addFolderToProject,
    handleAddChildFolder: overviewCommands.addChildFolder,
    handleAddRequest: overviewCommands.addRequest,
    isSaving,
    isCreatingExample: data.createExampleM.isPending,
    sendView: send.view,
    dirty: send.dirty,
    exampleResponseDirty: send.exampleResponseDirty,
    responsePlacement: send.responsePlacement,
    responsePanelConfig: send.responsePanelConfig,
    responsePanelSize: send.responsePanelSize,
    setResponsePanelSize: send.setResponsePanelSize,
    responseModelTabActive: send.responseModelTabActive,
    setResponseModelTabActive: send.setResponseModelTabActive,
    handleEditorChange: send.handleEditorChange,
    handleExampleResponseChange: send.handleExampleResponseChange,
    handleCancelSend: send.handleCancelSend,
    handleSave: send.handleSave,
    handleSend: send.handleSend,
    handleSaveAsExample: send.handleSaveAsExample,
  });

  const showUnavailableFullPage = activeId !== null && data.isError && !data.isWorkspaceDetailLoading;

  return {
    // page
    isBootstrapping,
    renderBody,
    showUnavailableFullPage,
    navigate: data.navigate,
    // workspace
    activeId,
    activeWorkspaceMeta: data.activeWorkspaceMeta,
    workspace,
    isWorkspaceDetailLoading: data.isWorkspaceDetailLoading,
    isError: data.isError,
    isFetching: data.isFetching,
    refetch: data.refetch,
    canReorderTree: data.canReorderTree,
    isSavingFolder: data.isSavingFolder,
    // selection and tabs
    ...tabs,
    activeExample,
    // environments
    ...env,
    // tree commands
    ...tree,
    // mutations
    createProject: data.createProject,
    createFolderM: data.createFolderM,
    createChildM: data.createChildM,
    createExampleM: data.createExampleM,
    createRequestM: data.createRequestM,
    updateRequestM: data.updateRequestM,
    updateExampleM: data.updateExampleM,
    // the delete confirmation shows their progress
    deleteProject: data.deleteProject,
    deleteFolderM: data.deleteFolderM,
    deleteChildM: data.deleteChildM,
    deleteRequestM: data.deleteRequestM,
    deleteExampleM: data.deleteExampleM,
    // send
    handleSave: send.handleSave,
  };
}

export type WorkspacePageModel = ReturnType<typeof useWorkspacePageModel>;

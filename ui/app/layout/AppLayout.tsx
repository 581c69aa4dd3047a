import { FilePlus, FileText, FileUp, Layers } from 'lucide-react';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import { expandedKeysFor } from '../../model/tree/treeKeys';
import { deleteIntentMessage, deleteIntentTitle } from '../../model/tree/deleteIntent';
import type { WorkspacePageModel } from '../../workspace/page/useWorkspacePageModel';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { NamePromptDialog } from '../../base/common/NamePromptDialog';
import { ResizablePanel } from '../../base/common/splitPanes';
import { InstalledVersionBadge } from '../../files/updates';
import { TabBar } from '../../workspace/tabs/TabBar';
import { UnsavedChangesDialog } from '../../workspace/tabs/UnsavedChangesDialog';
import { EnvironmentProvider } from '../../workspace/environments/EnvironmentProvider';
import { ExportSavedModal } from '../../files/export/ExportSavedModal';
import { LiveSyncBanner } from '../../cloud/live/LiveSyncBanner';
import { SidebarTree } from '../../workspace/sidebar/SidebarTree';
import type { NamePromptTarget } from '../../workspace/sidebar/treeActionTable';
import { AppHeader } from './AppHeader';
import { AppLoadingSkeleton } from '../../base/common/AppLoadingSkeleton';
import { accentColor, namePromptKey } from '../../workspace/sidebar/namePromptKey';
import { WorkspaceUnavailablePage } from './WorkspaceUnavailablePage';
import { lazyDialog } from '../../base/common/lazyPart';
import './layout.css';

const AutoRequestDialog = lazyDialog('isOpen', () =>
  import('../../workspace/runner/AutoRequestDialog').then((m) => m.AutoRequestDialog),
);
const ImportCollectionModal = lazyDialog('isOpen', () =>
  import('../../files/import/ImportCollectionModal').then((m) => m.ImportCollectionModal),
);

export const SIDEBAR_WIDTH_KEY = 'kelu-pm-sidebar-width';
export const SIDEBAR_DEFAULT_WIDTH = 300;
export const SIDEBAR_MIN_WIDTH = 200;
export const SIDEBAR_MAX_WIDTH = 520;
export const ENV_MANAGER_TAB_ID = 'env-manager-tab';

async function submitName(model: WorkspacePageModel, target: NamePromptTarget, name: string): Promise<void> {
  switch (target.kind) {
    case 'project':
      await model.createProject.mutateAsync({ name, color: accentColor() });
      // The tree shows the new project without waiting for its live-sync event.
      void model.refetch();
      toast.success('Project created');
      return;
    case 'folder':
      await model.createFolderM.mutateAsync({ projectId: target.projectId, name });
      model.setExpanded((e) => ({ ...e, [`project:${target.projectId}`]: true }));
      toast.success('Folder created');
      return;
    case 'childFolder':
      await model.createChildM.mutateAsync({ folderId: target.folderId, name });
      model.setExpanded((e) => ({ ...e, [`folder:${target.folderId}`]: true }));
      toast.success('Sub-folder created');
      return;
    case 'example': {
      await model.createExampleM.mutateAsync({ requestId: target.requestId, payload: { ...target.payload, name } });
      const { workspace } = model;
      if (workspace && target.folderId !== undefined) {
        const keys = expandedKeysFor(workspace, target.folderId, target.requestId);
        model.setExpanded((e) => ({ ...e, ...keys }));
      }
      toast.success('Example saved');
      return;
    }
    case 'duplicate-request':
      await model.duplicateRequestM.mutateAsync({
        folderId: target.folderId,
        requestId: target.requestId,
        name,
        folder_id: target.folderId,
      });
      toast.success('Request duplicated');
      return;
    case 'duplicate-example':
      await model.duplicateExampleM.mutateAsync({
        requestId: target.requestId,
        exampleId: target.exampleId,
        name,
        request_id: target.requestId,
      });
      toast.success('Example duplicated');
      return;
  }
}

/** The 36 px strip above the tab bar: the workspace's name and its actions. */
export function WorkspaceToolbar({ model }: { model: WorkspacePageModel }) {
  const noWorkspace = model.activeId === null;
  const isInvited = model.activeWorkspaceMeta?.isInvited === true;
  const activeCount = model.envs.length;
  const selectedFolder = model.selection?.kind === 'folder' ? model.selection.folderId : null;
  const workspaceName = model.workspace?.name ?? model.activeWorkspaceMeta?.name ?? '';
  const openDocs = () => {
    const search = model.activeId !== null ? `?workspace=${encodeURIComponent(String(model.activeId))}` : '';
    model.navigate(`/export-docs${search}`);
  };
  return (
    <div className="pm-toolbar">
      <span className="pm-toolbar__name" title={workspaceName}>
        {workspaceName}
      </span>
      <div className="pm-toolbar__actions">
        <InstalledVersionBadge />
        <button
          type="button"
          className="pm-toolbar__btn"
          disabled={noWorkspace}
          onClick={() => model.setImportOpen(true)}
        >
          <FileUp size={14} aria-hidden />
          Import
        </button>
        <button
          type="button"
          className="pm-toolbar__btn"
          data-tour="environments-btn"
          disabled={noWorkspace}
          onClick={model.openEnvironmentsManager}
        >
          <Layers size={14} aria-hidden />
          Environments
          {activeCount > 0 && (
            <span className="pm-toolbar__badge" aria-label={`${activeCount} active variables`}>
              {activeCount}
            </span>
          )}
        </button>
        <button
          type="button"
          className="pm-toolbar__btn"
          data-tour="export-docs-btn"
          disabled={noWorkspace || isInvited}
          onClick={openDocs}
        >
          <FileText size={14} aria-hidden />
          Generate docs
        </button>
        {selectedFolder !== null && (
          <button type="button" className="pm-toolbar__btn" onClick={() => model.handleAddRequest(selectedFolder)}>
            <FilePlus size={14} aria-hidden />
            New request
          </button>
        )}
      </div>
    </div>
  );
}

export function DeleteConfirmation({ model }: { model: WorkspacePageModel }) {
  const intent = model.treeDeleteIntent;
  // The confirmation follows the delete's own progress, so a second Enter cannot send it twice.
  const deleting =
    model.deleteProject.isPending ||
    model.deleteFolderM.isPending ||
    model.deleteChildM.isPending ||
    model.deleteRequestM.isPending ||
    model.deleteExampleM.isPending;
  const confirm = async () => {
    if (!intent) return;
    switch (intent.kind) {
      case 'request':
        await model.handleDeleteRequest(intent.folderId, intent.requestId);
        break;
      case 'folder':
        await model.handleDeleteFolder(intent.folderId, intent.parent);
        break;
      case 'project':
        await model.handleDeleteProject(intent.projectId);
        break;
      case 'example':
        await model.handleDeleteExample({ requestId: intent.requestId, exampleId: intent.exampleId });
        break;
    }
  };
  return (
    <ConfirmDialog
      isOpen={intent !== null}
      title={deleteIntentTitle(intent)}
      description={deleteIntentMessage(intent) ?? undefined}
      confirmLabel="Delete"
      cancelLabel="Cancel"
      confirmColor="danger"
      isConfirmLoading={deleting}
      onOpenChange={(open) => {
        if (!open) model.setTreeDeleteIntent(null);
      }}
      onConfirm={confirm}
    />
  );
}

function Dialogs({ model }: { model: WorkspacePageModel }) {
  const pending = model.pendingCloseTab;
  const saving = model.updateRequestM.isPending || model.createRequestM.isPending || model.updateExampleM.isPending;
  const target = model.namePromptTarget;
  const config = model.namePromptConfig;
  return (
    <>
      <ImportCollectionModal
        isOpen={model.importOpen}
        workspaceId={model.activeId}
        workspaceName={model.workspace?.name ?? model.activeWorkspaceMeta?.name ?? null}
        onClose={() => model.setImportOpen(false)}
      />
      <ExportSavedModal
        isOpen={model.exportDoneOpen}
        filePath={model.exportDonePath}
        projectName={model.exportDoneProjectName}
        onClose={() => {
          model.setExportDoneOpen(false);
          model.setExportDonePath(null);
          model.setExportDoneProjectName(null);
        }}
      />
      <UnsavedChangesDialog
        isOpen={pending !== null}
        title="Unsaved changes"
        description={
          pending?.exampleId !== undefined && pending?.exampleId !== null
            ? 'This example has unsaved changes. Save before closing?'
            : 'This request has unsaved changes. Save before closing?'
        }
        isSaving={saving}
        onOpenChange={(open) => {
          if (!open) model.setPendingCloseTab(null);
        }}
        onDiscard={() => {
          // The dialog has cleared the waiting tab by now; this render still knows it.
          const tab = pending ?? model.pendingCloseTabRef.current;
          model.setPendingCloseTab(null);
          if (tab) model.discardAndCloseTab(tab);
        }}
        onSaveAndClose={async () => {
          const tab = pending ?? model.pendingCloseTabRef.current;
          if (!tab) return true;
          const ok = await model.handleSave(tab);
          if (!ok) return false;
          model.setPendingCloseTab(null);
          model.performCloseTab(tab);
          return true;
        }}
      />
      <UnsavedChangesDialog
        isOpen={model.pendingCloseEnv}
        title="Unsaved changes"
        description="Environment variables have unsaved changes. Save before closing?"
        isSaving={model.envSaving}
        onOpenChange={(open) => {
          if (!open) model.setPendingCloseEnv(false);
        }}
        onDiscard={() => {
          model.envDiscardRef.current?.();
          model.setPendingCloseEnv(false);
          model.closeEnvironmentsManager();
        }}
        onSaveAndClose={async () => {
          const save = model.envSaveShortcutRef.current;
          const ok = save ? await save() : false;
          if (!ok) return false;
          model.setPendingCloseEnv(false);
          model.closeEnvironmentsManager();
          return true;
        }}
      />
      <DeleteConfirmation model={model} />
      {target && config && (
        <NamePromptDialog
          key={namePromptKey(target)}
          isOpen
          title={config.title}
          description={config.description}
          initialValue={config.initialValue}
          placeholder={config.placeholder}
          submitLabel={config.submitLabel}
          cancelLabel="Cancel"
          isSubmitting={model.namePromptSubmitPending}
          onOpenChange={(open) => {
            if (!open) model.setNamePromptTarget(null);
          }}
          onSubmit={async (name) => {
            const current = model.namePromptTarget;
            if (!current || model.activeId === null) return;
            try {
              await submitName(model, current, name);
            } catch (e) {
              toast.error(apiErrorMessage(e));
              throw e;
            }
          }}
        />
      )}
      <AutoRequestDialog
        isOpen={model.autoRequestOpen}
        workspace={model.workspace}
        workspaceId={model.activeId}
        environments={model.envs}
        onClose={() => model.setAutoRequestOpen(false)}
      />
    </>
  );
}

/** The main window drawn from the page model. */
export function AppLayout({ model }: { model: WorkspacePageModel }) {
  const extraTab = model.environmentsOpen
    ? {
        id: ENV_MANAGER_TAB_ID,
        title: 'Environments',
        isActive: model.environmentsTabActive,
        onSelect: model.openEnvironmentsManager,
        onClose: model.requestCloseEnvironmentsManager,
      }
    : null;
  return (
    <EnvironmentProvider
      environments={model.envs}
      allEnvironments={model.allCurrentProjectEnvironments}
      projectId={model.currentProjectIdForEnvironments}
    >
      <div className="pm-app pm-layout" data-testid="workspace-page">
        {model.isBootstrapping && <AppLoadingSkeleton />}
        <AppHeader />
        <LiveSyncBanner />
        <div className="pm-layout__row">
          {model.showUnavailableFullPage ? (
            <WorkspaceUnavailablePage
              workspaceId={model.activeId}
              workspaceName={model.activeWorkspaceMeta?.name ?? null}
              isRetrying={model.isFetching}
              onRetryWorkspace={() => void model.refetch()}
            />
          ) : (
            <>
              <ResizablePanel
                className="pm-layout__sidebar"
                direction="horizontal"
                edge="end"
                defaultSize={SIDEBAR_DEFAULT_WIDTH}
                minSize={SIDEBAR_MIN_WIDTH}
                maxSize={SIDEBAR_MAX_WIDTH}
                storageKey={SIDEBAR_WIDTH_KEY}
              >
                <div className="pm-layout__tree" data-tour="sidebar-tree">
                  <SidebarTree
                    workspace={model.workspace}
                    isLoading={model.isWorkspaceDetailLoading}
                    isError={model.isError}
                    selection={model.selection}
                    expanded={model.expanded}
                    canPaste={model.canPasteTree}
                    canReorder={model.canReorderTree}
                    isSavingFolderOrder={model.isSavingFolder}
                    onToggle={model.onToggle}
                    onSelectProject={model.onSelectProject}
                    onSelectFolder={model.onSelectFolder}
                    onSelectRequest={model.onSelectRequest}
                    onOpenExample={model.onOpenExample}
                    onAddProject={model.handleAddProject}
                    onRenameProject={model.handleRenameProject}
                    onRenameFolder={model.handleRenameFolder}
                    onRenameRequest={model.handleRenameRequest}
                    onRenameExample={model.handleRenameExample}
                    onTreeAction={model.handleTreeAction}
                    onQueueDelete={model.setTreeDeleteIntent}
                    onCopySelection={model.handleCopySelection}
                    onPasteSelection={model.handlePasteSelection}
                    onMoveTreeItem={model.handleMoveTreeItem}
                    onReorderRequests={model.handleReorderRequests}
                  />
                </div>
              </ResizablePanel>
              <main className="pm-layout__main">
                <WorkspaceToolbar model={model} />
                <TabBar
                  onSelectTab={model.handleTabSelect}
                  onCloseTab={model.handleCloseTabRequest}
                  projectId={model.currentProjectIdForEnvironments}
                  extraTab={extraTab}
                />
                <div className="pm-layout__body">{model.renderBody()}</div>
              </main>
            </>
          )}
        </div>
        <Dialogs model={model} />
      </div>
    </EnvironmentProvider>
  );
}

import { QueryClient } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { fixtureTree } from '../../model/tree/treeFixture';
import type { TreeActionTarget } from '../../model/tree/types';
import { useTabsStore } from '../tabs/useTabsStore';
import { createBlankRequest } from '../../model';
import type { Workspace } from '../../model/types';

const toast = { error: vi.fn(), success: vi.fn() };
vi.mock('sonner', () => ({
  toast: { error: (m: string) => toast.error(m), success: (m: string) => toast.success(m) },
}));
const saveJsonFile = vi.fn();
vi.mock('../../base/files/saveJsonFile', () => ({ saveJsonFile: (...a: unknown[]) => saveJsonFile(...a) }));

const { useTreeActions, TREE_RENAME_EVENT } = await import('./useTreeActions');

const mutation = (impl: (v: unknown) => unknown = () => ({})) => ({
  mutateAsync: vi.fn(async (v: unknown) => impl(v)),
  isPending: false,
});

function setup(tree: Workspace | null = fixtureTree()) {
  const qc = new QueryClient();
  if (tree) qc.setQueryData(workspaceQueryKey(1), tree);
  const args = {
    activeId: 1,
    workspace: tree,
    queryClient: qc,
    selection: null,
    setSelection: vi.fn(),
    setExpanded: vi.fn(),
    activeTab: null,
    replaceTabs: vi.fn((tabs, active) => useTabsStore.getState().replaceTabs(tabs, active)),
    addTab: vi.fn((f) => useTabsStore.getState().addTab(f)),
    closeTab: vi.fn((id) => useTabsStore.getState().closeTab(id)),
    setTabSaved: vi.fn(),
    onSelectRequest: vi.fn(),
    setImportOpen: vi.fn(),
    setExportDoneOpen: vi.fn(),
    setExportDonePath: vi.fn(),
    setExportDoneProjectName: vi.fn(),
    restoreResponseState: vi.fn(),
    createProject: mutation(),
    updateProject: mutation(),
    deleteProject: mutation(),
    createFolderM: mutation(),
    updateFolderM: mutation(),
    deleteFolderM: mutation(),
    createChildM: mutation(),
    updateChildM: mutation(),
    deleteChildM: mutation(),
    createRequestM: mutation(() => ({ id: 555, name: 'Users' })),
    updateRequestM: mutation(),
    deleteRequestM: mutation(),
    createExampleM: mutation(),
    updateExampleM: mutation(),
    deleteExampleM: mutation(),
    duplicateRequestM: mutation(),
    duplicateExampleM: mutation(),
    exportProjectM: mutation(() => ({ info: { name: 'Accounts' } })),
    reorderRequests: vi.fn(),
  };
  const hook = renderHook(() => useTreeActions(args as never));
  return { args, hook, qc };
}

beforeEach(() => {
  toast.error.mockReset();
  toast.success.mockReset();
  saveJsonFile.mockReset();
  useTabsStore.getState().reset();
});

const W: TreeActionTarget = { type: 'workspace' };
const P: TreeActionTarget = { type: 'project', projectId: 1 };
const P2: TreeActionTarget = { type: 'project', projectId: 2 };
const F: TreeActionTarget = { type: 'folder', folderId: 10 };
const F12: TreeActionTarget = { type: 'folder', folderId: 12 };
const R: TreeActionTarget = { type: 'request', requestId: 110, folderId: 11 };
const R404: TreeActionTarget = { type: 'request', requestId: 999, folderId: 11 };
const E: TreeActionTarget = { type: 'example', exampleId: 7, requestId: 110, folderId: 11 };

describe('the menu command table', () => {
  it.each([
    ['new-project', W, { kind: 'project' }],
    ['new-folder', P, { kind: 'folder', projectId: 1 }],
    ['new-folder', F, { kind: 'childFolder', folderId: 10 }],
    ['new-folder', W, { kind: 'folder', projectId: 1 }],
    ['duplicate', R, { kind: 'duplicate-request', folderId: 11, requestId: 110 }],
    ['duplicate', E, { kind: 'duplicate-example', requestId: 110, exampleId: 7, initialValue: 'Happy (copy)' }],
  ] as const)('%s on %o prompts for %o', (action, target, prompt) => {
    const { hook } = setup();
    act(() => hook.result.current.handleTreeAction(action, target));
    expect(hook.result.current.namePromptTarget).toEqual(prompt);
  });

  it.each([
    ['new-folder', W, 'Create a project first.', { ...fixtureTree(), projects: [] }],
    ['new-request', P2, 'Add a folder to this project first.', undefined],
    [
      'new-request',
      W,
      'Create a project and folder first.',
      { ...fixtureTree(), projects: [fixtureTree().projects[1]] },
    ],
    ['new-example', R404, 'Request not found.', undefined],
    ['new-example', F12, 'Add a request in this folder first.', undefined],
    ['copy', P, 'Projects cannot be copied. Copy a folder or request instead.', undefined],
  ] as const)('%s on %o refuses with "%s"', (action, target, message, tree) => {
    const { hook } = setup((tree as Workspace | undefined) ?? fixtureTree());
    act(() => hook.result.current.handleTreeAction(action, target));
    expect(toast.error).toHaveBeenCalledWith(message);
    expect(hook.result.current.namePromptTarget).toBeNull();
  });

  it.each([
    [P, 'project:1'],
    [F, 'folder:10'],
    [R, 'request:110'],
    [E, 'example:7'],
  ] as const)('rename on %o sends the rename event %s', (target, key) => {
    const { hook } = setup();
    const seen: unknown[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener(TREE_RENAME_EVENT, listener);
    act(() => hook.result.current.handleTreeAction('rename', target));
    window.removeEventListener(TREE_RENAME_EVENT, listener);
    expect(seen).toEqual([{ key }]);
  });

  it('new-example on a request whose tab is not active opens it, then prompts "Success"', () => {
    const { hook, args } = setup();
    act(() => hook.result.current.handleTreeAction('new-example', R));
    expect(args.onSelectRequest).toHaveBeenCalledWith({ requestId: 110, folderId: 11 });
    expect(hook.result.current.namePromptTarget).toMatchObject({ kind: 'example', requestId: 110, folderId: 11 });
    expect(hook.result.current.namePromptConfig?.initialValue).toBe('Success');
  });

  it('delete sets the intent; import opens the dialog', () => {
    const { hook, args } = setup();
    act(() => hook.result.current.handleTreeAction('delete', F));
    expect(hook.result.current.treeDeleteIntent).toMatchObject({ kind: 'folder', folderId: 10, name: 'Users' });
    act(() => hook.result.current.handleTreeAction('import-collection', W));
    expect(args.setImportOpen).toHaveBeenCalledWith(true);
  });

  it('copy of a folder fills the clipboard and Paste becomes possible', () => {
    const { hook } = setup();
    act(() => hook.result.current.handleTreeAction('copy', F));
    expect(toast.success).toHaveBeenCalledWith('Folder copied');
    expect(hook.result.current.canPasteTree).toBe(true);
  });
});

describe('new request', () => {
  it('opens a "pending-" tab named after the folder and gives it the created id', async () => {
    const { hook, args } = setup();
    await act(async () => hook.result.current.handleTreeAction('new-request', F));
    const [tab] = useTabsStore.getState().tabs;
    expect(tab.id).toMatch(/^pending-\d+$/);
    expect(tab.title).toBe('Users');
    expect(tab.request?.method).toBe('GET');
    expect(args.setTabSaved).toHaveBeenCalledWith(tab.id, 555, 'Users');
  });

  it('takes the highest id among same-named requests when the reply names none', async () => {
    const tree = fixtureTree();
    tree.projects[0].folders[1].requests.push({ id: 300, name: 'Billing' }, { id: 301, name: 'Billing' });
    const { hook, args } = setup(tree);
    args.createRequestM.mutateAsync.mockResolvedValue({});
    await act(async () => hook.result.current.handleTreeAction('new-request', { type: 'folder', folderId: 20 }));
    expect(args.setTabSaved).toHaveBeenCalledWith(expect.stringMatching(/^pending-/), 301, 'Billing');
  });

  it('closes the tab when the create fails', async () => {
    const { hook, args } = setup();
    args.createRequestM.mutateAsync.mockRejectedValue(new Error('Nope'));
    await act(async () => hook.result.current.handleTreeAction('new-request', F));
    expect(useTabsStore.getState().tabs).toEqual([]);
    expect(toast.error).toHaveBeenCalledWith('Nope');
  });
});

describe('move', () => {
  it('a failed request move puts the request back in the cache', async () => {
    const { hook, args, qc } = setup();
    args.updateRequestM.mutateAsync.mockRejectedValue(new Error('Server error'));
    await act(async () =>
      hook.result.current.handleMoveTreeItem(
        { kind: 'request', requestId: 200, folderId: 20 },
        { kind: 'folder', folderId: 10 },
      ),
    );
    const t = qc.getQueryData<Workspace>(workspaceQueryKey(1))!;
    expect(t.projects[0].folders[1].requests.map((r) => r.id)).toEqual([200]);
    expect(t.projects[0].folders[0].requests.map((r) => r.id)).toEqual([100, 101]);
    expect(toast.error).toHaveBeenCalledWith('Server error');
  });

  it('a request move re-points its open tabs and keeps the active tab', async () => {
    const { hook } = setup();
    const id = useTabsStore.getState().addTab({ title: 'Invoices', requestId: 200, folderId: 20 });
    await act(async () =>
      hook.result.current.handleMoveTreeItem(
        { kind: 'request', requestId: 200, folderId: 20 },
        { kind: 'folder', folderId: 10 },
      ),
    );
    expect(useTabsStore.getState().tabs[0].folderId).toBe(10);
    expect(useTabsStore.getState().activeTabId).toBe(id);
    expect(toast.success).toHaveBeenCalledWith('Request moved');
  });
});

describe('delete', () => {
  it('a folder takes the tabs of its subtree and its clean drafts; other drafts stay', async () => {
    const { hook } = setup();
    const s = useTabsStore.getState();
    s.addTab({ title: 'Audit log', requestId: 110, folderId: 11 });
    s.addTab({ title: 'draft', folderId: 12 });
    s.addTab({ title: 'Invoices', requestId: 200, folderId: 20 });
    s.addTab({ title: 'elsewhere', folderId: 20 });
    await act(async () => hook.result.current.handleDeleteFolder(10, { kind: 'project', projectId: 1 }));
    expect(useTabsStore.getState().tabs.map((t) => t.title)).toEqual(['Invoices', 'elsewhere']);
    expect(toast.success).toHaveBeenCalledWith('Folder deleted');
  });

  it('a draft with unsaved edits under the folder stays open, with its edits, until the user answers', async () => {
    const { hook, args } = setup();
    const asked: string[] = [];
    Object.assign(args, { handleCloseTabRequest: vi.fn((t: { id: string }) => asked.push(t.id)) });
    const s = useTabsStore.getState();
    s.addTab({ title: 'Audit log', requestId: 110, folderId: 11 });
    const draft = s.addTab({
      title: 'typed',
      folderId: 12,
      isDirty: true,
      request: { ...createBlankRequest('typed'), url: 'http://mine.test' },
    });
    s.addTab({ title: 'Invoices', requestId: 200, folderId: 20 });
    await act(async () => hook.result.current.handleDeleteFolder(11, { kind: 'folder', folderId: 10 }));
    expect(useTabsStore.getState().tabs.map((t) => t.title)).toEqual(['typed', 'Invoices']);
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ isDirty: true, request: { url: 'http://mine.test' } });
    expect(asked).toEqual([draft]);
  });
});

describe('export', () => {
  it('a cancelled save dialog shows no toast and no dialog', async () => {
    const { hook, args } = setup();
    saveJsonFile.mockResolvedValue({ status: 'cancelled' });
    await act(async () => hook.result.current.handleTreeAction('export-project', P));
    expect(saveJsonFile).toHaveBeenCalledWith('Accounts-export.json', { info: { name: 'Accounts' } });
    expect(args.setExportDoneOpen).not.toHaveBeenCalled();
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('a saved file opens the export dialog with its path', async () => {
    const { hook, args } = setup();
    saveJsonFile.mockResolvedValue({ status: 'saved', path: '/home/u/Accounts-export.json' });
    await act(async () => hook.result.current.handleTreeAction('export-project', P));
    expect(args.setExportDonePath).toHaveBeenCalledWith('/home/u/Accounts-export.json');
    expect(args.setExportDoneProjectName).toHaveBeenCalledWith('Accounts');
    expect(args.setExportDoneOpen).toHaveBeenCalledWith(true);
    expect(toast.success).toHaveBeenCalledWith('Project exported');
  });
});

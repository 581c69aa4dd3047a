import { QueryClient, type UseQueryResult } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { dispatchAppEvent, OPEN_AUTO_REQUEST_EVENT } from '../../base/appEvents';
import type { ExampleRecord, Workspace } from '../../model/types';
import { fixtureTree } from '../../model/tree/treeFixture';
import { forgetKeptUnsavedTabs } from './keptUnsavedTabs';
import { OPEN_TABS_KEY, readOpenTabs, saveOpenTabs } from './tabPersistence';
import { type ExampleDetailHook, useTabController } from './useTabController';
import { useTabsStore } from './useTabsStore';

// Workspace 1: project 1 (requests 100, 101 in folder 10; 110 with example 7 in folder 11; 200
// in folder 20) and project 3 (request 300 in folder 30). Workspace 2: project 5 (request 500).
function tree1(): Workspace {
  const t = fixtureTree();
  t.projects[0].folders[0].children[0].requests[0].examples = [
    { id: 7, request_id: 110, name: 'Happy', method: 'POST', url: '/audit?x=1', status: '200' },
  ];
  t.projects.push({
    id: 3,
    name: 'Other',
    color: '',
    environments: [],
    folders: [
      { id: 30, name: 'Misc', children: [], requests: [{ id: 300, name: 'Other req', url: '/o', examples: [] }] },
    ],
  });
  return t;
}
function tree2(): Workspace {
  return {
    id: 2,
    slug: 'two',
    name: 'Two',
    environments: [],
    projects: [
      {
        id: 5,
        name: 'Five',
        color: '',
        environments: [],
        folders: [
          { id: 50, name: 'F', children: [], requests: [{ id: 500, name: 'Five req', url: '/5', examples: [] }] },
        ],
      },
    ],
  };
}

const s = () => useTabsStore.getState();
const ids = () => s().tabs.map((t) => t.id);
const titles = () =>
  s()
    .tabs.filter((t) => !t.isHidden)
    .map((t) => t.title);
const activeTitle = () => s().tabs.find((t) => t.id === s().activeTabId)?.title;

let detail: { data?: ExampleRecord };
const useExampleDetail: ExampleDetailHook = () => ({ data: detail.data }) as UseQueryResult<ExampleRecord>;

let client: QueryClient;
let trees: Record<number, Workspace>;
const onWorkspaceChange = vi.fn();
const setEnvironmentsTabActive = vi.fn();

function mount(activeId: number | null = 1) {
  return renderHook(
    ({ activeId: id }: { activeId: number | null }) =>
      useTabController({
        activeId: id,
        workspace: id === null ? undefined : trees[id],
        queryClient: client,
        useExampleDetail,
        onWorkspaceChange,
        setEnvironmentsTabActive,
      }),
    { initialProps: { activeId } },
  );
}

beforeEach(() => {
  localStorage.clear();
  forgetKeptUnsavedTabs();
  s().reset();
  detail = {};
  client = new QueryClient();
  trees = { 1: tree1(), 2: tree2() };
  client.setQueryData(workspaceQueryKey(1), trees[1]);
  onWorkspaceChange.mockReset();
  setEnvironmentsTabActive.mockReset();
});
afterEach(cleanup);

describe('opening from the tree', () => {
  it('opens a request tab, activates it on a second select, and shows a tab hidden behind its examples', () => {
    const { result } = mount();
    expect(result.current.currentProjectIdForEnvironments).toBeNull();
    act(() => result.current.onSelectRequest({ requestId: 100, folderId: 10 }));
    expect(titles()).toEqual(['List users']);
    expect(result.current.currentProjectIdForEnvironments).toBe(1);
    expect(result.current.expanded).toMatchObject({ 'project:1': true, 'folder:10': true });
    expect(setEnvironmentsTabActive).toHaveBeenCalledWith(false);
    const first = s().tabs[0];
    expect(first).toMatchObject({ requestId: 100, folderId: 10, projectId: 1, isDirty: false });

    act(() => result.current.onSelectRequest({ requestId: 101, folderId: 10 }));
    act(() => result.current.onSelectRequest({ requestId: 100, folderId: 10 }));
    expect(titles()).toEqual(['List users', 'Create']);
    expect(activeTitle()).toBe('List users');

    act(() => result.current.onOpenExample({ exampleId: 7, requestId: 110, folderId: 11 }));
    expect(s().tabs.map((t) => [t.title, t.isHidden ?? false])).toEqual([
      ['List users', false],
      ['Create', false],
      ['Audit log', true],
      ['Happy', false],
    ]);
    expect(activeTitle()).toBe('Happy');
    const ex = s().tabs[3];
    expect(ex.request?.method).toBe('POST');
    expect(ex.baselineExampleResponse).toBeNull();
    expect(result.current.expanded['req:110']).toBe(true);

    act(() => result.current.onSelectRequest({ requestId: 110, folderId: 11 }));
    expect(s().tabs[2].isHidden).toBe(false);
    expect(activeTitle()).toBe('Audit log');
  });

  it('an edit of the open request does not render its owner; anything else about the tab does', async () => {
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useTabController({ activeId: 1, workspace: trees[1], queryClient: client, useExampleDetail });
    });
    act(() => result.current.onSelectRequest({ requestId: 100, folderId: 10 }));
    await waitFor(() => expect(s().activeTabId).not.toBeNull());
    const tabId = s().activeTabId!;
    const [before, tabs] = [renders, result.current.tabs];
    act(() => s().updateTabRequest(tabId, { url: '/typed' }));
    act(() => s().updateTabRequest(tabId, { body: '{"typed":1}' }));
    expect(renders).toBe(before);
    expect(result.current.tabs).toBe(tabs);
    expect(s().tabs[0]).toMatchObject({ isDirty: true, request: { url: '/typed' } });
    act(() => s().setTabEditorSubTab(tabId, 'body'));
    expect(renders).toBeGreaterThan(before);
    expect(result.current.activeTab?.editorSubTab).toBe('body');
  });

  it('an example tab takes the full example once its detail arrives, unless it is dirty', () => {
    const { result, rerender } = mount();
    act(() => result.current.onOpenExample({ exampleId: 7, requestId: 110, folderId: 11 }));
    const tabId = s().activeTabId!;
    expect(s().tabs.find((t) => t.id === tabId)?.request?.headers).toEqual([]);
    detail = {
      data: {
        id: 7,
        request_id: 110,
        name: 'Happy',
        method: 'POST',
        url: '/audit?x=1',
        headers: JSON.stringify([{ key: 'X-Full', value: '1', disabled: false, order: 1, status: 1 }]),
        body_type: 'json',
        body: '{"a":1}',
      },
    };
    rerender({ activeId: 1 });
    const tab = s().tabs.find((t) => t.id === tabId)!;
    expect(tab.request?.headers.map((h) => h.key)).toEqual(['X-Full']);
    expect(tab.request?.body).toBe('{"a":1}');
    expect(tab.isDirty).toBe(false);
    expect(tab.sourceExamples?.find((e) => e.id === 7)?.body).toBe('{"a":1}');
    const cached = client.getQueryData<Workspace>(workspaceQueryKey(1));
    expect(cached?.projects[0].folders[0].children[0].requests[0].examples?.[0].body).toBe('{"a":1}');

    act(() => s().updateTabRequest(tabId, { body: '{"a":2}' }));
    detail = { data: { ...detail.data!, body: '{"a":3}' } };
    rerender({ activeId: 1 });
    expect(s().tabs.find((t) => t.id === tabId)?.request?.body).toBe('{"a":2}');
  });
});

describe('closing', () => {
  it('a dirty tab waits for the prompt; Discard puts the service copy back before hiding', () => {
    const { result } = mount();
    act(() => result.current.onSelectRequest({ requestId: 110, folderId: 11 }));
    act(() => result.current.onOpenExample({ exampleId: 7, requestId: 110, folderId: 11 }));
    const requestTab = s().tabs[0];
    act(() => s().updateTabRequest(requestTab.id, { url: '/edited' }));

    act(() => result.current.handleCloseTabRequest(s().tabs[0]));
    expect(result.current.pendingCloseTab?.id).toBe(requestTab.id);
    expect(result.current.pendingCloseTabRef.current?.id).toBe(requestTab.id);
    expect(ids()).toHaveLength(2);

    act(() => result.current.discardAndCloseTab(result.current.pendingCloseTab!));
    const hidden = s().tabs.find((t) => t.id === requestTab.id)!;
    expect(hidden.isHidden).toBe(true);
    expect(hidden.isDirty).toBe(false);
    expect(hidden.request?.url).toBe('/audit');
    // the selection follows the new active tab, here the example
    expect(result.current.selection).toEqual({ kind: 'example', exampleId: 7, requestId: 110, folderId: 11 });

    act(() => result.current.handleCloseTabRequest(s().tabs[1]));
    expect(s().tabs).toEqual([]);
    expect(result.current.selection).toBeNull();
  });

  // The strip, a menu or a shortcut may hold a copy of the tab from before the latest edit or save.
  it.each([
    { case: 'edited since the copy was taken', edit: true, asks: true },
    { case: 'saved since the copy was taken', edit: false, asks: false },
  ])('a close through an out-of-date copy asks by the tab as it is now: $case', ({ edit, asks }) => {
    const { result } = mount();
    act(() => result.current.onSelectRequest({ requestId: 100, folderId: 10 }));
    const tabId = s().activeTabId!;
    if (!edit) act(() => s().updateTabRequest(tabId, { url: '/edited' }));
    const stale = s().tabs[0];
    if (edit) act(() => s().updateTabRequest(tabId, { url: '/edited' }));
    else act(() => s().setTabSaved(tabId, 100, 'List users'));

    act(() => result.current.handleCloseTabRequest(stale));
    if (asks) {
      expect(ids()).toEqual([tabId]);
      // The prompt's Save & Close saves what the tab holds now, not the copy's request.
      expect(result.current.pendingCloseTab).toMatchObject({ id: tabId, isDirty: true, request: { url: '/edited' } });
      expect(result.current.pendingCloseTabRef.current?.request?.url).toBe('/edited');
    } else {
      expect(result.current.pendingCloseTab).toBeNull();
      expect(ids()).toEqual([]);
    }
  });

  it('after a close the tree selects the new active tab, and nothing for a draft', () => {
    const { result } = mount();
    act(() => result.current.onSelectRequest({ requestId: 100, folderId: 10 }));
    act(() => s().addTab({ id: 'draft', title: 'New Request', projectId: 1, request: s().tabs[0].request }));
    act(() => result.current.onSelectRequest({ requestId: 200, folderId: 20 }));
    act(() => result.current.handleCloseTabRequest(s().tabs[2]));
    expect(activeTitle()).toBe('New Request');
    expect(result.current.selection).toBeNull();
    act(() => result.current.handleCloseTabRequest(s().tabs[1]));
    expect(result.current.selection).toEqual({ kind: 'request', requestId: 100, folderId: 10 });
  });
});

describe('projects and workspaces', () => {
  it('restores the project saved last at start, without a click, with its active tab', () => {
    saveOpenTabs(1, 3, [{ id: 'o', title: 'x', isDirty: false, requestId: 300, folderId: 30 }], 'o', trees[1]);
    saveOpenTabs(
      1,
      1,
      [
        { id: 'a', title: 'x', isDirty: false, requestId: 100, folderId: 10 },
        { id: 'b', title: 'x', isDirty: false, requestId: 200, folderId: 20 },
      ],
      'a',
      trees[1],
    );
    // The first render already shows them: the window is not drawn once without its tabs.
    const shown: (string | undefined)[] = [];
    const { result } = renderHook(() => {
      const controller = useTabController({
        activeId: 1,
        workspace: trees[1],
        queryClient: client,
        useExampleDetail,
        onWorkspaceChange,
        setEnvironmentsTabActive,
      });
      shown.push(controller.activeTabForCurrentProject?.id);
      return controller;
    });
    expect(shown[0]).toBe('a');
    expect(ids()).toEqual(['a', 'b']);
    expect(s().activeTabId).toBe('a');
    expect(result.current.currentProjectIdForEnvironments).toBe(1);
    expect(result.current.activeTabForCurrentProject?.id).toBe('a');
  });

  it('a workspace still loading at start restores its tabs once it arrives', () => {
    saveOpenTabs(1, 1, [{ id: 'a', title: 'x', isDirty: false, requestId: 100, folderId: 10 }], 'a', trees[1]);
    const loaded = trees[1];
    delete trees[1];
    const { result, rerender } = mount();
    expect(ids()).toEqual([]);
    trees[1] = loaded;
    rerender({ activeId: 1 });
    expect(ids()).toEqual(['a']);
    expect(result.current.activeTabForCurrentProject?.id).toBe('a');
  });

  it('selecting in another project swaps the tabs and keeps an unsaved edit for the return', async () => {
    const { result } = mount();
    act(() => result.current.onSelectRequest({ requestId: 100, folderId: 10 }));
    const tabId = s().activeTabId!;
    act(() => s().updateTabRequest(tabId, { url: '/unsaved' }));

    act(() => result.current.onSelectRequest({ requestId: 300, folderId: 30 }));
    expect(titles()).toEqual(['Other req']);
    expect(readOpenTabs(1, 1)?.tabs.map((r) => r.id)).toEqual([tabId]);

    act(() => result.current.onSelectProject(1));
    expect(ids()).toEqual([tabId]);
    const back = s().tabs[0];
    expect(back.isDirty).toBe(true);
    expect(back.request?.url).toBe('/unsaved');
    expect(back.baselineRequest?.url).toBe('{{base}}/users');
    // and project 3's tab was saved on the way
    await waitFor(() => expect(readOpenTabs(1, 3)?.activeTabId).not.toBeUndefined());
  });

  it('a workspace switch saves per project, empties everything, and the way back restores', () => {
    const { result, rerender } = mount();
    act(() => result.current.onSelectRequest({ requestId: 101, folderId: 10 }));
    act(() => result.current.onSelectRequest({ requestId: 200, folderId: 20 }));
    const edited = s().activeTabId!;
    act(() => s().updateTabRequest(edited, { name: 'Edited name' }));
    act(() => result.current.setExpanded({ 'folder:99': true }));
    onWorkspaceChange.mockReset();

    client.setQueryData(workspaceQueryKey(2), trees[2]);
    rerender({ activeId: 2 });
    expect(s().tabs).toEqual([]);
    expect(result.current.selection).toBeNull();
    expect(result.current.expanded).toEqual({});
    expect(onWorkspaceChange).toHaveBeenCalledTimes(1);
    const map = JSON.parse(localStorage.getItem(OPEN_TABS_KEY)!);
    expect(map['1:1'].activeTabId).toBe(edited);
    expect(Object.keys(map).some((k) => k.startsWith('2:'))).toBe(false);

    act(() => result.current.onSelectRequest({ requestId: 500, folderId: 50 }));
    expect(titles()).toEqual(['Five req']);

    rerender({ activeId: 1 });
    expect(titles()).toEqual(['Create', 'Invoices']);
    expect(s().activeTabId).toBe(edited);
    const back = s().tabs.find((t) => t.id === edited)!;
    expect([back.isDirty, back.request?.name]).toEqual([true, 'Edited name']);
  });

  it('a selection the tree no longer has is cleared', () => {
    const { result, rerender } = mount();
    act(() => result.current.onSelectRequest({ requestId: 101, folderId: 10 }));
    trees[1] = tree1();
    trees[1].projects[0].folders[0].requests = trees[1].projects[0].folders[0].requests.filter((r) => r.id !== 101);
    rerender({ activeId: 1 });
    expect(result.current.selection).toBeNull();
  });
});

it('the auto-request event opens the dialog', () => {
  const { result } = mount();
  act(() => dispatchAppEvent(OPEN_AUTO_REQUEST_EVENT));
  expect(result.current.autoRequestOpen).toBe(true);
});

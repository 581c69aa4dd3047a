import { act, cleanup, render, screen } from '@testing-library/react';
import { useEffect, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBlankRequest } from '../../model/requestModel';
import type { RequestModel, Workspace } from '../../model/types';
import { useTabsStore, type EditorTab } from '../tabs/useTabsStore';
import { responsePanelConfigs } from '../response/placement';
import { emptyDisplayEntry } from '../response/displayEntry';
import { createSendView } from '../send/sendView';
import { defaultExampleResponse } from '../send/useRequestExecution';

// Each stand-in counts its mounts, so a test sees whether a key made it start afresh, and its
// renders, so a test sees what a key typed reaches.
const mounts = vi.hoisted(() => ({
  bar: 0,
  editor: 0,
  viewer: 0,
  last: {} as Record<string, unknown>,
  renders: { bar: 0, editor: 0, viewer: 0 },
}));

function useMountCount(name: 'bar' | 'editor' | 'viewer') {
  useEffect(() => {
    mounts.renders[name] += 1;
  });
  useEffect(() => {
    mounts[name] += 1;
  }, [name]);
}

vi.mock('../editor/UrlBar', () => ({
  UrlBar: (props: Record<string, unknown>) => {
    useMountCount('bar');
    mounts.last.bar = props;
    return <div data-testid="url-bar" />;
  },
}));
vi.mock('../editor/RequestEditor', () => ({
  RequestEditor: (props: Record<string, unknown>) => {
    useMountCount('editor');
    mounts.last.editor = props;
    return <div data-testid="request-editor" />;
  },
}));
vi.mock('../response/ResponseViewer', () => ({
  ResponseViewer: (props: Record<string, unknown>) => {
    useMountCount('viewer');
    mounts.last.viewer = props;
    return <div data-testid="response-viewer" />;
  },
}));
vi.mock('../environments/EnvironmentsEditor', () => ({
  EnvironmentsEditor: () => <div data-testid="environments-editor" />,
}));
// The overview stand-ins count their renders and keep the commands they were given last.
const pages = vi.hoisted(() => ({
  renders: { project: 0, folder: 0 },
  last: {} as Record<string, Record<string, (...args: unknown[]) => void>>,
}));
type PageProps = Record<string, (...args: unknown[]) => void>;
vi.mock('../overviews', () => ({
  WorkspaceOverview: ({ workspace }: { workspace: Workspace | null }) => (
    <div data-testid="workspace-overview">{workspace?.name}</div>
  ),
  ProjectOverview: ({ project, ...commands }: { project: { name: string } } & PageProps) => {
    pages.renders.project += 1;
    pages.last.project = commands;
    return <div data-testid="project-overview">{project.name}</div>;
  },
  FolderOverview: ({ folder, ...commands }: { folder: { name: string } } & PageProps) => {
    pages.renders.folder += 1;
    pages.last.folder = commands;
    return <div data-testid="folder-overview">{folder.name}</div>;
  },
}));

import { mainBodyKind, requestViewKeys, WorkspaceMainView, type WorkspaceMainViewValues } from './WorkspaceMainView';

const tree: Workspace = {
  id: 1,
  slug: 'w',
  name: 'Team',
  environments: [],
  projects: [
    {
      id: 10,
      name: 'Shop',
      color: null,
      environments: [],
      folders: [{ id: 100, name: 'Orders', children: [], requests: [] }],
    },
  ],
};

const request = createBlankRequest('List orders');
const tab = (over: Partial<EditorTab> = {}): EditorTab =>
  ({ id: 't1', title: 'List orders', request, isDirty: false, requestId: 5, folderId: 100, ...over }) as EditorTab;

const noop = () => {};

function values(over: Partial<WorkspaceMainViewValues> = {}): WorkspaceMainViewValues {
  return {
    activeId: 1,
    workspace: tree,
    isWorkspaceDetailLoading: false,
    resolvedTheme: 'dark',
    selection: null,
    environmentsOpen: false,
    environmentsTabActive: false,
    environmentsPayload: '[]',
    environmentsRevision: 0,
    currentProjectIdForEnvironments: 10,
    currentProjectForEnvironments: null,
    isEnvironmentActive: () => true,
    handleToggleEnvironmentActive: noop,
    registerEnvSaveShortcut: noop,
    registerEnvDiscard: noop,
    setEnvDirty: noop,
    setEnvSaving: noop,
    openEnvironmentsManager: noop,
    activeTabId: null,
    activeTabForCurrentProject: undefined,
    editorRequest: undefined,
    activeExample: undefined,
    isExampleLoading: false,
    setTabEditorSubTab: noop,
    onSelectFolder: noop,
    onSelectRequest: noop,
    handleAddProject: noop,
    handleAddFolderToProject: noop,
    handleAddChildFolder: noop,
    handleAddRequest: noop,
    isSaving: false,
    isCreatingExample: false,
    sendView: createSendView(emptyDisplayEntry()),
    dirty: false,
    responsePlacement: 'bottom',
    responsePanelConfig: responsePanelConfigs.bottom,
    responsePanelSize: 320,
    setResponsePanelSize: noop,
    responseModelTabActive: false,
    setResponseModelTabActive: noop,
    handleEditorChange: noop,
    handleExampleResponseChange: noop,
    handleCancelSend: noop,
    handleSave: async () => true,
    handleSend: noop,
    handleSaveAsExample: noop,
    ...over,
  };
}

function Body({ v }: { v: WorkspaceMainViewValues }): ReactNode {
  return <>{WorkspaceMainView(v).renderBody()}</>;
}

beforeEach(() => {
  mounts.bar = 0;
  mounts.editor = 0;
  mounts.viewer = 0;
  mounts.last = {};
  mounts.renders = { bar: 0, editor: 0, viewer: 0 };
  pages.renders = { project: 0, folder: 0 };
  pages.last = {};
});
afterEach(cleanup);

describe('renderBody', () => {
  const withTab = { activeTabId: 't1', activeTabForCurrentProject: tab(), editorRequest: request };
  // Each row holds for the cases above it too, so the first case that applies wins.
  const cases: [string, Partial<WorkspaceMainViewValues>, string, string][] = [
    [
      'environments open and shown, before everything else',
      { environmentsOpen: true, environmentsTabActive: true, activeId: null, ...withTab },
      'environments',
      'environments-editor',
    ],
    ['no active workspace', { environmentsOpen: true, activeId: null, ...withTab }, 'no-workspace', ''],
    [
      'the tree is loading',
      { isWorkspaceDetailLoading: true, workspace: null, ...withTab },
      'loading',
      'editor-skeleton',
    ],
    [
      'an active tab of the current project with a request',
      { ...withTab, selection: { kind: 'project', projectId: 10 } },
      'request',
      'url-bar',
    ],
    [
      'a selected project found in the tree',
      { selection: { kind: 'project', projectId: 10 } },
      'project',
      'project-overview',
    ],
    [
      'a selected folder found in the tree',
      { selection: { kind: 'folder', folderId: 100 } },
      'folder',
      'folder-overview',
    ],
    [
      'a selected project the tree lacks',
      { selection: { kind: 'project', projectId: 99 } },
      'workspace-overview',
      'workspace-overview',
    ],
    [
      'a tab of another project',
      { activeTabId: 't1', activeTabForCurrentProject: undefined },
      'workspace-overview',
      'workspace-overview',
    ],
    ['nothing selected', {}, 'workspace-overview', 'workspace-overview'],
  ];

  it.each(cases)('%s', async (_name, over, kind, testId) => {
    const v = values(over);
    expect(mainBodyKind(v)).toBe(kind);
    render(<Body v={v} />);
    // The environments editor comes from its own chunk.
    if (testId) expect(await screen.findByTestId(testId)).toBeInTheDocument();
    else {
      expect(screen.getByRole('heading', { name: 'No workspace selected' })).toBeInTheDocument();
      expect(screen.getByText('Create a workspace to start organizing your requests.')).toBeInTheDocument();
    }
  });

  it('asks for the create dialog from the empty state', async () => {
    const heard = vi.fn();
    window.addEventListener('kelu-open-create-workspace', heard);
    render(<Body v={values({ activeId: null })} />);
    screen.getByRole('button', { name: 'Create workspace' }).click();
    expect(heard).toHaveBeenCalledTimes(1);
    window.removeEventListener('kelu-open-create-workspace', heard);
  });

  it('gives the editor equal-width sections only with the response at the side', () => {
    const { rerender } = render(<Body v={values(withTab)} />);
    expect(mounts.last.editor).toMatchObject({
      equalWidthTabs: false,
      editorSubTab: 'params',
      inputHistoryKeyPrefix: 'tab:t1:v0',
    });
    rerender(
      <Body v={values({ ...withTab, responsePlacement: 'right', responsePanelConfig: responsePanelConfigs.right })} />,
    );
    expect(mounts.last.editor).toMatchObject({ equalWidthTabs: true });
    expect(mounts.last.bar).toMatchObject({ urlHistoryKey: 'tab:t1:v0:url' });
  });

  it("shows an example tab's stored response until a live one exists", () => {
    const example = {
      id: 7,
      request_id: 5,
      name: 'Ok',
      response: '{"a":1}',
      response_info: {
        status: 201,
        statusText: 'Created',
        timeMs: 3,
        sizeBytes: 7,
        headers: {},
        contentType: 'application/json',
      },
    };
    const exTab = tab({ id: 'e1', exampleId: 7 });
    const v = values({
      activeTabId: 'e1',
      activeTabForCurrentProject: exTab,
      editorRequest: request,
      activeExample: example as never,
    });
    render(<Body v={v} />);
    expect(mounts.last.viewer).toMatchObject({ isExample: true, response: { status: 201, statusText: 'Created' } });
    const live = {
      status: 200,
      statusText: 'OK',
      ok: true,
      timeMs: 1,
      sizeBytes: 1,
      headers: {},
      body: 'x',
      contentType: '',
    };
    act(() => v.sendView.setState({ shown: { ...emptyDisplayEntry(), response: live } }));
    expect(mounts.last.viewer).toMatchObject({ response: live, canSaveAsExample: false });
  });
});

describe('request view keys', () => {
  it.each([
    ['another tab', { id: 't2' }, { bar: 2, editor: 2, viewer: 2 }],
    ['a newer revision of the same tab', { requestRevision: 1 }, { bar: 2, editor: 2, viewer: 1 }],
    ['the same tab now saved under another request', { requestId: 6 }, { bar: 1, editor: 1, viewer: 2 }],
    ['an example of the request', { exampleId: 9 }, { bar: 1, editor: 1, viewer: 2 }],
    ['a title change only', { title: 'Renamed' }, { bar: 1, editor: 1, viewer: 1 }],
  ] as const)('%s', (_name, change, expected) => {
    const first = tab();
    const v = (t: EditorTab) => values({ activeTabId: t.id, activeTabForCurrentProject: t, editorRequest: request });
    const { rerender } = render(<Body v={v(first)} />);
    rerender(<Body v={v({ ...first, ...change } as EditorTab)} />);
    expect({ bar: mounts.bar, editor: mounts.editor, viewer: mounts.viewer }).toEqual(expected);
  });

  it('keys a draft viewer as a draft', () => {
    expect(requestViewKeys(tab({ requestId: undefined }))).toEqual({ bar: 't1:0', editor: 't1:0', viewer: 't1:draft' });
  });
});

describe('a key typed in the request', () => {
  const store = () => useTabsStore.getState();
  const lastRequest = (part: 'bar' | 'editor' | 'viewer') => (mounts.last[part] as { request: RequestModel }).request;

  function show(over: Partial<WorkspaceMainViewValues> = {}) {
    store().replaceTabs([tab({ baselineRequest: request })], 't1');
    const shown = store().tabs[0];
    return values({ activeTabId: 't1', activeTabForCurrentProject: shown, editorRequest: shown.request, ...over });
  }
  afterEach(() => store().reset());

  it('reaches the bar and the editor from the store, with the unsaved flag, and not the response pane', () => {
    render(<Body v={show()} />);
    const before = { ...mounts.renders };
    act(() => store().updateTabRequest('t1', { url: 'https://api.test/typed' }));
    expect(lastRequest('bar').url).toBe('https://api.test/typed');
    expect(lastRequest('editor').url).toBe('https://api.test/typed');
    expect(mounts.last.bar).toMatchObject({ dirty: true });
    expect(mounts.renders.viewer).toBe(before.viewer);
    expect(lastRequest('viewer').url).toBe('');
    // Typed back to what was loaded: clean again.
    act(() => store().updateTabRequest('t1', { url: '' }));
    expect(mounts.last.bar).toMatchObject({ dirty: false });
    expect([mounts.bar, mounts.editor, mounts.viewer]).toEqual([1, 1, 1]);
  });

  it("reaches the response pane while it shows the request's models", () => {
    render(<Body v={show({ responseModelTabActive: true })} />);
    act(() => store().updateTabRequest('t1', { body: '{"typed":true}' }));
    expect(lastRequest('viewer').body).toBe('{"typed":true}');
  });

  it('an example tab is unsaved while its response differs from the stored one', () => {
    render(<Body v={show({ exampleResponseDirty: true })} />);
    expect(mounts.last.bar).toMatchObject({ dirty: true });
  });
});

describe('a send', () => {
  function showWithView() {
    const view = createSendView(emptyDisplayEntry());
    render(
      <Body
        v={values({ activeTabId: 't1', activeTabForCurrentProject: tab(), editorRequest: request, sendView: view })}
      />,
    );
    return view;
  }

  it('renders the Send button and the response pane from the controller view, not the editor', () => {
    const view = showWithView();
    const before = { ...mounts.renders };
    act(() => view.setState({ isSending: true, sendingTabId: 't1' }));
    expect(mounts.last.bar).toMatchObject({ isSending: true });
    expect(mounts.last.viewer).toMatchObject({ isSending: true, response: null });
    const answer = { ...defaultExampleResponse(), body: '{}' };
    act(() =>
      view.setState({ isSending: false, sendingTabId: null, shown: { ...emptyDisplayEntry(), response: answer } }),
    );
    expect(mounts.last.bar).toMatchObject({ isSending: false });
    expect(mounts.last.viewer).toMatchObject({ isSending: false, response: answer, canSaveAsExample: true });
    expect(mounts.renders.editor).toBe(before.editor);
  });

  it("does not show another tab's send as this tab's", () => {
    const view = showWithView();
    act(() => view.setState({ isSending: true, sendingTabId: 'other' }));
    expect(mounts.last.bar).toMatchObject({ isSending: false });
    expect(mounts.last.viewer).toMatchObject({ isSending: false });
  });
});

describe('the overview pages', () => {
  // A copy of the tree: the same records as `tree` hold, in new objects.
  const copy = (): Workspace => structuredClone(tree);

  it('a project page renders again only for another tree, and its commands reach the page model', () => {
    const addFolder = vi.fn();
    const onSelectFolder = vi.fn();
    const v = (over: Partial<WorkspaceMainViewValues> = {}) =>
      values({
        selection: { kind: 'project', projectId: 10 },
        handleAddFolderToProject: addFolder,
        onSelectFolder,
        ...over,
      });
    const { rerender } = render(<Body v={v()} />);
    rerender(<Body v={v({ isCreatingExample: true })} />);
    rerender(<Body v={v({ selection: { kind: 'project', projectId: 10 } })} />);
    expect(pages.renders.project).toBe(1);

    pages.last.project.onAddFolder();
    pages.last.project.onSelectFolder(100);
    expect(addFolder).toHaveBeenCalledWith(10);
    expect(onSelectFolder).toHaveBeenCalledWith(100);

    rerender(<Body v={v({ workspace: copy() })} />);
    expect(pages.renders.project).toBe(2);
  });

  it('a folder page renders again only for another tree, and its commands carry the folder', () => {
    const addRequest = vi.fn();
    const addChild = vi.fn();
    const onSelectRequest = vi.fn();
    const v = (over: Partial<WorkspaceMainViewValues> = {}) =>
      values({
        selection: { kind: 'folder', folderId: 100 },
        handleAddRequest: addRequest,
        handleAddChildFolder: addChild,
        onSelectRequest,
        ...over,
      });
    const { rerender } = render(<Body v={v()} />);
    rerender(<Body v={v({ isSaving: true })} />);
    expect(pages.renders.folder).toBe(1);

    pages.last.folder.onAddRequest();
    pages.last.folder.onAddSubFolder();
    pages.last.folder.onOpenRequest(7);
    expect(addRequest).toHaveBeenCalledWith(100);
    expect(addChild).toHaveBeenCalledWith(100);
    expect(onSelectRequest).toHaveBeenCalledWith({ requestId: 7, folderId: 100 });

    rerender(<Body v={v({ workspace: copy() })} />);
    expect(pages.renders.folder).toBe(2);
  });
});

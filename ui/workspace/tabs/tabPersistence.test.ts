import { beforeEach, describe, expect, it } from 'vitest';
import { requestFromServer } from '../../model/requestModel';
import type { Workspace } from '../../model/types';
import { fixtureTree } from '../../model/tree/treeFixture';
import {
  LEGACY_OPEN_TABS_KEY,
  OPEN_TABS_KEY,
  lastOpenTabsProject,
  readOpenTabs,
  restoreOpenTabs,
  saveOpenTabs,
  saveOpenTabsAllProjects,
  tabProjectId,
} from './tabPersistence';
import { keepUnsavedTabsOfWorkspace, withKeptUnsavedTabs } from './keptUnsavedTabs';
import type { EditorTab } from './useTabsStore';

// Project 1 holds requests 100, 101, 110 (with example 7) and 200; project 3 holds request 300.
function tree(): Workspace {
  const t = fixtureTree();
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

const requestTab = (id: string, requestId: number, folderId: number, extra: Partial<EditorTab> = {}): EditorTab => ({
  id,
  title: `T${requestId}`,
  isDirty: false,
  requestId,
  folderId,
  request: requestFromServer({ id: requestId, name: `T${requestId}` }),
  ...extra,
});

const stored = () => JSON.parse(localStorage.getItem(OPEN_TABS_KEY) ?? 'null');

beforeEach(() => localStorage.clear());

describe('saving', () => {
  it('writes refs in member order, leaves out missing values and keeps other entries', () => {
    localStorage.setItem(OPEN_TABS_KEY, JSON.stringify({ '9:9': { tabs: [], activeTabId: null } }));
    const tabs = [
      requestTab('a', 100, 10, { editorSubTab: 'headers', isDirty: true }),
      requestTab('b', 300, 30),
      { id: 'd', title: 'Draft', isDirty: true, projectId: 1 },
      { id: 'loose', title: 'No project', isDirty: false },
    ];
    saveOpenTabs(1, 1, tabs, 'zz', tree());
    const map = stored();
    expect(map['9:9']).toEqual({ tabs: [], activeTabId: null });
    expect(JSON.stringify(map['1:1'])).toBe(
      JSON.stringify({
        tabs: [
          { id: 'a', title: 'T100', requestId: 100, folderId: 10, projectId: 1, editorSubTab: 'headers' },
          { id: 'd', title: 'Draft', projectId: 1 },
          { id: 'loose', title: 'No project' },
        ],
        activeTabId: 'zz',
      }),
    );
  });

  it('per project on a workspace switch: active id of the group, else its last visible tab', () => {
    const tabs = [
      requestTab('a', 100, 10),
      requestTab('h', 101, 10, { isHidden: true }),
      requestTab('b', 300, 30),
      requestTab('c', 300, 30, { id: 'c' }),
      { id: 'loose', title: 'x', isDirty: false },
    ];
    saveOpenTabsAllProjects(1, tabs, 'b', tree());
    const map = stored();
    expect(Object.keys(map)).toEqual(['1:1', '1:3']);
    expect(map['1:1'].activeTabId).toBe('a');
    expect(map['1:1'].tabs.map((r: { id: string }) => r.id)).toEqual(['a', 'h']);
    expect(map['1:3'].activeTabId).toBe('b');
    expect(lastOpenTabsProject(1, tree())).toBe(3);
  });

  it('the project saved last comes first when asked which project to return to', () => {
    saveOpenTabs(1, 3, [], null, tree());
    saveOpenTabs(1, 1, [], null, tree());
    saveOpenTabs(2, 3, [], null, tree());
    expect(lastOpenTabsProject(1, tree())).toBe(1);
    saveOpenTabs(1, 3, [], null, tree());
    expect(lastOpenTabsProject(1, tree())).toBe(3);
    // a project the tree no longer has is passed over
    saveOpenTabs(1, 99, [], null, tree());
    expect(lastOpenTabsProject(1, tree())).toBe(3);
    expect(lastOpenTabsProject(5, tree())).toBeUndefined();
  });

  it('tabProjectId: own project, else the folder in the tree, else none', () => {
    expect(tabProjectId({ projectId: 7, folderId: 10 }, tree())).toBe(7);
    expect(tabProjectId({ folderId: 30 }, tree())).toBe(3);
    expect(tabProjectId({ folderId: 30 })).toBeUndefined();
    expect(tabProjectId({ folderId: 999 }, tree())).toBeUndefined();
  });
});

describe('reading what the key holds', () => {
  const entry = { tabs: [{ id: 'a', requestId: 100 }], activeTabId: 'a' };
  it.each([
    { name: 'nothing stored', v2: null, v1: null, expected: null },
    { name: 'not JSON', v2: '{oops', v1: null, expected: null },
    { name: 'JSON but a list', v2: '[1,2]', v1: null, expected: null },
    { name: 'JSON null', v2: 'null', v1: null, expected: null },
    { name: 'entry without a list of tabs', v2: JSON.stringify({ '1:1': { tabs: 'a' } }), v1: null, expected: null },
    { name: 'entry that is a number', v2: JSON.stringify({ '1:1': 5 }), v1: null, expected: null },
    { name: 'the current key', v2: JSON.stringify({ '1:1': entry }), v1: null, expected: entry },
    { name: 'only the older key', v2: null, v1: JSON.stringify({ '1:1': entry }), expected: entry },
    {
      name: 'the current key wins even when empty',
      v2: JSON.stringify({}),
      v1: JSON.stringify({ '1:1': entry }),
      expected: null,
    },
    {
      name: 'foreign refs are dropped, odd members ignored',
      v2: JSON.stringify({
        '1:1': {
          tabs: [
            7,
            null,
            { id: 3 },
            { id: '' },
            { id: 'a', requestId: '100', folderId: 'x', isHidden: 'yes', editorSubTab: 'nope' },
          ],
          activeTabId: 42,
        },
      }),
      v1: null,
      expected: { tabs: [{ id: 'a', requestId: 100 }], activeTabId: null },
    },
  ])('$name', ({ v2, v1, expected }) => {
    if (v2 !== null) localStorage.setItem(OPEN_TABS_KEY, v2);
    if (v1 !== null) localStorage.setItem(LEGACY_OPEN_TABS_KEY, v1);
    expect(readOpenTabs(1, 1)).toEqual(expected);
    // and restoring whatever was read never throws
    expect(() => restoreOpenTabs(tree(), readOpenTabs(1, 1))).not.toThrow();
  });

  it('the older key is read until the first save, then the current key holds the entries', () => {
    localStorage.setItem(
      LEGACY_OPEN_TABS_KEY,
      JSON.stringify({ '1:3': { tabs: [{ id: 'x', requestId: 300 }], activeTabId: 'x' } }),
    );
    expect(readOpenTabs(1, 3)?.activeTabId).toBe('x');
    saveOpenTabs(1, 1, [requestTab('a', 100, 10)], 'a', tree());
    expect(stored()['1:3'].activeTabId).toBe('x');
    localStorage.setItem(LEGACY_OPEN_TABS_KEY, JSON.stringify({ '1:3': { tabs: [], activeTabId: 'changed' } }));
    expect(readOpenTabs(1, 3)?.activeTabId).toBe('x');
    expect(localStorage.getItem(LEGACY_OPEN_TABS_KEY)).toContain('changed');
  });

  it('a corrupt value is overwritten by the next save', () => {
    localStorage.setItem(OPEN_TABS_KEY, 'garbage');
    saveOpenTabs(1, 1, [requestTab('a', 100, 10)], 'a', tree());
    expect(Object.keys(stored())).toEqual(['1:1']);
  });

  it('a refused write is ignored', () => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('QuotaExceededError');
    };
    try {
      expect(() => saveOpenTabs(1, 1, [requestTab('a', 100, 10)], 'a', tree())).not.toThrow();
    } finally {
      Storage.prototype.setItem = original;
    }
  });
});

describe('restoring', () => {
  it('a request tab, an example tab of another request and a draft', () => {
    const entry = {
      tabs: [
        { id: 'a', title: 'old', requestId: 100, folderId: 10, projectId: 1, editorSubTab: 'body' as const },
        { id: 'ex', title: 'old ex', requestId: 110, exampleId: 7 },
        { id: 'd', title: 'Draft', projectId: 1 },
        { id: 'gone', requestId: 999 },
        { id: 'gone-ex', requestId: 110, exampleId: 70 },
      ],
      activeTabId: 'd',
    };
    const { tabs, activeTabId } = restoreOpenTabs(tree(), entry);
    expect(tabs.map((t) => t.id)).toEqual(['a', 'ex', 'parent-110']);
    const [a, ex, parent] = tabs;
    expect(a).toMatchObject({
      title: 'List users',
      requestId: 100,
      folderId: 10,
      projectId: 1,
      isDirty: false,
      editorSubTab: 'body',
    });
    expect(a.baselineRequest).toEqual(a.request);
    expect(a.baselineRequest).not.toBe(a.request);
    expect(ex).toMatchObject({
      title: 'Happy',
      requestId: 110,
      exampleId: 7,
      folderId: 11,
      projectId: 1,
      isDirty: false,
    });
    expect(ex.request?.id).toBe('ex:7');
    expect(ex.request?.url).toBe('/audit');
    expect(ex.baselineRequest).toBeUndefined();
    expect(ex.isHidden).toBeUndefined();
    expect(parent).toMatchObject({ title: 'Audit log', requestId: 110, folderId: 11, projectId: 1, isHidden: true });
    expect(parent.sourceExamples?.map((e) => e.id)).toEqual([7]);
    // the saved active id named the dropped draft: the last visible tab, never the hidden parent
    expect(activeTabId).toBe('ex');
  });

  it('a hidden request tab comes back hidden and serves as the example parent', () => {
    const { tabs, activeTabId } = restoreOpenTabs(tree(), {
      tabs: [
        { id: 'r', requestId: 110, isHidden: true },
        { id: 'ex', requestId: 110, exampleId: 7 },
      ],
      activeTabId: 'ex',
    });
    expect(tabs.map((t) => [t.id, t.isHidden ?? false])).toEqual([
      ['r', true],
      ['ex', false],
    ]);
    expect(activeTabId).toBe('ex');
  });

  it('titles fall back to the ref when the record has no name; nothing restores to no active tab', () => {
    const t = tree();
    t.projects[0].folders[1].requests[0].name = '';
    expect(
      restoreOpenTabs(t, { tabs: [{ id: 'i', title: 'Saved title', requestId: 200 }], activeTabId: null }).tabs[0]
        .title,
    ).toBe('Saved title');
    expect(restoreOpenTabs(t, { tabs: [{ id: 'x', requestId: 5 }], activeTabId: 'x' })).toEqual({
      tabs: [],
      activeTabId: null,
    });
    expect(restoreOpenTabs(t, null)).toEqual({ tabs: [], activeTabId: null });
  });

  it('round trip: saved tabs restore with the same ids, order, hidden flags and active tab', () => {
    const tabs = restoreOpenTabs(tree(), {
      tabs: [
        { id: 'r1', requestId: 101 },
        { id: 'p', requestId: 110, isHidden: true },
        { id: 'e', requestId: 110, exampleId: 7, editorSubTab: 'headers' },
        { id: 'r2', requestId: 200 },
      ],
      activeTabId: 'e',
    });
    saveOpenTabs(1, 1, tabs.tabs, tabs.activeTabId, tree());
    const again = restoreOpenTabs(tree(), readOpenTabs(1, 1));
    expect(again.tabs.map((t) => [t.id, t.isHidden ?? false, t.editorSubTab])).toEqual(
      tabs.tabs.map((t) => [t.id, t.isHidden ?? false, t.editorSubTab]),
    );
    expect(again.activeTabId).toBe('e');
  });
});

describe('unsaved edits kept for the run', () => {
  it('come back over the restored tabs, drafts in their place, and only once', () => {
    const edited = requestTab('a', 100, 10, { isDirty: true, projectId: 1 });
    edited.request = { ...edited.request!, url: 'https://edited' };
    const draft: EditorTab = { id: 'd', title: 'Draft', isDirty: true, projectId: 1 };
    const clean = requestTab('b', 101, 10, { projectId: 1 });
    const other = requestTab('o', 300, 30, { isDirty: true, projectId: 3 });
    const all = [edited, draft, clean, other];
    saveOpenTabs(1, 1, all, 'a', tree());
    keepUnsavedTabsOfWorkspace(1, all, tree(), 1);

    const entry = readOpenTabs(1, 1);
    const merged = withKeptUnsavedTabs(1, 1, restoreOpenTabs(tree(), entry), entry);
    expect(merged.tabs.map((t) => t.id)).toEqual(['a', 'd', 'b']);
    expect(merged.tabs[0].request?.url).toBe('https://edited');
    expect(merged.tabs[0].isDirty).toBe(true);
    expect(merged.activeTabId).toBe('a');

    const second = withKeptUnsavedTabs(1, 1, restoreOpenTabs(tree(), entry), entry);
    expect(second.tabs.map((t) => t.id)).toEqual(['a', 'b']);
    expect(second.tabs[0].isDirty).toBe(false);

    // the other project's edit waits for its own project
    const third = withKeptUnsavedTabs(1, 3, restoreOpenTabs(tree(), null), null);
    expect(third.tabs.map((t) => t.id)).toEqual(['o']);
  });
});

import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { createBlankRequest } from '../../model/requestModel';
import type { RequestModel } from '../../model/types';
import {
  type EditorTab,
  newTabId,
  sameTabOutsideEdits,
  sameTabsOutsideEdits,
  useLiveTab,
  useTabsOutsideEdits,
  useTabsStore,
} from './useTabsStore';

const store = () => useTabsStore.getState();

function req(name = 'Req', url = 'https://api.test/x'): RequestModel {
  return { ...createBlankRequest(name), id: `srv:${name}`, url };
}

// Compact tab codes: "r1" request tab of request 1, "e5/1" example 5 of request 1, "d" draft;
// a trailing "h" hides it. The code is also the tab id.
function tab(code: string): EditorTab {
  const hidden = code.endsWith('h');
  const body = hidden ? code.slice(0, -1) : code;
  const base: EditorTab = {
    id: code,
    title: code,
    isDirty: false,
    request: req(code),
    ...(hidden && { isHidden: true }),
  };
  if (body.startsWith('r')) return { ...base, requestId: Number(body.slice(1)) };
  if (body.startsWith('e')) {
    const [ex, rq] = body.slice(1).split('/');
    return { ...base, exampleId: Number(ex), requestId: Number(rq) };
  }
  return base;
}

function seed(specs: string[], active: string | null) {
  store().replaceTabs(specs.map(tab), active);
}

const ids = () => store().tabs.map((t) => t.id);

beforeEach(() => store().reset());

describe('closeTab', () => {
  it.each([
    // strip, active, closed, resulting strip, resulting active
    { strip: ['r1', 'r2', 'r3'], active: 'r2', close: 'r2', tabs: ['r1', 'r3'], next: 'r1' },
    { strip: ['r1', 'r2', 'r3'], active: 'r1', close: 'r1', tabs: ['r2', 'r3'], next: 'r2' },
    { strip: ['r1', 'r2', 'r3'], active: 'r3', close: 'r1', tabs: ['r2', 'r3'], next: 'r3' },
    { strip: ['r1'], active: 'r1', close: 'r1', tabs: [], next: null },
    { strip: ['r1h', 'r2'], active: 'r2', close: 'r2', tabs: ['r1h'], next: null },
    // nearest visible on the left skips hidden tabs
    { strip: ['r1', 'r2h', 'r3'], active: 'r3', close: 'r3', tabs: ['r1', 'r2h'], next: 'r1' },
    // a request tab with an example tab open is hidden, the first example tab becomes active
    {
      strip: ['r1', 'e5/1', 'e6/1'],
      active: 'r1',
      close: 'r1',
      tabs: ['r1', 'e5/1', 'e6/1'],
      next: 'e5/1',
      hidden: ['r1'],
    },
    // the last example tab removes its hidden request tab; the nearest visible on the left wins
    { strip: ['r2', 'r1h', 'e5/1'], active: 'e5/1', close: 'e5/1', tabs: ['r2'], next: 'r2' },
    // one of two example tabs keeps the hidden request tab
    { strip: ['r1h', 'e5/1', 'e6/1'], active: 'e6/1', close: 'e6/1', tabs: ['r1h', 'e5/1'], next: 'e5/1' },
    // example of another request leaves this hidden tab alone
    { strip: ['r1h', 'e5/1', 'e7/2'], active: 'e7/2', close: 'e7/2', tabs: ['r1h', 'e5/1'], next: 'e5/1' },
    // unknown id: nothing changes
    { strip: ['r1', 'r2'], active: 'r1', close: 'zz', tabs: ['r1', 'r2'], next: 'r1' },
    // a draft closes like a request tab
    { strip: ['d', 'r1'], active: 'd', close: 'd', tabs: ['r1'], next: 'r1' },
  ] as { strip: string[]; active: string; close: string; tabs: string[]; next: string | null; hidden?: string[] }[])(
    '$strip closing $close (active $active)',
    ({ strip, active, close, tabs, next, hidden }) => {
      seed(strip, active);
      store().closeTab(close);
      expect(ids()).toEqual(tabs);
      for (const id of hidden ?? []) expect(store().tabs.find((t) => t.id === id)?.isHidden).toBe(true);
      expect(store().activeTabId).toBe(next);
    },
  );
  it('hides then removes: request tab behind its example, then the example closed', () => {
    seed(['r2', 'r1', 'e5/1'], 'r1');
    store().closeTab('r1');
    expect(store().tabs.find((t) => t.id === 'r1')?.isHidden).toBe(true);
    expect(store().activeTabId).toBe('e5/1');
    store().closeTab('e5/1');
    expect(ids()).toEqual(['r2']);
    expect(store().activeTabId).toBe('r2');
  });
});

describe('reorderTabs', () => {
  it.each([
    { dragged: 'a', target: 'c', order: ['b', 'c', 'a', 'd'] },
    { dragged: 'd', target: 'b', order: ['a', 'd', 'b', 'c'] },
    { dragged: 'b', target: 'b', order: ['a', 'b', 'c', 'd'] },
    { dragged: 'x', target: 'b', order: ['a', 'b', 'c', 'd'] },
    { dragged: 'a', target: 'x', order: ['a', 'b', 'c', 'd'] },
    { dragged: 'c', target: 'd', order: ['a', 'b', 'd', 'c'] },
  ])('$dragged onto $target', ({ dragged, target, order }) => {
    seed(['a', 'b', 'c', 'd'], 'a');
    const before = store().tabs;
    store().reorderTabs(dragged, target);
    expect(ids()).toEqual(order);
    if (order.join() === 'a,b,c,d') expect(store().tabs).toBe(before);
  });
});

describe('addTab', () => {
  it('starts clean with no baseline, and an edit back to the baseline is clean again', () => {
    const id = store().addTab({ title: 'One', request: req('One'), requestId: 1 });
    expect(id).toMatch(/^[0-9a-z]{7}$/);
    expect(store().activeTabId).toBe(id);
    const t = store().tabs[0];
    expect(t.isDirty).toBe(false);
    expect(t.baselineRequest).toEqual(t.request);
    expect(t.baselineRequest).not.toBe(t.request);

    store().updateTabRequest(id, { url: 'https://api.test/changed' });
    expect(store().tabs[0].isDirty).toBe(true);
    store().updateTabRequest(id, { url: 'https://api.test/x' });
    expect(store().tabs[0].isDirty).toBe(false);
  });

  it('with a different baseline starts dirty; an explicit flag wins', () => {
    store().addTab({ id: 'a', title: 'A', request: req('A', 'u1'), baselineRequest: req('A', 'u2') });
    store().addTab({ id: 'b', title: 'B', request: req('B', 'u1'), baselineRequest: req('B', 'u2'), isDirty: false });
    expect(store().tabs.map((t) => t.isDirty)).toEqual([true, false]);
  });

  it('with the id of an open tab only activates it', () => {
    store().addTab({ id: 'a', title: 'A', request: req('A') });
    store().addTab({ id: 'b', title: 'B', request: req('B') });
    const before = store().tabs;
    store().addTab({ id: 'a', title: 'Changed', request: req('Z', 'other') });
    expect(store().tabs).toBe(before);
    expect(store().tabs[0].title).toBe('A');
    expect(store().activeTabId).toBe('a');
  });

  it('copies the request deeply, so later changes of the caller do not reach the store', () => {
    const r = req('A');
    r.headers = [{ id: 'h', key: 'X', value: '1', enabled: true }];
    store().addTab({ id: 'a', title: 'A', request: r });
    r.headers[0].value = '2';
    expect(store().tabs[0].request?.headers[0].value).toBe('1');
  });
});

describe('edits, saves and lookups', () => {
  it('updateTabRequest with no baseline is dirty; a tab without request is untouched', () => {
    store().replaceTabs(
      [
        { id: 'a', title: 'A', isDirty: false, request: req('A') },
        { id: 'b', title: 'B', isDirty: false },
      ],
      'a',
    );
    store().updateTabRequest('a', { name: 'A' });
    store().updateTabRequest('b', { name: 'X' });
    expect(store().tabs[0].isDirty).toBe(true);
    expect(store().tabs[1]).toEqual({ id: 'b', title: 'B', isDirty: false });
  });

  it('replaceTabRequest sets request and baseline and clears dirty', () => {
    store().addTab({ id: 'a', title: 'A', request: req('A') });
    store().updateTabRequest('a', { url: 'changed' });
    const fresh = req('A', 'server');
    store().replaceTabRequest('a', fresh);
    const t = store().tabs[0];
    expect([t.request?.url, t.baselineRequest?.url, t.isDirty]).toEqual(['server', 'server', false]);
    expect(t.request).not.toBe(fresh);
  });

  it.each([
    { options: undefined, expected: 'old' },
    { options: {}, expected: 'old' },
    { options: { exampleResponseBaseline: 'new' }, expected: 'new' },
    { options: { exampleResponseBaseline: null }, expected: null },
    { options: { exampleResponseBaseline: undefined }, expected: null },
  ])('setTabSaved with $options', ({ options, expected }) => {
    store().addTab({ id: 'a', title: 'Draft', request: req('A'), baselineExampleResponse: 'old' });
    store().updateTabRequest('a', { url: 'edited' });
    store().setTabSaved('a', 42, 'Saved', options);
    const t = store().tabs[0];
    expect(t.requestId).toBe(42);
    expect(t.title).toBe('Saved');
    expect(t.isDirty).toBe(false);
    expect(t.baselineRequest?.url).toBe('edited');
    expect(t.baselineExampleResponse ?? null).toBe(expected);
  });

  it('setTabSaved on a tab without request keeps the old baseline', () => {
    const base = req('A');
    store().replaceTabs([{ id: 'a', title: 'A', isDirty: true, baselineRequest: base }], 'a');
    store().setTabSaved('a', 1, 'A');
    expect(store().tabs[0].baselineRequest).toBe(base);
  });

  it('finds tabs by request and example ids compared as numbers', () => {
    seed(['r1h', 'e5/1', 'r2', 'e6/1'], 'r2');
    expect(store().getTabByRequestId('1')?.id).toBe('r1h');
    expect(store().getTabByRequestId(3)).toBeUndefined();
    expect(store().getTabByExampleId('6')?.id).toBe('e6/1');
    expect(
      store()
        .getExampleTabsForRequest(1)
        .map((t) => t.id),
    ).toEqual(['e5/1', 'e6/1']);
  });

  it('field setters, hide and unhide replace records instead of changing them', () => {
    seed(['r1', 'r2'], 'r1');
    const before = store().tabs;
    const first = before[0];
    store().setTabTitle('r1', 'Renamed');
    store().setTabEditorSubTab('r1', 'headers');
    store().setTabSourceExamples('r1', [{ id: 9, name: 'ok' }]);
    store().setTabDirty('r1', true);
    store().hideTab('r2');
    expect(first.title).toBe('r1');
    expect(before[1].isHidden).toBeUndefined();
    const [a, b] = store().tabs;
    expect([a.title, a.editorSubTab, a.sourceExamples?.[0].id, a.isDirty]).toEqual(['Renamed', 'headers', 9, true]);
    expect(b.isHidden).toBe(true);
    store().unhideTab('r2');
    expect(store().tabs[1].isHidden).toBe(false);
    expect(store().tabs[1]).not.toBe(b);
  });

  it('setActiveTab does not check the id; reset empties', () => {
    seed(['r1'], 'r1');
    store().setActiveTab('nope');
    expect(store().activeTabId).toBe('nope');
    store().reset();
    expect(store().tabs).toEqual([]);
    expect(store().activeTabId).toBeNull();
  });

  it('new ids are seven base-36 characters', () => {
    for (let i = 0; i < 50; i++) expect(newTabId()).toMatch(/^[0-9a-z]{7}$/);
  });
});

describe('what typing changes', () => {
  const base = (): EditorTab => ({ ...tab('r1'), folderId: 10, projectId: 1 });
  // [change, same outside edits]
  const cases: [string, (t: EditorTab) => EditorTab, boolean][] = [
    ['the same record', (t) => t, true],
    ['another working copy', (t) => ({ ...t, request: { ...t.request!, body: '{"a":1}' } }), true],
    ['the dirty flag', (t) => ({ ...t, isDirty: true }), true],
    ['both, as an edit does', (t) => ({ ...t, request: { ...t.request!, url: '/y' }, isDirty: true }), true],
    ['an absent member written as undefined', (t) => ({ ...t, exampleId: undefined }), true],
    ['the title', (t) => ({ ...t, title: 'Renamed' }), false],
    ['a new baseline', (t) => ({ ...t, baselineRequest: { ...t.request! } }), false],
    ['the revision', (t) => ({ ...t, requestRevision: 1 }), false],
    ['the section', (t) => ({ ...t, editorSubTab: 'body' }), false],
    ['the request id', (t) => ({ ...t, requestId: undefined }), false],
    ['hidden', (t) => ({ ...t, isHidden: true }), false],
    ['no request any more', (t) => ({ ...t, request: undefined }), false],
  ];
  it.each(cases)('%s: same outside edits %s', (_name, change, same) => {
    const a = base();
    const b = change(a);
    expect(sameTabOutsideEdits(a, b)).toBe(same);
    expect(sameTabOutsideEdits(b, a)).toBe(same);
    expect(sameTabsOutsideEdits([tab('r2'), a], [tab('r2'), b])).toBe(same);
  });

  it('lists of other lengths or order differ', () => {
    const [a, b] = [tab('r1'), tab('r2')];
    expect(sameTabsOutsideEdits([a, b], [a])).toBe(false);
    expect(sameTabsOutsideEdits([a, b], [b, a])).toBe(false);
  });

  it('the list outside edits stays the same through edits and dirty checks, and follows anything else', () => {
    seed(['r1', 'r2'], 'r1');
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useTabsOutsideEdits();
    });
    const first = result.current;
    act(() => store().updateTabRequest('r1', { body: '{"typed":1}' }));
    act(() => store().setTabDirty('r1', false));
    expect([result.current, renders]).toEqual([first, 1]);
    expect(store().tabs[0].request?.body).toBe('{"typed":1}');
    act(() => store().setTabTitle('r1', 'Renamed'));
    expect(renders).toBe(2);
    expect(result.current.map((t) => t.title)).toEqual(['Renamed', 'r2']);
    // Now it carries the working copy of the moment it was renewed.
    expect(result.current[0].request?.body).toBe('{"typed":1}');
  });

  it('a live tab follows every change of its tab, and only of its tab', () => {
    seed(['r1', 'r2'], 'r1');
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useLiveTab('r1');
    });
    act(() => store().updateTabRequest('r1', { url: '/typed' }));
    expect([result.current?.request?.url, result.current?.isDirty, renders]).toEqual(['/typed', true, 2]);
    act(() => store().updateTabRequest('r2', { url: '/other' }));
    expect(renders).toBe(2);
    act(() => store().closeTab('r1'));
    expect(result.current).toBeUndefined();
  });
});

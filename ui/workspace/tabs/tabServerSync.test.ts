import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { WAIT_TIMEOUT_MS } from '../../testTiming';
import { fetchExample, fetchWorkspace } from '../../cloud/api/endpoints';
import { normalizeWorkspace } from '../../cloud/api/normalizers';
import { getInputHistory, newInputHistory, storeInputHistory } from '../editor/InputHistory';
import type { RecordId, RequestModel, Workspace } from '../../model/types';
import { requestFromServerSyncedParams } from '../../model/urlParams';
import { requestFromServer } from '../../model/requestModel';
import { storedResponseSnapshot } from '../../model/storedResponse';
import { newerServerCopy, useServerCopiesStore } from './serverCopies';
import {
  cancelAllTabRefreshes,
  reconcileTabsWithTree,
  refreshExampleTabsFromServer,
  scheduleTabRefresh,
} from './tabServerSync';
import { type EditorTab, useTabsStore } from './useTabsStore';

vi.mock('../../cloud/api/endpoints', async (original) => ({
  ...(await original<typeof import('../../cloud/api/endpoints')>()),
  fetchExample: vi.fn(),
  fetchWorkspace: vi.fn(),
}));

type Rec = Record<string, unknown>;
const req = (over: Rec = {}) => ({
  id: 1,
  folder_id: 10,
  order: 0,
  name: 'List',
  method: 'GET',
  url: 'https://api.test/items',
  params: '[]',
  headers: '[]',
  body_type: 'none',
  body: '',
  examples: [],
  ...over,
});
const treeWith = (requests: Rec[], folderId = 10, projectId: RecordId = 1): Workspace =>
  normalizeWorkspace({
    id: 7,
    projects: [{ id: projectId, name: 'P', folders: [{ id: folderId, name: 'F', requests }] }],
  });

const model = (over: Rec = {}): RequestModel =>
  requestFromServerSyncedParams(
    normalizeWorkspace({ id: 7, projects: [{ id: 1, folders: [{ id: 10, requests: [req(over)] }] }] }).projects[0]
      .folders[0].requests[0],
  );

function tab(over: Partial<EditorTab> = {}): EditorTab {
  const m = model();
  return {
    id: 't1',
    title: 'List',
    request: m,
    baselineRequest: structuredClone(m),
    isDirty: false,
    requestId: 1,
    folderId: 10,
    projectId: 1,
    sourceExamples: [],
    requestRevision: 0,
    ...over,
  };
}

let qc: QueryClient;
const tabs = () => useTabsStore.getState().tabs;
beforeEach(() => {
  qc = new QueryClient();
  useTabsStore.getState().reset();
  useServerCopiesStore.setState({ newer: {}, asking: null });
});
afterEach(() => cancelAllTabRefreshes());

describe('reconcileTabsWithTree', () => {
  it('lets a clean tab adopt a remote edit and rename, dropping its undo histories over live sync', () => {
    useTabsStore.setState({ tabs: [tab()], activeTabId: 't1' });
    storeInputHistory('tab:t1:v0:url', newInputHistory('https://api.test/items'));
    reconcileTabsWithTree(qc, treeWith([req({ name: 'Renamed', url: 'https://api.test/v2' })]), { fromSocket: true });
    const [t] = tabs();
    expect([t.title, t.request?.url, t.baselineRequest?.url, t.isDirty, t.requestRevision]).toEqual([
      'Renamed',
      'https://api.test/v2',
      'https://api.test/v2',
      false,
      1,
    ]);
    expect(getInputHistory('tab:t1:v0:url', 'x').entries.map((e) => e.value)).toEqual(['x']);
  });

  it('lets a dirty tab keep its request and baseline; title, folder and examples follow, and the newer copy is noted', () => {
    const edited = { ...model(), url: 'https://mine.test' };
    useTabsStore.setState({ tabs: [tab({ request: edited, isDirty: true })], activeTabId: 't1' });
    const example = { id: 100, request_id: 1, name: 'ok' };
    reconcileTabsWithTree(
      qc,
      treeWith([req({ name: 'Theirs', url: 'https://theirs.test', folder_id: 11, examples: [example] })], 11),
    );
    const [t] = tabs();
    expect([t.title, t.folderId, t.request?.url, t.baselineRequest?.url, t.isDirty, t.requestRevision]).toEqual([
      'Theirs',
      11,
      'https://mine.test',
      'https://api.test/items',
      true,
      0,
    ]);
    expect(t.sourceExamples?.map((e) => e.id)).toEqual([100]);
    expect(newerServerCopy('t1')?.url).toBe('https://theirs.test');
  });

  it('notes no newer copy when only the reading of the stored rows or a local file path differs', () => {
    const formBody = JSON.stringify([
      { key: 'doc', value: 'a.txt', type: 'file', disabled: false, order: 1, status: 1 },
    ]);
    const record = req({
      url: 'https://api.test/items?page=2',
      params: '[]',
      body_type: 'multipart_form',
      body: formBody,
    });
    const loaded = requestFromServer(
      normalizeWorkspace({ id: 7, projects: [{ id: 1, folders: [{ id: 10, requests: [record] }] }] }).projects[0]
        .folders[0].requests[0],
    );
    const baseline = { ...loaded, bodyFields: loaded.bodyFields.map((r) => ({ ...r, filePath: '/home/u/a.txt' })) };
    useTabsStore.setState({
      tabs: [tab({ request: { ...baseline, url: 'https://mine.test' }, baselineRequest: baseline, isDirty: true })],
      activeTabId: 't1',
    });
    reconcileTabsWithTree(qc, treeWith([record]));
    expect(newerServerCopy('t1')).toBeUndefined();
  });

  it('closes a clean tab of a deleted request and detaches a dirty one with its edits', () => {
    const edited = { ...model(), url: 'https://mine.test' };
    useTabsStore.setState({
      tabs: [tab(), tab({ id: 't2', requestId: 2, request: edited, isDirty: true })],
      activeTabId: 't2',
    });
    reconcileTabsWithTree(qc, treeWith([]));
    expect(tabs()).toHaveLength(1);
    const [t] = tabs();
    expect(t.id).toBe('t2');
    expect(['requestId', 'exampleId', 'folderId', 'baselineRequest'].filter((k) => k in t)).toEqual([]);
    expect([t.isDirty, t.request?.url]).toEqual([true, 'https://mine.test']);
  });

  it('closes a clean example tab whose example is gone, with its hidden request tab', () => {
    const example = { id: 100, request_id: 1, name: 'ok' };
    useTabsStore.setState({
      tabs: [
        tab({ isHidden: true }),
        tab({ id: 'e1', exampleId: 100, title: 'ok', sourceExamples: [example as never] }),
      ],
      activeTabId: 'e1',
    });
    reconcileTabsWithTree(qc, treeWith([req({ examples: [] })]));
    expect(tabs()).toEqual([]);
  });

  it.each([
    ['another project in the tree', treeWith([req({ name: 'X' })], 10, 2), 'List'],
    ['a tree without projects', normalizeWorkspace({ id: 7, projects: [] }), 'List'],
  ])('skips a tab for its project only in a tree with projects: %s', (_n, tree, title) => {
    useTabsStore.setState({ tabs: [tab()], activeTabId: 't1' });
    reconcileTabsWithTree(qc, tree);
    expect(tabs().map((t) => t.title)).toEqual(tree.projects.length === 0 ? [] : [title]);
  });

  it('keeps a form row file path through a remote update', () => {
    const formBody = JSON.stringify([
      { key: 'doc', value: 'a.txt', type: 'file', disabled: false, order: 1, status: 1 },
    ]);
    const m = model({ body_type: 'multipart_form', body: formBody });
    const withPath = { ...m, bodyFields: m.bodyFields.map((r) => ({ ...r, filePath: '/home/u/a.txt' })) };
    useTabsStore.setState({
      tabs: [tab({ request: withPath, baselineRequest: structuredClone(withPath) })],
      activeTabId: 't1',
    });
    reconcileTabsWithTree(qc, treeWith([req({ name: 'Upload', body_type: 'multipart_form', body: formBody })]), {
      fromSocket: true,
    });
    const [t] = tabs();
    expect([t.title, t.request?.bodyFields[0].filePath]).toEqual(['Upload', '/home/u/a.txt']);
  });

  it('filters by request ids', () => {
    useTabsStore.setState({ tabs: [tab(), tab({ id: 't2', requestId: 2 })], activeTabId: 't1' });
    reconcileTabsWithTree(qc, treeWith([req({ name: 'One' }), req({ id: 2, name: 'Two' })]), { requestIds: [2] });
    expect(tabs().map((t) => t.title)).toEqual(['List', 'Two']);
  });
});

describe('refreshExampleTabsFromServer', () => {
  const info = (status: number) => JSON.stringify({ status, message: 'OK', headers: {}, timeMs: 1, sizeBytes: 2 });
  const example = (over: Rec = {}) => ({ id: 100, request_id: 1, name: 'ok', response: '{"v":1}', ...over });

  // The tab's own response baseline says what its shown response is judged against: a tab with
  // unsaved edits keeps the one it was loaded with, as it keeps its request.
  it.each([
    { case: 'a clean tab takes the new stored response', dirty: false, takes: true },
    { case: 'a tab with unsaved edits keeps its baseline', dirty: true, takes: false },
  ])('a live update of the example: $case', async ({ dirty, takes }) => {
    const before = storedResponseSnapshot('{"v":1}', info(200));
    const theirs = example({ name: 'ok (theirs)', response: '{"v":2}', response_info: info(201) });
    vi.mocked(fetchExample).mockResolvedValue(theirs);
    vi.mocked(fetchWorkspace).mockResolvedValue(treeWith([req({ examples: [theirs] })]) as never);
    const m = model();
    useTabsStore.setState({
      tabs: [
        tab({ isHidden: true }),
        tab({
          id: 'e1',
          exampleId: 100,
          title: 'ok',
          sourceExamples: [example({ response_info: info(200) }) as never],
          request: dirty ? { ...m, body: 'mine' } : m,
          isDirty: dirty,
          baselineExampleResponse: before,
        }),
      ],
      activeTabId: 'e1',
    });
    refreshExampleTabsFromServer(qc, 7, 1, 100);
    await vi.waitFor(() => expect(tabs()[1].title).toBe('ok (theirs)'), { timeout: WAIT_TIMEOUT_MS });
    const t = tabs()[1];
    expect(t.isDirty).toBe(dirty);
    expect(t.baselineExampleResponse).toBe(takes ? storedResponseSnapshot('{"v":2}', info(201)) : before);
    if (dirty) expect(t.request?.body).toBe('mine');
  });
});

describe('scheduleTabRefresh', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs once for three schedulings within 200 ms, and an overtaken run is no longer current', async () => {
    const runs: (() => boolean)[] = [];
    const task = async (isCurrent: () => boolean) => {
      runs.push(isCurrent);
    };
    for (let i = 0; i < 3; i++) {
      scheduleTabRefresh('7:request:1', task);
      vi.advanceTimersByTime(150);
    }
    expect(runs).toHaveLength(0);
    vi.advanceTimersByTime(50);
    expect(runs).toHaveLength(1);
    expect(runs[0]()).toBe(true);
    scheduleTabRefresh('7:request:1', task);
    expect(runs[0]()).toBe(false);
    scheduleTabRefresh('7:request:2', task);
    vi.advanceTimersByTime(200);
    expect(runs).toHaveLength(3);
  });

  it('swallows a failing task and stops everything on cancel', () => {
    const task = vi.fn(() => Promise.reject(new Error('boom')));
    scheduleTabRefresh('k', task);
    vi.advanceTimersByTime(200);
    scheduleTabRefresh('k', task);
    cancelAllTabRefreshes();
    vi.advanceTimersByTime(500);
    expect(task).toHaveBeenCalledTimes(1);
  });
});

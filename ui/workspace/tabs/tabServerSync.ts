// Keeps the open tabs in step with the cached tree: clean tabs take the service's copy, dirty ones
// keep their edits, and tabs whose record disappeared close (clean) or are detached (dirty).
import type { QueryClient } from '@tanstack/react-query';
import { fetchExample } from '../../cloud/api/endpoints';
import { mergeExampleRecord, upsertExampleInCache } from '../../cloud/query/cacheEdits';
import { workspaceTreeQueryOptions } from '../../cloud/query/queries';
import { exampleQueryKey } from '../../cloud/query/queryKeys';
import { attachRememberedFilePaths, carryFilePaths } from '../editor/filePaths';
import { dropInputHistories } from '../editor/InputHistory';
import { exampleFromServer } from '../../model/examples';
import { idsEqual, toNumericId } from '../../model/ids';
import { cloneRequest, requestFromServer, requestsEqual } from '../../model/requestModel';
import { storedResponseSnapshot } from '../../model/storedResponse';
import type { ExampleRecord, RequestModel, RequestRecord, Workspace } from '../../model/types';
import { withParamsFromUrl } from '../../model/urlParams';
import { findRequest } from '../../model/tree/findInTree';
import { clearServerCopy, markServerCopyNewer } from './serverCopies';
import { type EditorTab, isExampleTab, useTabsStore } from './useTabsStore';

export const tabRefreshDebounceMs = 200;

export type TabSyncOptions = {
  requestIds?: unknown[];
  exampleIds?: unknown[];
  fromSocket?: boolean;
  updateResponseBaseline?: boolean;
};

export type TabPatch = Partial<
  Pick<
    EditorTab,
    | 'folderId'
    | 'sourceExamples'
    | 'request'
    | 'baselineRequest'
    | 'isDirty'
    | 'requestRevision'
    | 'baselineExampleResponse'
    | 'title'
    | 'requestId'
    | 'exampleId'
  >
>;

// ---- refresh schedule ----------------------------------------------------------------------

const timers = new Map<string, ReturnType<typeof setTimeout>>();
const generations = new Map<string, number>();

export function scheduleTabRefresh(key: string, task: (isCurrent: () => boolean) => Promise<unknown>): void {
  const pending = timers.get(key);
  if (pending !== undefined) clearTimeout(pending);
  const generation = (generations.get(key) ?? 0) + 1;
  generations.set(key, generation);
  timers.set(
    key,
    setTimeout(() => {
      timers.delete(key);
      const isCurrent = () => generations.get(key) === generation;
      task(isCurrent).catch(() => {});
    }, tabRefreshDebounceMs),
  );
}

export function cancelAllTabRefreshes(): void {
  for (const t of timers.values()) clearTimeout(t);
  timers.clear();
  generations.clear();
}

export function requestRefreshKey(workspaceId: unknown, requestId: unknown): string {
  return `${workspaceId}:request:${requestId}`;
}

export function exampleRefreshKey(workspaceId: unknown, requestId: unknown, exampleId: unknown): string {
  return `${workspaceId}:example:${requestId}:${exampleId}`;
}

async function fetchTreeFresh(qc: QueryClient, workspaceId: number | string): Promise<Workspace | null | undefined> {
  return qc.fetchQuery({ ...workspaceTreeQueryOptions(workspaceId), staleTime: 0 }) as Promise<Workspace | null>;
}

export function refreshRequestTabsFromServer(qc: QueryClient, workspaceId: number | string, requestId: number): void {
  scheduleTabRefresh(requestRefreshKey(workspaceId, requestId), async (isCurrent) => {
    const tree = await fetchTreeFresh(qc, workspaceId);
    if (tree && isCurrent()) reconcileTabsWithTree(qc, tree, { requestIds: [requestId], fromSocket: true });
  });
}

export function refreshExampleTabsFromServer(
  qc: QueryClient,
  workspaceId: number | string,
  requestId: number,
  exampleId: number,
): void {
  scheduleTabRefresh(exampleRefreshKey(workspaceId, requestId, exampleId), async (isCurrent) => {
    const detail = await qc.fetchQuery({
      queryKey: exampleQueryKey(requestId, exampleId),
      queryFn: () => fetchExample(requestId, exampleId),
      staleTime: 0,
    });
    if (!isCurrent()) return;
    if (detail) upsertExampleInCache(qc, workspaceId, requestId, detail);
    const tree = await fetchTreeFresh(qc, workspaceId);
    if (tree && isCurrent()) {
      reconcileTabsWithTree(qc, tree, {
        requestIds: [requestId],
        exampleIds: [exampleId],
        fromSocket: true,
        updateResponseBaseline: true,
      });
    }
  });
}

// ---- patches -------------------------------------------------------------------------------

const EXAMPLE_FIELDS = ['name', 'method', 'url', 'body', 'response', 'status'] as const;

function examplesDiffer(next: ExampleRecord[], old: ExampleRecord[] | undefined): boolean {
  const before = old ?? [];
  if (next.length !== before.length) return true;
  for (const e of next) {
    const o = before.find((x) => idsEqual(x.id, e.id));
    if (!o) return true;
    if (EXAMPLE_FIELDS.some((k) => e[k] !== o[k])) return true;
  }
  return false;
}

const withoutPaths = (m: RequestModel): RequestModel => ({
  ...m,
  bodyFields: m.bodyFields.map((r) => ({ ...r, filePath: undefined })),
});

/**
 * Whether the service holds another copy than the one the tab was loaded with. Local file paths
 * never reach the service, and either reading of the stored parameter rows counts as the same copy.
 */
export function serverCopyChanged(baseline: RequestModel | undefined, candidates: RequestModel[]): boolean {
  if (!baseline) return false;
  const base = withoutPaths(baseline);
  return candidates.every((c) => !requestsEqual(base, withoutPaths(c)));
}

/** A clean tab takes the service's copy; a dirty one keeps its edits and its baseline. */
export function adoptServerRequest(
  tab: EditorTab,
  model: RequestModel,
  patch: TabPatch,
  fromSocket: boolean,
  alsoSameAs: RequestModel[] = [],
): void {
  if (tab.isDirty) {
    // Remembered so that a later save asks before it overwrites the newer copy.
    if (serverCopyChanged(tab.baselineRequest, [model, ...alsoSameAs])) markServerCopyNewer(tab.id, model);
    return;
  }
  clearServerCopy(tab.id);
  if (tab.request && requestsEqual(tab.request, model)) return;
  patch.request = model;
  patch.baselineRequest = cloneRequest(model);
  patch.isDirty = false;
  patch.requestRevision = (tab.requestRevision ?? 0) + 1;
  if (fromSocket) dropInputHistories(`tab:${tab.id}:`);
}

function withFilePaths(tab: EditorTab, requestId: unknown, model: RequestModel, carry: boolean): RequestModel {
  let rows = model.bodyFields;
  const old = tab.request?.bodyFields ?? [];
  if (carry && old.length > 0) rows = carryFilePaths(old, rows);
  rows = attachRememberedFilePaths(requestId != null ? String(requestId) : null, rows);
  return { ...model, bodyFields: rows };
}

export function tabPatchFromServer(
  qc: QueryClient,
  tab: EditorTab,
  request: RequestRecord,
  folderId: unknown,
  options: TabSyncOptions = {},
): TabPatch | null {
  const patch: TabPatch = {};
  const fromSocket = options.fromSocket === true;
  if (!idsEqual(folderId, tab.folderId)) patch.folderId = toNumericId(folderId);
  const examples = request.examples ?? [];
  if (examplesDiffer(examples, tab.sourceExamples) || (fromSocket && isExampleTab(tab))) {
    patch.sourceExamples = examples;
  }
  if (isExampleTab(tab)) {
    const fromTree = examples.find((e) => idsEqual(e.id, tab.exampleId));
    if (!fromTree) return null;
    const detail = qc.getQueryData<ExampleRecord>(exampleQueryKey(Number(request.id), Number(tab.exampleId)));
    const example = detail ? mergeExampleRecord(detail, fromTree) : fromTree;
    const model = withFilePaths(
      tab,
      request.id,
      exampleFromServer(example, request.method as string | undefined, request.url as string | undefined),
      true,
    );
    adoptServerRequest(tab, model, patch, fromSocket);
    const hasStored =
      (example.response !== undefined && example.response !== null && example.response !== '') ||
      (example.response_info !== undefined && example.response_info !== null && example.response_info !== '');
    if (!tab.isDirty && hasStored && options.updateResponseBaseline) {
      patch.baselineExampleResponse = storedResponseSnapshot(example.response, example.response_info) ?? null;
    }
    const name = typeof example.name === 'string' ? example.name : '';
    if (tab.title !== name) patch.title = name;
  } else {
    // One reading of the record serves both forms: a body of megabytes is read once per sync.
    const stored = requestFromServer(request);
    const model = withFilePaths(tab, request.id, withParamsFromUrl(stored), true);
    adoptServerRequest(tab, model, patch, fromSocket, [stored]);
    const name = typeof request.name === 'string' ? request.name : '';
    if (tab.title !== name) patch.title = name;
  }
  return Object.keys(patch).length > 0 ? patch : null;
}

// ---- reconcile -----------------------------------------------------------------------------

function listed(ids: unknown[] | undefined, id: unknown): boolean {
  return ids === undefined || ids.some((x) => idsEqual(x, id));
}

export function reconcileTabsWithTree(qc: QueryClient, tree: Workspace, options: TabSyncOptions = {}): void {
  const store = useTabsStore.getState();
  const patches = new Map<string, TabPatch>();
  const toClose: string[] = [];
  const projects = tree.projects ?? [];
  for (const tab of store.tabs) {
    if (tab.requestId === undefined || tab.requestId === null) continue;
    if (
      tab.projectId !== undefined &&
      tab.projectId !== null &&
      projects.length > 0 &&
      !projects.some((p) => idsEqual(p.id, tab.projectId))
    ) {
      continue;
    }
    if (!listed(options.requestIds, tab.requestId)) continue;
    if (options.exampleIds !== undefined && !(isExampleTab(tab) && listed(options.exampleIds, tab.exampleId))) continue;
    const found = findRequest(tree, tab.requestId);
    const exampleGone =
      found && isExampleTab(tab) && !(found.request.examples ?? []).some((e) => idsEqual(e.id, tab.exampleId));
    if (!found || exampleGone) {
      if (tab.isDirty) {
        patches.set(tab.id, {
          requestId: undefined,
          exampleId: undefined,
          folderId: undefined,
          baselineRequest: undefined,
          isDirty: true,
        });
        clearServerCopy(tab.id);
      } else {
        toClose.push(tab.id);
      }
      continue;
    }
    const patch = tabPatchFromServer(qc, tab, found.request, found.folderId, options);
    if (patch) patches.set(tab.id, patch);
  }
  for (const id of toClose) {
    clearServerCopy(id);
    useTabsStore.getState().closeTab(id);
  }
  if (patches.size === 0) return;
  useTabsStore.setState((s) => ({
    tabs: s.tabs.map((t) => {
      const patch = patches.get(t.id);
      if (!patch) return t;
      const next: EditorTab = { ...t, ...patch };
      for (const [k, v] of Object.entries(patch))
        if (v === undefined) delete (next as unknown as Record<string, unknown>)[k];
      return next;
    }),
  }));
}

// The open tabs of the workspace page: an ordered list and the active id. Not persisted by itself
// (tabPersistence writes and restores it). Every action replaces the tab records it changes and
// the list, so a reader that holds an earlier list keeps seeing it unchanged.

import { useRef } from 'react';
import { create } from 'zustand';
import { compareBodiesOffThread } from '../../model/bodyCompare';
import { cloneRequest, onlyLargeBodiesDiffer, requestsEqual } from '../../model/requestModel';
import { idsEqual } from '../../model/ids';
import type { ExampleRecord, RequestModel } from '../../model/types';

/** The section of the request editor last shown in a tab. */
export type EditorSubTab = 'params' | 'auth' | 'headers' | 'body' | 'code';

export const editorSubTabs: readonly EditorSubTab[] = ['params', 'auth', 'headers', 'body', 'code'];

export interface EditorTab {
  /** Unique in the store. "pending-<ms>" while a request is being created, "parent-<requestId>" for
   *  a hidden request tab restored for an example tab. */
  id: string;
  title: string;
  /** The user's working copy. */
  request?: RequestModel;
  /** Deep copy of the last state loaded from or saved to the service. */
  baselineRequest?: RequestModel;
  isDirty: boolean;
  /** The saved request behind the tab; missing for a draft and for a detached tab. */
  requestId?: number;
  /** Present on an example tab only. */
  exampleId?: number;
  folderId?: number;
  projectId?: number;
  /** A hidden tab stays in the store but is not shown on the strip. */
  isHidden?: boolean;
  /** The examples of the tab's request as last seen. */
  sourceExamples?: ExampleRecord[];
  editorSubTab?: EditorSubTab;
  /** Raised by one each time the tab takes a newer copy from the service. */
  requestRevision?: number;
  /** Example tabs only: snapshot of the stored response as last loaded or saved. */
  baselineExampleResponse?: string | null;
}

/** The persisted form of a tab, members in this order; each left out when the tab has no value. */
export interface TabRef {
  id: string;
  title?: string;
  requestId?: number;
  exampleId?: number;
  folderId?: number;
  projectId?: number;
  isHidden?: boolean;
  editorSubTab?: EditorSubTab;
}

/** The fields `addTab` takes: an id and the dirty flag may be left to the store. */
export type NewTabFields = Omit<EditorTab, 'id' | 'isDirty'> & { id?: string; isDirty?: boolean };

export interface SetTabSavedOptions {
  /** When present (also as null or undefined), replaces `baselineExampleResponse`. */
  exampleResponseBaseline?: string | null;
}

export interface TabsState {
  tabs: EditorTab[];
  activeTabId: string | null;
  addTab: (fields: NewTabFields) => string;
  closeTab: (tabId: string) => void;
  setActiveTab: (tabId: string | null) => void;
  updateTabRequest: (tabId: string, patch: Partial<RequestModel>) => void;
  replaceTabRequest: (tabId: string, request: RequestModel) => void;
  setTabDirty: (tabId: string, isDirty: boolean) => void;
  setTabSaved: (tabId: string, requestId: number, title: string, options?: SetTabSavedOptions) => void;
  setTabSourceExamples: (tabId: string, examples: ExampleRecord[]) => void;
  setTabTitle: (tabId: string, title: string) => void;
  setTabEditorSubTab: (tabId: string, subTab: EditorSubTab) => void;
  getTabByRequestId: (requestId: unknown) => EditorTab | undefined;
  getTabByExampleId: (exampleId: unknown) => EditorTab | undefined;
  getExampleTabsForRequest: (requestId: unknown) => EditorTab[];
  hideTab: (tabId: string) => void;
  unhideTab: (tabId: string) => void;
  replaceTabs: (tabs: EditorTab[], activeTabId: string | null) => void;
  reorderTabs: (draggedId: string, targetId: string) => void;
  reset: () => void;
}

/** Seven random base-36 characters. */
export function newTabId(): string {
  let id = '';
  while (id.length < 7) id += Math.random().toString(36).slice(2);
  return id.slice(0, 7);
}

export function isExampleTab(tab: EditorTab): boolean {
  return tab.exampleId !== undefined && tab.exampleId !== null;
}

export function isRequestTab(tab: EditorTab): boolean {
  return tab.requestId !== undefined && tab.requestId !== null && !isExampleTab(tab);
}

/** A tab that is neither a saved request nor an example. */
export function isDraftTab(tab: EditorTab): boolean {
  return (tab.requestId === undefined || tab.requestId === null) && !isExampleTab(tab);
}

function dirtyAgainst(request: RequestModel | undefined, baseline: RequestModel | undefined): boolean {
  if (!request) return false;
  if (!baseline) return true;
  return !requestsEqual(request, baseline);
}

/** Replaces one tab by id through `change`; the list is new only when a tab changed. */
function mapTab(tabs: EditorTab[], tabId: string, change: (tab: EditorTab) => EditorTab): EditorTab[] {
  const index = tabs.findIndex((t) => t.id === tabId);
  if (index < 0) return tabs;
  const next = tabs.slice();
  next[index] = change(tabs[index]);
  return next;
}

/** The store's close rules, as a pure function of the state. */
export function closeTabIn(
  tabs: EditorTab[],
  activeTabId: string | null,
  tabId: string,
): { tabs: EditorTab[]; activeTabId: string | null } {
  const index = tabs.findIndex((t) => t.id === tabId);
  if (index < 0) return { tabs, activeTabId };
  const tab = tabs[index];

  // A request tab with open example tabs is only hidden, so the examples keep their parent.
  if (isRequestTab(tab)) {
    const exampleTabs = tabs.filter((t) => t.id !== tab.id && isExampleTab(t) && idsEqual(t.requestId, tab.requestId));
    if (exampleTabs.length > 0) {
      return {
        tabs: mapTab(tabs, tab.id, (t) => ({ ...t, isHidden: true })),
        activeTabId: activeTabId === tab.id ? exampleTabs[0].id : activeTabId,
      };
    }
  }

  let next = tabs.filter((t) => t.id !== tab.id);
  if (isExampleTab(tab)) {
    const siblingOpen = next.some((t) => isExampleTab(t) && idsEqual(t.requestId, tab.requestId));
    if (!siblingOpen)
      next = next.filter((t) => !(t.isHidden && isRequestTab(t) && idsEqual(t.requestId, tab.requestId)));
  }

  let nextActive = activeTabId;
  if (activeTabId === tab.id) {
    const removed = new Set(tabs.map((t) => t.id));
    for (const t of next) removed.delete(t.id);
    // Nearest visible tab on the left in the old strip order, else the first visible one left.
    let found: string | null = null;
    for (let i = index - 1; i >= 0; i--) {
      const candidate = tabs[i];
      if (!removed.has(candidate.id) && !candidate.isHidden) {
        found = candidate.id;
        break;
      }
    }
    if (found === null) found = next.find((t) => !t.isHidden)?.id ?? null;
    nextActive = found;
  }
  return { tabs: next, activeTabId: nextActive };
}

/** The list after dragging one tab onto another; the same list when nothing moves. */
export function reorderTabsIn(tabs: EditorTab[], draggedId: string, targetId: string): EditorTab[] {
  if (draggedId === targetId) return tabs;
  const from = tabs.findIndex((t) => t.id === draggedId);
  const to = tabs.findIndex((t) => t.id === targetId);
  if (from < 0 || to < 0) return tabs;
  const next = tabs.slice();
  const [dragged] = next.splice(from, 1);
  // After removal the target's old index is just after it when moving right, just before it when left.
  next.splice(to, 0, dragged);
  return next;
}

export const useTabsStore = create<TabsState>()((set, get) => ({
  tabs: [],
  activeTabId: null,

  addTab: (fields) => {
    const id = fields.id ?? newTabId();
    const existing = get().tabs.find((t) => t.id === id);
    if (existing) {
      set({ activeTabId: id });
      return id;
    }
    const request = fields.request ? cloneRequest(fields.request) : undefined;
    const baseSource = fields.baselineRequest ?? fields.request;
    const baselineRequest = baseSource ? cloneRequest(baseSource) : undefined;
    const isDirty = fields.isDirty ?? (request && baselineRequest ? !requestsEqual(request, baselineRequest) : false);
    const tab: EditorTab = { ...fields, id, request, baselineRequest, isDirty };
    if (!request) delete tab.request;
    if (!baselineRequest) delete tab.baselineRequest;
    set((s) => ({ tabs: [...s.tabs, tab], activeTabId: id }));
    return id;
  },

  closeTab: (tabId) => set((s) => closeTabIn(s.tabs, s.activeTabId, tabId)),

  setActiveTab: (tabId) => set({ activeTabId: tabId }),

  updateTabRequest: (tabId, patch) => {
    let deferred: { request: RequestModel; baseline: RequestModel } | undefined;
    set((s) => ({
      tabs: mapTab(s.tabs, tabId, (t) => {
        if (!t.request) return t;
        const request = { ...t.request, ...patch };
        const baseline = t.baselineRequest;
        if (baseline && onlyLargeBodiesDiffer(request, baseline)) {
          // Reading megabytes of JSON would hold the window for seconds: the bodies are compared
          // in a worker, and until it answers the tab counts as changed (the safe side for the
          // close and switch questions).
          deferred = { request, baseline };
          return { ...t, request, isDirty: true };
        }
        return { ...t, request, isDirty: dirtyAgainst(request, baseline) };
      }),
    }));
    if (!deferred) return;
    const { request, baseline } = deferred;
    void compareBodiesOffThread(request, baseline).then((equal) => {
      const tab = get().tabs.find((t) => t.id === tabId);
      // A later edit, save or reload has its own answer.
      if (!tab || tab.request !== request || tab.baselineRequest !== baseline || tab.isDirty === !equal) return;
      set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, isDirty: !equal })) }));
    });
  },

  replaceTabRequest: (tabId, request) =>
    set((s) => ({
      tabs: mapTab(s.tabs, tabId, (t) => ({
        ...t,
        request: cloneRequest(request),
        baselineRequest: cloneRequest(request),
        isDirty: false,
      })),
    })),

  setTabDirty: (tabId, isDirty) => set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, isDirty })) })),

  setTabSaved: (tabId, requestId, title, options) =>
    set((s) => ({
      tabs: mapTab(s.tabs, tabId, (t) => {
        const next: EditorTab = {
          ...t,
          requestId,
          title,
          isDirty: false,
          baselineRequest: t.request ? cloneRequest(t.request) : t.baselineRequest,
        };
        if (options && 'exampleResponseBaseline' in options) {
          next.baselineExampleResponse = options.exampleResponseBaseline ?? null;
        }
        return next;
      }),
    })),

  setTabSourceExamples: (tabId, examples) =>
    set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, sourceExamples: examples })) })),

  setTabTitle: (tabId, title) => set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, title })) })),

  setTabEditorSubTab: (tabId, subTab) =>
    set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, editorSubTab: subTab })) })),

  getTabByRequestId: (requestId) => get().tabs.find((t) => !isExampleTab(t) && idsEqual(t.requestId, requestId)),

  getTabByExampleId: (exampleId) => get().tabs.find((t) => isExampleTab(t) && idsEqual(t.exampleId, exampleId)),

  getExampleTabsForRequest: (requestId) =>
    get().tabs.filter((t) => isExampleTab(t) && idsEqual(t.requestId, requestId)),

  hideTab: (tabId) => set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, isHidden: true })) })),

  unhideTab: (tabId) => set((s) => ({ tabs: mapTab(s.tabs, tabId, (t) => ({ ...t, isHidden: false })) })),

  replaceTabs: (tabs, activeTabId) => set({ tabs: tabs.slice(), activeTabId }),

  reorderTabs: (draggedId, targetId) =>
    set((s) => {
      const tabs = reorderTabsIn(s.tabs, draggedId, targetId);
      return tabs === s.tabs ? s : { tabs };
    }),

  reset: () => set({ tabs: [], activeTabId: null }),
}));

/** The tab with the store's active id, read now. */
export function getActiveTab(): EditorTab | undefined {
  const { tabs, activeTabId } = useTabsStore.getState();
  return activeTabId === null ? undefined : tabs.find((t) => t.id === activeTabId);
}

// ---- readers that typing does not reach ----
//
// A key typed in a request changes only its tab's working copy and dirty flag. Readers that do
// not show either (the page, its controllers, the tab strip) keep the list they have while that is
// all that changed, so a key renders the field and the marks that follow the tab, nothing more.

/** The members of a tab that an edit changes; everything else changes through other actions. */
const EDITED_MEMBERS: ReadonlySet<string> = new Set(['request', 'isDirty']);

/** Whether two records of a tab differ at most in what an edit changes (a request stays a request). */
export function sameTabOutsideEdits(a: EditorTab, b: EditorTab): boolean {
  if (a === b) return true;
  if ((a.request === undefined) !== (b.request === undefined)) return false;
  const av = a as unknown as Record<string, unknown>;
  const bv = b as unknown as Record<string, unknown>;
  for (const key of Object.keys(av)) if (!EDITED_MEMBERS.has(key) && av[key] !== bv[key]) return false;
  for (const key of Object.keys(bv))
    if (!EDITED_MEMBERS.has(key) && !(key in av) && bv[key] !== undefined) return false;
  return true;
}

/** The same for two lists, tab by tab in order. */
export function sameTabsOutsideEdits(a: readonly EditorTab[], b: readonly EditorTab[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!sameTabOutsideEdits(a[i], b[i])) return false;
  return true;
}

/**
 * The tabs, renewed only when something other than an edit changes. The records it gives may
 * hold an older working copy and dirty flag than the store: whoever reads those reads the store
 * (`useLiveTab`, or `getState` in a handler).
 */
export function useTabsOutsideEdits(): EditorTab[] {
  const kept = useRef<EditorTab[] | null>(null);
  return useTabsStore((s) => {
    const last = kept.current;
    if (last !== null && sameTabsOutsideEdits(last, s.tabs)) return last;
    kept.current = s.tabs;
    return s.tabs;
  });
}

/** One tab's record as the store holds it now, edits included (undefined when there is none). */
export function useLiveTab(tabId: string | null | undefined): EditorTab | undefined {
  return useTabsStore((s) => (tabId === null || tabId === undefined ? undefined : s.tabs.find((t) => t.id === tabId)));
}

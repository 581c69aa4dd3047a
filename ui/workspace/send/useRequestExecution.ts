// The controller behind the request bar and the response panel: one send at a time in the window,
// its cancellation, what each tab's panel shows (kept in the response display store), the saves,
// "Save as Example", and the window shortcuts Mod+Enter and Mod+S. What the panel shows and the
// send in flight live in the controller's view store: the panels read it, its owner does not
// render on a send.

import type { QueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { toast } from 'sonner';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { isInDialogOrCodeEditor, isSaveShortcut, isSendShortcut } from '../../base/common/keyboard';
import { nextFrame } from '../../base/common/nextFrame';
import { useStoredSize } from '../../base/common/storedSize';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import {
  exampleToServerPayload,
  isOkStatus,
  responseFromStored,
  responseSnapshot,
  storedResponseSnapshot,
  type ExamplePayload,
  type ExampleRecord,
  type RequestModel,
  type StoredResponseInfo,
  type VariableValue,
  type Workspace,
} from '../../model';
import { utf8ByteLength } from '../../base/values';
import {
  emptyDisplayEntry,
  isStoredFormOf,
  responseDisplayKeyFor,
  type ResponseDisplayEntry,
  type ResponseDisplayPatch,
} from '../response/displayEntry';
import {
  placementOfEvent,
  readResponsePlacement,
  RESPONSE_LAYOUT_EVENT,
  responsePanelConfigs,
  type ResponsePlacement,
} from '../response/placement';
import { flushAllEditors } from '../editor/editorRegistry';
import { useResponseDisplayStore } from '../response/useResponseDisplayStore';
import { useTabsStore, type EditorTab, type SetTabSavedOptions } from '../tabs/useTabsStore';
import type { TreeSelection } from '../../model/tree/types';
import { composeSend } from './composeSend';
import { describeSendError } from './describeSendError';
import { executeRequest } from './executeRequest';
import { saveTab } from './saveTab';
import { createSendView, type SendView, type SendViewState } from './sendView';
import { clearServerCopy, confirmSaveOverServerCopy } from '../tabs/serverCopies';

type Obj = Record<string, unknown>;
type MutationLike<V> = { mutateAsync: (vars: V) => Promise<unknown> };

export type ExampleNamePromptTarget = {
  kind: 'example';
  requestId: number;
  folderId?: number;
  payload: ExamplePayload;
};

export interface RequestExecutionInput {
  activeId: number | string | null | undefined;
  workspace: Workspace | null | undefined;
  queryClient: Pick<QueryClient, 'getQueryData'>;
  activeTab: EditorTab | undefined;
  activeTabId: string | null;
  activeTabForCurrentProject: EditorTab | undefined;
  editorRequest: RequestModel | undefined;
  activeExample: ExampleRecord | null | undefined;
  selectionKindRef: MutableRefObject<string | null | undefined>;
  setSelection: (selection: TreeSelection) => void;
  setNamePromptTarget: (target: ExampleNamePromptTarget) => void;
  envs: readonly VariableValue[];
  environmentsOpen: boolean;
  environmentsTabActive: boolean;
  envSaveShortcutRef: MutableRefObject<(() => void) | null | undefined>;
  updateRequestM: MutationLike<{ folderId: number; requestId: number; fields: Obj }>;
  createRequestM: MutationLike<{ folderId: number; payload: Obj }>;
  updateExampleM: MutationLike<{ requestId: number; exampleId: number; fields: Obj }>;
  setTabSaved: (tabId: string, requestId: number, title: string, options?: SetTabSavedOptions) => void;
  updateTabRequest: (tabId: string, patch: Partial<RequestModel>) => void;
  tabs: EditorTab[];
}

export const defaultExampleResponse = (): StoredResponseInfo => ({
  status: 200,
  statusText: 'OK',
  ok: true,
  timeMs: 0,
  sizeBytes: 0,
  headers: {},
  body: '',
  contentType: 'application/json',
});

function isCancellation(e: unknown): boolean {
  if (typeof e === 'string') return e.includes('RequestCancelled');
  if (typeof e === 'object' && e !== null) {
    const { name, message } = e as { name?: unknown; message?: unknown };
    if (name === 'AbortError') return true;
    if (typeof message === 'string' && message.includes('RequestCancelled')) return true;
  }
  return false;
}

const store = () => useResponseDisplayStore.getState();
const tabsNow = () => useTabsStore.getState();
const isActiveTab = (tabId: string) => tabsNow().activeTabId === tabId;

function asEntry(entry: Partial<ResponseDisplayEntry> | undefined): ResponseDisplayEntry {
  return {
    response: entry?.response ?? null,
    errorMessage: entry?.errorMessage ?? null,
    failedRequest: entry?.failedRequest ?? null,
    cancelled: entry?.cancelled === true,
  };
}

function sameDisplay(a: ResponseDisplayEntry, b: ResponseDisplayEntry): boolean {
  return (
    a.response === b.response &&
    a.errorMessage === b.errorMessage &&
    a.failedRequest === b.failedRequest &&
    a.cancelled === b.cancelled
  );
}

function sameEntry(a: ResponseDisplayEntry, b: ResponseDisplayEntry | undefined): boolean {
  if (!b) return a.response === null && a.errorMessage === null && a.failedRequest === null && !a.cancelled;
  return (
    isStoredFormOf(b.response, a.response) &&
    a.errorMessage === b.errorMessage &&
    a.cancelled === b.cancelled &&
    a.failedRequest?.method === b.failedRequest?.method &&
    a.failedRequest?.url === b.failedRequest?.url
  );
}

/** Whether an example tab's response differs from its stored one; kept per response and baseline. */
function useExampleResponseDirty(view: SendView, isExample: boolean, baseline: string | null | undefined) {
  const last = useRef<{ response: StoredResponseInfo; baseline: string | null | undefined; dirty: boolean } | null>(
    null,
  );
  return useStore(view, (s: SendViewState) => {
    const response = s.shown.response;
    if (!isExample || !response) return false;
    const seen = last.current;
    if (seen && seen.response === response && seen.baseline === baseline) return seen.dirty;
    const dirty = responseSnapshot(response) !== (baseline ?? responseSnapshot(defaultExampleResponse()));
    last.current = { response, baseline, dirty };
    return dirty;
  });
}

/**
 * The controller without its view's values: its caller renders when the shown tab's unsaved flag
 * changes, not on a send; the panels read `view` (see `useSendView`).
 */
export function useSendController(input: RequestExecutionInput) {
  const latest = useRef(input);
  latest.current = input;

  // When the tabs came back before the first render, it draws the shown tab's stored state.
  const [view] = useState(() => {
    const tab = input.activeTabForCurrentProject;
    return createSendView(
      tab && store().hydrated ? asEntry(store().getEntry(responseDisplayKeyFor(tab))) : emptyDisplayEntry(),
    );
  });
  const shownRef = useMemo(
    () => ({
      get current() {
        return view.getState().shown;
      },
    }),
    [view],
  );
  const setShown = useCallback(
    (next: ResponseDisplayEntry | ((current: ResponseDisplayEntry) => ResponseDisplayEntry)) =>
      view.setState((s) => ({ shown: typeof next === 'function' ? next(s.shown) : next })),
    [view],
  );
  const setSending = useCallback(
    (tabId: string | null) => view.setState({ isSending: tabId !== null, sendingTabId: tabId }),
    [view],
  );
  const controllerRef = useRef<AbortController | null>(null);
  const inFlightRef = useRef(false);
  const inFlightTabIdRef = useRef<string | null>(null);

  const [responsePlacement, setResponsePlacement] = useState<ResponsePlacement>(readResponsePlacement);
  useEffect(() => {
    const onLayout = (e: Event) => {
      const next = placementOfEvent(e);
      if (next) setResponsePlacement(next);
    };
    window.addEventListener(RESPONSE_LAYOUT_EVENT, onLayout);
    return () => window.removeEventListener(RESPONSE_LAYOUT_EVENT, onLayout);
  }, []);
  const responsePanelConfig = responsePanelConfigs[responsePlacement];
  const [responsePanelSize, setResponsePanelSize] = useStoredSize(
    responsePanelConfig.storageKey,
    responsePanelConfig.defaultSize,
    responsePanelConfig.minSize,
    responsePanelConfig.maxSize,
  );
  const [responseModelTabActive, setResponseModelTabActive] = useState(false);

  const proxy = useAppSettingsStore(
    useShallow((s) => ({
      useSystemProxy: s.useSystemProxyForRequests,
      customProxyUrl: s.customProxyUrl,
      customProxyUsername: s.customProxyUsername,
      customProxyPassword: s.customProxyPassword,
    })),
  );
  const proxyRef = useRef(proxy);
  proxyRef.current = proxy;

  const shownTab = input.activeTabForCurrentProject;
  const isExample = shownTab?.exampleId !== undefined && shownTab?.exampleId !== null;

  const exampleResponseDirty = useExampleResponseDirty(view, isExample, shownTab?.baselineExampleResponse);
  const dirty = (shownTab?.isDirty ?? false) || exampleResponseDirty;

  // ---- panel state per tab ----

  const restoreResponseState = useCallback(
    (tab: EditorTab | null | undefined) => {
      let next = emptyDisplayEntry();
      if (tab) {
        const key = responseDisplayKeyFor(tab);
        const entry = store().getEntry(key);
        if (entry) store().touchEntry(key);
        next = asEntry(entry);
      }
      // The same state again draws nothing (the start restores the tab the first render shows).
      setShown((current) => (sameDisplay(current, next) ? current : next));
    },
    [setShown],
  );

  const hydrated = useResponseDisplayStore((s) => s.hydrated);
  useEffect(() => {
    if (hydrated) restoreResponseState(latest.current.activeTabForCurrentProject);
  }, [hydrated, restoreResponseState]);

  // The tab whose state is on screen, as last seen (its key may change when a draft is saved).
  const shownTabRef = useRef<EditorTab | undefined>(shownTab);
  const shownKeyRef = useRef<string | null>(shownTab ? responseDisplayKeyFor(shownTab) : null);
  const shownKey = shownTab ? responseDisplayKeyFor(shownTab) : null;
  useLayoutEffect(() => {
    const previous = shownTabRef.current;
    const previousKey = shownKeyRef.current;
    shownTabRef.current = shownTab;
    shownKeyRef.current = shownKey;
    if (previous?.id === shownTab?.id) {
      if (shownKey && previousKey !== shownKey) store().setEntry(shownKey, shownRef.current);
      return;
    }
    if (previous && previousKey) {
      const left = latest.current.tabs.find((t) => t.id === previous.id) ?? previous;
      const key = responseDisplayKeyFor(left);
      if (!sameEntry(shownRef.current, store().getEntry(key))) store().setEntry(key, shownRef.current);
    }
    restoreResponseState(shownTab);
    // Runs on every change of the shown tab's record; only a new tab or a new key acts.
  }, [shownTab, shownKey, restoreResponseState, shownRef]);

  // Whatever the panel shows is what the store holds for the shown tab: written once the frame
  // showing it is drawn, under the key of the tab shown then (a change that comes with a switch of
  // tabs, or with their emptying, belongs to the tab the switch ends on).
  useEffect(() => {
    let live = true;
    let waiting = false;
    const write = () => {
      waiting = false;
      const key = shownKeyRef.current;
      if (!live || !key) return;
      const { shown } = view.getState();
      if (!sameEntry(shown, store().getEntry(key))) store().setEntry(key, shown);
    };
    const stop = view.subscribe(({ shown }, before) => {
      if (shown === before.shown || waiting) return;
      waiting = true;
      void nextFrame().then(write);
    });
    return () => {
      live = false;
      stop();
    };
  }, [view]);

  // Example tabs take their stored response from the server.
  const exampleRecord = useMemo(() => {
    if (!shownTab || !isExample) return undefined;
    if (input.activeExample) return input.activeExample;
    return shownTab.sourceExamples?.find((e) => String(e.id) === String(shownTab.exampleId));
  }, [shownTab, isExample, input.activeExample]);
  useEffect(() => {
    if (!shownTab || !isExample || !exampleRecord || exampleResponseDirty) return;
    const fromRecord = responseFromStored(exampleRecord.response, exampleRecord.response_info);
    if (!fromRecord) return;
    const recordSnapshot = storedResponseSnapshot(exampleRecord.response, exampleRecord.response_info);
    const key = responseDisplayKeyFor(shownTab);
    const stored = store().getEntry(key)?.response;
    const storedSnapshot = stored ? responseSnapshot(stored) : undefined;
    if (storedSnapshot !== undefined && storedSnapshot === recordSnapshot) return;
    const baseline = shownTab.baselineExampleResponse;
    if (baseline && storedSnapshot === baseline && recordSnapshot !== baseline) return;
    const entry: ResponseDisplayEntry = {
      response: fromRecord,
      errorMessage: null,
      failedRequest: null,
      cancelled: false,
    };
    store().setEntry(key, entry);
    if (latest.current.activeTabForCurrentProject?.id === shownTab.id) setShown(entry);
  }, [shownTab, isExample, exampleRecord, exampleResponseDirty, setShown]);

  // ---- sending ----

  const handleSend = useCallback(async () => {
    // Text still in an editor's hand-over goes with the request: a click need not take focus.
    flushAllEditors();
    const tab = tabsNow().tabs.find((t) => t.id === tabsNow().activeTabId);
    const request = tab?.request;
    if (!tab || !request || (tab.exampleId !== undefined && tab.exampleId !== null)) return;
    const key = responseDisplayKeyFor(tab);
    if (inFlightRef.current && inFlightTabIdRef.current === tab.id) return;
    controllerRef.current?.abort();

    const controller = new AbortController();
    controllerRef.current = controller;
    inFlightRef.current = true;
    inFlightTabIdRef.current = tab.id;
    setSending(tab.id);
    // The store first: the panel's state is then already stored when it changes.
    const cleared = emptyDisplayEntry();
    store().setEntry(key, cleared);
    if (isActiveTab(tab.id)) setShown(cleared);

    const noteFailedRequest = (url: string) => {
      const failedRequest = { method: request.method, url };
      store().setEntry(key, { failedRequest });
      if (isActiveTab(tab.id)) setShown((s) => ({ ...s, failedRequest }));
    };
    const fail = (message: string) => {
      store().setEntry(key, { errorMessage: message, response: null, cancelled: false });
      if (isActiveTab(tab.id)) setShown((s) => ({ ...s, errorMessage: message, response: null, cancelled: false }));
    };
    const endEarly = () => {
      inFlightRef.current = false;
      inFlightTabIdRef.current = null;
      if (controllerRef.current === controller) controllerRef.current = null;
      setSending(null);
    };

    const composed = composeSend(request, latest.current.envs, tab.requestId);
    if (!composed.ok) {
      if (composed.failedUrl !== undefined) noteFailedRequest(composed.failedUrl);
      fail(composed.message);
      endEarly();
      return;
    }
    noteFailedRequest(composed.url);

    try {
      const response = await executeRequest({ ...composed.input, ...proxyRef.current }, controller.signal, {
        // A body of megabytes shows its first screen while the rest still arrives.
        onFirstPart: (first) => {
          if (!controller.signal.aborted && isActiveTab(tab.id))
            setShown((s) => ({ ...s, response: first, errorMessage: null, cancelled: false }));
        },
      });
      if (controller.signal.aborted) return;
      // Marks for the response-panel benchmark; they cost nothing worth counting.
      performance.mark?.('kelu-send-answered');
      store().setEntry(key, { response, errorMessage: null, cancelled: false });
      performance.mark?.('kelu-send-stored');
      if (isActiveTab(tab.id)) setShown((s) => ({ ...s, response, errorMessage: null, cancelled: false }));
    } catch (e) {
      if (isCancellation(e)) {
        store().setEntry(key, { response: null, errorMessage: null, cancelled: true });
        if (isActiveTab(tab.id)) setShown((s) => ({ ...s, response: null, errorMessage: null, cancelled: true }));
      } else {
        fail(describeSendError(e));
      }
    } finally {
      if (controllerRef.current === controller) {
        controllerRef.current = null;
        setSending(null);
      }
      if (inFlightTabIdRef.current === tab.id) {
        inFlightRef.current = false;
        inFlightTabIdRef.current = null;
      }
    }
  }, [setShown, setSending]);

  const handleCancelSend = useCallback(() => {
    controllerRef.current?.abort();
    controllerRef.current = null;
    inFlightRef.current = false;
    inFlightTabIdRef.current = null;
    setSending(null);
    const failedRequest = shownRef.current.failedRequest;
    const active = tabsNow().tabs.find((t) => t.id === tabsNow().activeTabId);
    if (active) {
      store().setEntry(responseDisplayKeyFor(active), {
        response: null,
        errorMessage: null,
        failedRequest,
        cancelled: true,
      });
    }
    setShown((s) => ({ ...s, response: null, errorMessage: null, cancelled: true }));
  }, [shownRef, setShown, setSending]);

  const resetSendState = useCallback(() => {
    controllerRef.current?.abort();
    controllerRef.current = null;
    inFlightRef.current = false;
    inFlightTabIdRef.current = null;
    setSending(null);
    setShown((s) => ({ ...s, response: null, errorMessage: null, cancelled: false }));
  }, [setShown, setSending]);

  // ---- editing ----

  const handleEditorChange = useCallback((patch: Partial<RequestModel>) => {
    const tabId = latest.current.activeTabId;
    if (tabId) latest.current.updateTabRequest(tabId, patch);
  }, []);

  const handleExampleResponseChange = useCallback(
    (patch: Partial<StoredResponseInfo>) => {
      const tab = latest.current.activeTabForCurrentProject;
      if (!tab || tab.exampleId === undefined || tab.exampleId === null) return;
      const next: StoredResponseInfo = { ...(shownRef.current.response ?? defaultExampleResponse()), ...patch };
      if (patch.body !== undefined) next.sizeBytes = utf8ByteLength(patch.body);
      if (patch.status !== undefined) next.ok = isOkStatus(patch.status);
      const entry = { ...shownRef.current, response: next };
      store().setEntry(responseDisplayKeyFor(tab), entry);
      setShown(entry);
    },
    [shownRef, setShown],
  );

  // ---- saving ----

  const handleSave = useCallback(
    async (given?: EditorTab): Promise<boolean> => {
      flushAllEditors();
      const i = latest.current;
      const tab = given ?? tabsNow().tabs.find((t) => t.id === tabsNow().activeTabId);
      // A teammate's newer copy is never overwritten without asking.
      if (tab?.isDirty && !(await confirmSaveOverServerCopy(tab.id, tab.request?.name || tab.title))) return false;
      const saved = await saveTab(tab, {
        activeTabId: tabsNow().activeTabId,
        workspaceId: i.activeId,
        queryClient: i.queryClient,
        storedResponse: (t) => store().getEntry(responseDisplayKeyFor(t))?.response,
        shownResponse: shownRef.current.response,
        activeExample: i.activeExample,
        updateRequest: (v) => i.updateRequestM.mutateAsync(v),
        createRequest: (v) => i.createRequestM.mutateAsync(v),
        updateExample: (v) => i.updateExampleM.mutateAsync(v),
        setTabSaved: i.setTabSaved,
        setSelection: i.setSelection,
      });
      if (saved && tab) clearServerCopy(tab.id);
      return saved;
    },
    [shownRef],
  );

  const handleSaveAsExample = useCallback(() => {
    flushAllEditors();
    const i = latest.current;
    const response = shownRef.current.response;
    const requestId = i.activeTab?.requestId;
    // The page does not render on a key: the working copy is read from the store.
    const shown = i.activeTabForCurrentProject;
    const request = shown ? (tabsNow().tabs.find((t) => t.id === shown.id)?.request ?? i.editorRequest) : undefined;
    if (!response || requestId === undefined || requestId === null || !request) {
      toast.error('Please save the request first to save an example.');
      return;
    }
    i.setNamePromptTarget({ kind: 'example', requestId, payload: exampleToServerPayload(request, response) });
  }, [shownRef]);

  // ---- window shortcuts ----

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      const i = latest.current;
      if (isSendShortcut(e)) {
        if (isInDialogOrCodeEditor(e.target)) return;
        const tab = tabsNow().tabs.find((t) => t.id === tabsNow().activeTabId);
        if (!tab?.request || (tab.exampleId !== undefined && tab.exampleId !== null)) return;
        e.preventDefault();
        void handleSend();
        return;
      }
      if (isSaveShortcut(e)) {
        const el = e.target instanceof Element ? e.target : null;
        if (el?.closest('[role="dialog"]')) return;
        if (i.environmentsOpen && i.environmentsTabActive) {
          e.preventDefault();
          i.envSaveShortcutRef.current?.();
          return;
        }
        const tab = tabsNow().tabs.find((t) => t.id === tabsNow().activeTabId);
        const kind = i.selectionKindRef.current;
        if (!tab?.request || kind === 'project' || kind === 'folder' || !tab.isDirty) return;
        e.preventDefault();
        void handleSave(tab);
      }
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [handleSend, handleSave]);

  return {
    view,
    dirty,
    exampleResponseDirty,
    responsePlacement,
    responsePanelConfig,
    responsePanelSize,
    setResponsePanelSize,
    responseModelTabActive,
    setResponseModelTabActive,
    restoreResponseState,
    resetSendState,
    handleEditorChange,
    handleExampleResponseChange,
    handleCancelSend,
    handleSave,
    handleSend,
    handleSaveAsExample,
  };
}

export type SendController = ReturnType<typeof useSendController>;
export type { ResponseDisplayPatch };

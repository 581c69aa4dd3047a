import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBlankRequest, responseSnapshot, type ExampleRecord, type StoredResponseInfo } from '../../model';
import { useResponseDisplayStore } from '../response/useResponseDisplayStore';
import { useTabsStore, type EditorTab } from '../tabs/useTabsStore';
import { useSendController, type RequestExecutionInput } from './useRequestExecution';
import { useSendView } from './sendView';

/** The controller with its view's values for the shown tab, rendering on each of their changes. */
function useRequestExecution(input: RequestExecutionInput) {
  const controller = useSendController(input);
  return { ...controller, ...useSendView(controller.view, input.activeTabForCurrentProject?.id)! };
}

type Pending = { args: Record<string, unknown>; resolve: (v: unknown) => void; reject: (e: unknown) => void };
let pending: Pending[] = [];
let cancels: string[] = [];

beforeEach(() => {
  pending = [];
  cancels = [];
  window.__KELU__ = {
    invoke: (cmd, args) => {
      const a = args as Record<string, unknown>;
      if (cmd === 'cancel_http_request') {
        cancels.push(a.requestId as string);
        const p = pending.find((x) => x.args.requestId === a.requestId);
        p?.reject('RequestCancelled');
        return Promise.resolve(null);
      }
      if (cmd === 'send_http_request')
        return new Promise((resolve, reject) => pending.push({ args: a, resolve, reject }));
      return Promise.resolve(null);
    },
    registerCallback: () => 1,
    unregisterCallback: () => {},
  };
  useResponseDisplayStore.setState({ order: [], entries: {}, hydrated: true });
  const tabA: EditorTab = {
    id: 'a',
    title: 'A',
    isDirty: false,
    requestId: 1,
    folderId: 3,
    request: { ...createBlankRequest('A'), url: '{{host}}/a' },
  };
  const tabB: EditorTab = {
    id: 'b',
    title: 'B',
    isDirty: false,
    requestId: 2,
    folderId: 3,
    request: { ...createBlankRequest('B'), url: '' },
  };
  useTabsStore.setState({ tabs: [tabA, tabB], activeTabId: 'a' });
});

afterEach(() => {
  cleanup();
  delete window.__KELU__;
});

const answer = {
  body: '{"ok":true}',
  contentType: 'application/json',
  status: 200,
  statusText: 'OK',
  timeMs: 3,
  sizeBytes: 11,
  headers: {},
};

function inputs(): RequestExecutionInput {
  const { tabs, activeTabId } = useTabsStore.getState();
  const active = tabs.find((t) => t.id === activeTabId);
  const noop = { mutateAsync: vi.fn(async () => ({})) };
  return {
    activeId: 5,
    workspace: null,
    queryClient: { getQueryData: () => undefined } as unknown as RequestExecutionInput['queryClient'],
    activeTab: active,
    activeTabId,
    activeTabForCurrentProject: active,
    editorRequest: active?.request,
    activeExample: null,
    selectionKindRef: { current: 'request' },
    setSelection: vi.fn(),
    setNamePromptTarget: vi.fn(),
    envs: [{ name: 'host', value: 'api.test' }],
    environmentsOpen: false,
    environmentsTabActive: false,
    envSaveShortcutRef: { current: null },
    updateRequestM: noop,
    createRequestM: noop,
    updateExampleM: noop,
    setTabSaved: vi.fn(),
    updateTabRequest: vi.fn(),
    tabs,
  };
}

function setup() {
  return renderHook(() => useRequestExecution(inputs()));
}

describe('useRequestExecution', () => {
  it('sends, shows the answer and keeps it under the tab key', async () => {
    const { result } = setup();
    act(() => void result.current.handleSend());
    await waitFor(() => expect(pending).toHaveLength(1));
    expect(result.current.isCurrentTabSending).toBe(true);
    expect(pending[0].args).toMatchObject({ url: 'http://api.test/a', method: 'GET', logRequest: true });
    await act(async () => pending[0].resolve(answer));
    expect(result.current.response).toMatchObject({ status: 200 });
    expect(result.current.isSending).toBe(false);
    expect(useResponseDisplayStore.getState().entries['request:1'].response?.body).toBe('{\n  "ok": true\n}');
  });

  it('a refused send shows its error and the noted request', async () => {
    useTabsStore.setState({ activeTabId: 'b' });
    const { result } = setup();
    await act(async () => void (await result.current.handleSend()));
    expect(result.current.errorMessage).toBe('Please enter a URL');
    expect(result.current.failedRequest).toEqual({ method: 'GET', url: '' });
    expect(pending).toHaveLength(0);
    expect(useResponseDisplayStore.getState().entries['request:2']).toMatchObject({
      errorMessage: 'Please enter a URL',
    });
  });

  it('a send from another tab cancels the running one; each result stays with its tab', async () => {
    useTabsStore.setState({
      tabs: useTabsStore
        .getState()
        .tabs.map((t) => (t.id === 'b' ? { ...t, request: { ...t.request!, url: 'b.test' } } : t)),
    });
    const { result, rerender } = setup();
    act(() => void result.current.handleSend());
    await waitFor(() => expect(pending).toHaveLength(1));
    act(() => useTabsStore.setState({ activeTabId: 'b' }));
    rerender();
    act(() => void result.current.handleSend());
    await waitFor(() => expect(pending).toHaveLength(2));
    expect(cancels).toEqual([pending[0].args.requestId]);
    await waitFor(() =>
      expect(useResponseDisplayStore.getState().entries['request:1']).toMatchObject({ cancelled: true }),
    );
    expect(result.current.isCurrentTabSending).toBe(true);
    await act(async () => pending[1].resolve({ ...answer, body: 'B!' }));
    expect(result.current.response?.body).toBe('B!');
    act(() => useTabsStore.setState({ activeTabId: 'a' }));
    rerender();
    expect(result.current.cancelled).toBe(true);
    expect(result.current.response).toBeNull();
  });

  it('cancel stops the send and shows cancelled', async () => {
    const { result } = setup();
    act(() => void result.current.handleSend());
    await waitFor(() => expect(pending).toHaveLength(1));
    act(() => result.current.handleCancelSend());
    expect(result.current.cancelled).toBe(true);
    expect(result.current.isSending).toBe(false);
    expect(cancels).toHaveLength(1);
    expect(useResponseDisplayStore.getState().entries['request:1']).toMatchObject({
      cancelled: true,
      failedRequest: { method: 'GET', url: 'http://api.test/a' },
    });
  });

  it('Mod+S saves a dirty request tab; Mod+Enter sends', async () => {
    useTabsStore.setState({
      tabs: useTabsStore.getState().tabs.map((t) => (t.id === 'a' ? { ...t, isDirty: true } : t)),
    });
    const i = inputs();
    renderHook(() => useRequestExecution(i));
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyS', ctrlKey: true, bubbles: true }));
    });
    await waitFor(() => expect(i.updateRequestM.mutateAsync).toHaveBeenCalled());
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Enter', ctrlKey: true, bubbles: true }));
    });
    await waitFor(() => expect(pending).toHaveLength(1));
  });

  describe('saving an example tab that is not the shown one', () => {
    const reply = (body: string, status: number): StoredResponseInfo => ({
      ...answer,
      ok: true,
      body,
      status,
      sizeBytes: body.length,
    });
    const stored = (body: string, status: number) => ({
      response: body,
      response_info: JSON.stringify({ status, message: 'OK', headers: {}, timeMs: 3, sizeBytes: body.length }),
    });
    const exampleTab = (id: string, exampleId: number, source: ExampleRecord): EditorTab => ({
      id,
      title: id,
      isDirty: true,
      requestId: 1,
      folderId: 3,
      exampleId,
      sourceExamples: [source],
      request: { ...createBlankRequest(id), url: 'http://api.test/a' },
    });
    const entry = (response: StoredResponseInfo) => ({
      response,
      errorMessage: null,
      failedRequest: null,
      cancelled: false,
    });

    // "mine" is saved from the background, as the unsaved-changes prompt of a closing tab does,
    // while "shown" is on screen with a response of its own.
    it.each([
      { case: 'the response kept for it', kept: true, body: '{"kept":1}', status: 201 },
      { case: 'without one, its own stored example', kept: false, body: '{"source":1}', status: 202 },
    ])('stores $case', async ({ kept, body, status }) => {
      const mine = exampleTab('mine', 11, { id: 11, request_id: 1, name: 'mine', ...stored('{"source":1}', 202) });
      const shown = exampleTab('shown', 12, { id: 12, request_id: 1, name: 'shown', ...stored('{"shown":1}', 203) });
      useTabsStore.setState({ tabs: [mine, shown], activeTabId: 'shown' });
      useResponseDisplayStore.setState({
        order: kept ? ['example:11', 'example:12'] : ['example:12'],
        entries: {
          ...(kept ? { 'example:11': entry(reply('{"kept":1}', 201)) } : {}),
          'example:12': entry(reply('{"shown":1}', 203)),
        },
      });
      const updateExampleM = { mutateAsync: vi.fn(async (_v: unknown) => ({})) };
      const setTabSaved = vi.fn();
      const { result } = renderHook(() =>
        useRequestExecution({
          ...inputs(),
          activeExample: shown.sourceExamples![0],
          updateExampleM,
          setTabSaved,
        }),
      );
      await waitFor(() => expect(result.current.response?.body).toContain('shown'));

      await act(async () => expect(await result.current.handleSave(mine)).toBe(true));
      const vars = updateExampleM.mutateAsync.mock.calls[0][0] as { exampleId: number; fields: Record<string, string> };
      expect(vars.exampleId).toBe(11);
      expect(vars.fields.response).toBe(body);
      expect(JSON.parse(vars.fields.response_info).status).toBe(status);
      expect(setTabSaved).toHaveBeenCalledWith('mine', 1, 'mine', {
        exampleResponseBaseline: responseSnapshot({ ...reply(body, status), statusText: 'OK', timeMs: 3 }),
      });
      // The shown tab's response is untouched.
      expect(result.current.response?.body).toContain('shown');
    });
  });
});

describe('useSendController', () => {
  it('does not render its owner on a send; its view holds the send and the answer', async () => {
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useSendController(inputs());
    });
    const before = renders;
    act(() => void result.current.handleSend());
    await waitFor(() => expect(pending).toHaveLength(1));
    expect(result.current.view.getState()).toMatchObject({ isSending: true, sendingTabId: 'a' });
    await act(async () => pending[0].resolve(answer));
    expect(result.current.view.getState()).toMatchObject({ isSending: false, shown: { response: { status: 200 } } });
    expect(renders).toBe(before);
    expect(useResponseDisplayStore.getState().entries['request:1'].response?.status).toBe(200);
  });
});

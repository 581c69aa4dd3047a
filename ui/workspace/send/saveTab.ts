// The four ways a tab is saved to the cloud: an example, a saved request, a draft with a target
// folder, and a draft without one.

import type { QueryClient } from '@tanstack/react-query';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { readCreatedRecordId } from '../../cloud/query/records';
import {
  exampleToServerPayload,
  findFolder,
  requestToServerPayload,
  responseFromStored,
  responseSnapshot,
  responseToStored,
  storedValueText,
  type ExampleRecord,
  type StoredResponseInfo,
  type Workspace,
} from '../../model';
import { toPositiveId } from '../../model/tree/treeKeys';
import type { TreeSelection } from '../../model/tree/types';
import type { EditorTab, SetTabSavedOptions } from '../tabs/useTabsStore';

type Obj = Record<string, unknown>;

export interface SaveDeps {
  activeTabId: string | null;
  workspaceId: number | string | null | undefined;
  queryClient: Pick<QueryClient, 'getQueryData'>;
  /** The response stored under the tab's display key. */
  storedResponse: (tab: EditorTab) => StoredResponseInfo | null | undefined;
  shownResponse: StoredResponseInfo | null | undefined;
  activeExample: ExampleRecord | null | undefined;
  updateRequest: (vars: { folderId: number; requestId: number; fields: Obj }) => Promise<unknown>;
  createRequest: (vars: { folderId: number; payload: Obj }) => Promise<unknown>;
  updateExample: (vars: { requestId: number; exampleId: number; fields: Obj }) => Promise<unknown>;
  setTabSaved: (tabId: string, requestId: number, title: string, options?: SetTabSavedOptions) => void;
  setSelection: (selection: TreeSelection) => void;
  notify?: { success: (text: string) => void; error: (text: string) => void };
}

const toasts = { success: (t: string) => void toast.success(t), error: (t: string) => void toast.error(t) };

function sameId(a: unknown, b: unknown): boolean {
  const x = toPositiveId(a);
  return x !== null && x === toPositiveId(b);
}

/** The newest request of that name in the folder of the cached tree. */
function findCreatedInCache(deps: SaveDeps, folderId: number, name: string): number | null {
  if (deps.workspaceId === null || deps.workspaceId === undefined) return null;
  const tree = deps.queryClient.getQueryData<Workspace>(workspaceQueryKey(deps.workspaceId));
  const folder = findFolder(tree, folderId);
  let best: number | null = null;
  for (const r of folder?.requests ?? []) {
    if (r.name !== name) continue;
    const id = toPositiveId(r.id);
    if (id !== null && (best === null || id > best)) best = id;
  }
  return best;
}

export async function saveTab(tab: EditorTab | undefined, deps: SaveDeps): Promise<boolean> {
  const notify = deps.notify ?? toasts;
  const request = tab?.request;
  if (!tab || !request) return false;
  const name = request.name.trim() || 'Untitled request';
  const isActive = tab.id === deps.activeTabId;
  try {
    if (tab.exampleId !== undefined && tab.exampleId !== null) {
      const requestId = toPositiveId(tab.requestId);
      if (requestId === null) {
        notify.error('Invalid request id on this example tab. Re-open it from the sidebar.');
        return false;
      }
      const response = deps.storedResponse(tab) ?? (isActive ? deps.shownResponse : null) ?? null;
      const payload: Obj = { ...exampleToServerPayload({ ...request, name }) };
      let stored: { response?: string; response_info?: string } = {};
      if (response) {
        const pair = responseToStored(response);
        stored = { response: storedValueText(pair.response), response_info: storedValueText(pair.response_info) };
      }
      const source =
        tab.sourceExamples?.find((e) => sameId(e.id, tab.exampleId)) ?? (isActive ? deps.activeExample : undefined);
      for (const member of ['response', 'response_info'] as const) {
        const value = stored[member] ?? (source ? storedValueText(source[member]) : undefined);
        if (value !== undefined) payload[member] = value;
      }
      await deps.updateExample({ requestId, exampleId: tab.exampleId, fields: { name, ...payload } });
      notify.success('Example saved');
      const saved = response ?? responseFromStored(payload.response, payload.response_info);
      deps.setTabSaved(tab.id, requestId, name, { exampleResponseBaseline: saved ? responseSnapshot(saved) : null });
      return true;
    }
    if (tab.requestId !== undefined && tab.requestId !== null) {
      const requestId = toPositiveId(tab.requestId);
      if (requestId === null) {
        notify.error(
          'This tab has an invalid request id. Re-open the request from the sidebar or save as a new request.',
        );
        return false;
      }
      const folderId = toPositiveId(tab.folderId);
      if (folderId === null) {
        notify.error('Missing folder for this request.');
        return false;
      }
      await deps.updateRequest({ folderId, requestId, fields: { ...requestToServerPayload({ ...request, name }) } });
      notify.success('Request saved');
      deps.setTabSaved(tab.id, requestId, name);
      deps.setSelection({ kind: 'request', requestId, folderId });
      return true;
    }
    const folderId = toPositiveId(tab.folderId);
    if (folderId === null) {
      notify.error('This draft has no target folder.');
      return false;
    }
    const answer = await deps.createRequest({ folderId, payload: { ...requestToServerPayload({ ...request, name }) } });
    notify.success('Request created');
    const newId = readCreatedRecordId(answer) ?? findCreatedInCache(deps, folderId, name);
    if (newId === undefined || newId === null) {
      notify.error(
        'Request was created but the server id could not be read. Refresh the workspace and open the request from the tree.',
      );
      return false;
    }
    deps.setTabSaved(tab.id, newId, name);
    deps.setSelection({ kind: 'request', requestId: newId, folderId });
    return true;
  } catch (e) {
    notify.error(apiErrorMessage(e));
    return false;
  }
}

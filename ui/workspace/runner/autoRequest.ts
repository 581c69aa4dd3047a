// Sends every saved request of a project in order, from the saved records (not the editor), and
// remembers each outcome on this machine.

import {
  apiKeyHeaderName,
  idsEqual,
  buildRequestUrl,
  encodeRequestBody,
  exampleToServerPayload,
  requestFromServer,
  substituteVariables,
  type MultipartPartPayload,
  type RequestRecord,
  type StoredResponseInfo,
  type VariableValue,
  type Workspace,
} from '../../model';
import { latin1Base64 } from '../snippets/snippetRequest';
import { executeRequest } from '../send/executeRequest';

export interface AutoRunTarget {
  requestId: number;
  folderId: number;
  projectId: number;
  request: RequestRecord;
}

export type AutoRunStatus = 'idle' | 'running' | 'success' | 'error' | 'skipped';

export interface AutoRunRow {
  target: AutoRunTarget;
  status: AutoRunStatus;
  statusCode: number | null;
  message: string | null;
  durationMs: number | null;
}

export interface AutoRunHistoryRow {
  requestId: number;
  name: string;
  method: string;
  url: string;
  status: AutoRunStatus;
  statusCode: number | null;
  message: string | null;
  durationMs: number | null;
}

const num = (v: unknown) => Number(v);

export function collectProjectRequests(
  workspace: Pick<Workspace, 'projects'> | null | undefined,
  projectId: unknown,
): AutoRunTarget[] {
  const project = workspace?.projects?.find((p) => idsEqual(p.id, projectId));
  if (!project) return [];
  const out: AutoRunTarget[] = [];
  const walk = (folders: typeof project.folders) => {
    for (const folder of folders ?? []) {
      for (const request of folder.requests ?? []) {
        out.push({ requestId: num(request.id), folderId: num(folder.id), projectId: num(project.id), request });
      }
      walk(folder.children);
    }
  };
  walk(project.folders);
  return out;
}

export const idleRow = (target: AutoRunTarget): AutoRunRow => ({
  target,
  status: 'idle',
  statusCode: null,
  message: null,
  durationMs: null,
});

export const historyKey = (workspaceId: unknown, projectId: unknown) =>
  `kelu-auto-request-history:${String(workspaceId)}:${String(projectId)}`;

export function readAutoRunHistory(workspaceId: unknown, projectId: unknown): AutoRunHistoryRow[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(historyKey(workspaceId, projectId)) ?? '');
    return Array.isArray(parsed) ? (parsed as AutoRunHistoryRow[]) : [];
  } catch {
    return [];
  }
}

export function writeAutoRunHistory(workspaceId: unknown, projectId: unknown, rows: readonly AutoRunRow[]): void {
  const records: AutoRunHistoryRow[] = rows.map((r) => ({
    requestId: r.target.requestId,
    name: typeof r.target.request.name === 'string' ? r.target.request.name : '',
    method: typeof r.target.request.method === 'string' ? r.target.request.method : '',
    url: typeof r.target.request.url === 'string' ? r.target.request.url : '',
    status: r.status,
    statusCode: r.statusCode,
    message: r.message,
    durationMs: r.durationMs,
  }));
  try {
    localStorage.setItem(historyKey(workspaceId, projectId), JSON.stringify(records));
  } catch {
    // No history on this machine then.
  }
}

export function applyAutoRunHistory(history: readonly AutoRunHistoryRow[], rows: readonly AutoRunRow[]): AutoRunRow[] {
  return rows.map((row) => {
    const saved = history.find((h) => h && idsEqual(h.requestId, row.target.requestId));
    return saved
      ? {
          ...row,
          status: saved.status,
          statusCode: saved.statusCode,
          message: saved.message,
          durationMs: saved.durationMs,
        }
      : row;
  });
}

/** Header names compare without case; a repeated name joins its values with ", ". */
class HeaderList {
  private readonly map = new Map<string, string>();
  add(name: string, value: string) {
    const key = name.toLowerCase();
    const had = this.map.get(key);
    this.map.set(key, had === undefined ? value : `${had}, ${value}`);
  }
  set(name: string, value: string) {
    this.map.set(name.toLowerCase(), value);
  }
  has(name: string) {
    return this.map.has(name.toLowerCase());
  }
  record(): Record<string, string> {
    return Object.fromEntries(this.map);
  }
}

export function failureText(e: unknown): string {
  if (e instanceof Error) return e.message || 'Request failed';
  // The native send answers failures as plain text ("NetworkError: …"): shown as they are.
  if (typeof e === 'string' && e.trim() !== '') return e;
  return 'Request failed';
}

export async function runAutoRequest(
  target: AutoRunTarget,
  variables: readonly VariableValue[],
  useSystemProxy: boolean,
  customProxyUrl: string,
  customProxyUsername: string,
  customProxyPassword: string,
): Promise<{ response: StoredResponseInfo } | { error: string }> {
  try {
    const model = requestFromServer(target.request);
    const sub = (text: string) => substituteVariables(text, variables);
    const url = buildRequestUrl(model.url, model.params, sub);
    if (url === '') return { error: 'Missing URL' };
    const headers = new HeaderList();
    for (const row of model.headers) {
      if (row.enabled && row.key !== '') headers.add(sub(row.key), sub(row.value));
    }
    if (model.authType === 'bearer' && model.authToken !== '') {
      headers.set('Authorization', 'Bearer ' + sub(model.authToken));
    } else if (model.authType === 'basic' && (model.authUsername ?? '') !== '') {
      const encoded = latin1Base64(sub(model.authUsername ?? '') + ':' + sub(model.authPassword ?? ''));
      if (encoded === null) return { error: 'Basic credentials can only hold ISO 8859-1 characters' };
      headers.set('Authorization', 'Basic ' + encoded);
    } else if (model.authType === 'apikey' && (model.authApiKey ?? '') !== '') {
      headers.set(apiKeyHeaderName(model.authApiKeyName), sub(model.authApiKey ?? ''));
    }
    const encoded = encodeRequestBody(model, sub);
    let body = '';
    let multipartParts: MultipartPartPayload[] | undefined;
    if (encoded.multipartParts) {
      multipartParts = encoded.multipartParts.map((p) =>
        p.kind === 'file'
          ? { kind: 'file', fieldName: p.fieldName, filePath: p.filePath, fileName: p.fileName }
          : { kind: 'text', fieldName: p.fieldName, value: p.value },
      );
    } else if (encoded.body) {
      body = encoded.body;
      if (encoded.contentType && !headers.has('content-type')) headers.set('Content-Type', encoded.contentType);
    }
    const started = performance.now();
    const response = await executeRequest({
      method: model.method,
      url,
      headers: headers.record(),
      body,
      multipartParts,
      useSystemProxy,
      customProxyUrl,
      customProxyUsername,
      customProxyPassword,
    });
    const measured = Math.round(performance.now() - started);
    return { response: response.timeMs === 0 ? { ...response, timeMs: measured } : response };
  } catch (e) {
    return { error: failureText(e) };
  }
}

export function autoRunExamplePayload(target: AutoRunTarget, response: StoredResponseInfo) {
  const model = requestFromServer(target.request);
  const name = typeof target.request.name === 'string' ? target.request.name : '';
  return { name: `${name} — ${response.status}`, ...exampleToServerPayload(model, response) };
}

/** Completed rows and the rounded percentage. */
export function autoRunProgress(rows: readonly AutoRunRow[]): { completed: number; percent: number } {
  const completed = rows.filter((r) => r.status === 'success' || r.status === 'error' || r.status === 'skipped').length;
  return { completed, percent: rows.length === 0 ? 0 : Math.round((completed / rows.length) * 100) };
}

// What the documentation wizard and the page builder share: the page settings, the endpoints of a
// project as the page reads them, the example values, the accent shade and the HTML file save.

import { invoke, isDesktopShell } from '../../base/native';
import { responseFromStored } from '../../model/storedResponse';
import type { Folder, RequestRecord } from '../../model/types';

export interface DocsConfig {
  projectName: string;
  tagline: string;
  logoText: string;
  logoFile: string;
  accentColor: string;
  baseUrl: string;
  heroTitle: string;
  heroDescription: string;
  showLiveTest: boolean;
  showIntro: boolean;
  showEndpoints: boolean;
  showEnvVars: boolean;
  showAuth: boolean;
}

export const defaultDocsConfig: Readonly<DocsConfig> = Object.freeze({
  projectName: 'API Documentation',
  tagline: 'REST API v1.0',
  logoText: 'A',
  logoFile: '',
  accentColor: '#ff6200',
  baseUrl: '',
  heroTitle: 'The API docs your team deserves',
  heroDescription: 'Interactive, customizable documentation from your API collection.',
  showLiveTest: false,
  showIntro: true,
  showEndpoints: true,
  showEnvVars: true,
  showAuth: true,
});

export const docsAccentSwatches = [
  '#ff6200',
  '#3b82f6',
  '#10b981',
  '#8b5cf6',
  '#ef4444',
  '#f59e0b',
  '#ec4899',
  '#06b6d4',
] as const;

export interface DocsParamRow {
  key?: unknown;
  value?: unknown;
  description?: unknown;
  [member: string]: unknown;
}

export interface DocsEndpoint {
  method: string;
  name: string;
  url: string;
  params: DocsParamRow[];
  headers: { key: unknown; value: unknown }[];
  body: string;
  group: string;
  responseRaw?: unknown;
}

function readRows(value: unknown): unknown[] {
  if (value === undefined || value === null || value === '') return [];
  try {
    const parsed: unknown = typeof value === 'string' ? JSON.parse(value) : value;
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

function bodyText(body: unknown): string {
  if (body === undefined || body === null || body === '') return '';
  if (typeof body === 'string') return body;
  try {
    return JSON.stringify(body, null, 2) ?? String(body);
  } catch {
    return String(body);
  }
}

function endpointOf(request: RequestRecord, group: string): DocsEndpoint {
  const params = readRows(request.params).filter((r): r is DocsParamRow => typeof r === 'object' && r !== null);
  let headers: DocsEndpoint['headers'];
  try {
    headers = readRows(request.headers).map((r) => {
      const row = r as Record<string, unknown>;
      return { key: row.key, value: row.value };
    });
  } catch {
    headers = [];
  }
  const method = typeof request.method === 'string' && request.method !== '' ? request.method.toUpperCase() : 'GET';
  const endpoint: DocsEndpoint = {
    method,
    name: typeof request.name === 'string' ? request.name : '',
    url: typeof request.url === 'string' ? request.url : '',
    params,
    headers,
    body: bodyText(request.body),
    group,
  };
  const examples = Array.isArray(request.examples) ? request.examples : [];
  const first = examples[0] as { response?: unknown } | undefined;
  if (first && first.response !== undefined && first.response !== null && first.response !== '') {
    endpoint.responseRaw = first.response;
  }
  return endpoint;
}

/** Every saved request of the folder tree, depth first, each folder's own requests first. */
export function collectDocEndpoints(folders: readonly Folder[], prefix = ''): DocsEndpoint[] {
  const out: DocsEndpoint[] = [];
  for (const folder of folders ?? []) {
    const name = typeof folder.name === 'string' ? folder.name : '';
    const group = prefix === '' ? name : `${prefix} / ${name}`;
    for (const request of folder.requests ?? []) out.push(endpointOf(request, group));
    out.push(...collectDocEndpoints(folder.children ?? [], group));
  }
  return out;
}

/** Strict JSON, else the text itself; null for an empty or missing text. */
export function parseJsonOrText(text: string | null | undefined): unknown {
  if (text === undefined || text === null || text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/** The example value of a saved example's response. */
export function docExampleResponse(raw: unknown): unknown {
  if (raw === undefined || raw === null) return null;
  const decoded = responseFromStored(raw, undefined);
  if (decoded && decoded.body !== '') {
    try {
      return JSON.parse(decoded.body);
    } catch {
      return decoded.body;
    }
  }
  return typeof raw === 'string' ? parseJsonOrText(raw) : raw;
}

/** The colour with the delta added to each channel, clamped. */
export function shiftHexColor(color: string, delta: number): string {
  const n = parseInt(color.replace(/^#/, ''), 16) || 0;
  const channel = (shift: number) => Math.min(255, Math.max(0, ((n >> shift) & 0xff) + delta));
  return '#' + [16, 8, 0].map((s) => channel(s).toString(16).padStart(2, '0')).join('');
}

/** A suggested file name that cannot leave the chosen folder or trip the file system. */
export function safeFileName(name: string): string {
  const cleaned = name
    .replace(/\.\.+/g, '_')
    // eslint-disable-next-line no-control-regex -- control characters are what is removed here
    .replace(/[/\\:*?"<>|\u0000-\u001f]/g, '_')
    .trim();
  return cleaned === '' ? 'export' : cleaned;
}

export type SaveFileResult = { status: 'saved'; path: string } | { status: 'cancelled' };

export function downloadHtmlBlob(fileName: string, html: string): void {
  const url = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

export async function saveHtmlFile(fileName: string, html: string): Promise<SaveFileResult> {
  if (!isDesktopShell()) {
    downloadHtmlBlob(fileName, html);
    return { status: 'saved', path: fileName };
  }
  const defaultPath = fileName.endsWith('.html') ? fileName : `${fileName}.html`;
  const path = await invoke<string | null>('plugin:dialog|save', {
    options: { defaultPath, filters: [{ name: 'HTML', extensions: ['html'] }] },
  });
  if (path === null || path === undefined || path === '') return { status: 'cancelled' };
  await invoke('plugin:fs|write_text_file', { path, contents: html });
  return { status: 'saved', path };
}

import { invoke } from '../../base/native';
import { getAppSettings } from '../../base/settings/appSettingsStore';
import { joinApiUrl } from './apiBaseUrl';
import { noteStartRequest, takeStartReply } from './startRequests';
import {
  CloudHttpError,
  type ClientReply,
  type HeaderValue,
  type RequestConfig,
  flattenRequestHeaders,
  isSuccessStatus,
  replyData,
  serializeRequestBody,
} from './httpTypes';

/** What `send_http_request` answers. */
export type HttpResponsePayload = {
  status: number;
  statusText: string;
  headers: Record<string, string>;
  body: string;
  contentType: string;
  timeMs: number;
  sizeBytes: number;
};

export type NativeFetchResult = {
  status: number;
  ok: boolean;
  data: unknown;
  body: string;
};

export function randomUuid(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  const b = new Uint8Array(16);
  c.getRandomValues(b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

function systemProxyForApp(): boolean {
  try {
    return getAppSettings().useSystemProxyForApp === true;
  } catch {
    return false;
  }
}

// Cloud calls share the user's engine but never its custom proxy and never its request log.
async function sendNative(
  method: string,
  url: string,
  headers: Record<string, string>,
  body: string | null,
): Promise<HttpResponsePayload> {
  const args = {
    requestId: randomUuid(),
    method,
    url,
    headers,
    body,
    multipartParts: null,
    useSystemProxy: systemProxyForApp(),
    customProxyUrl: null,
    customProxyUsername: null,
    customProxyPassword: null,
    logRequest: false,
  };
  const early = (await takeStartReply(args)) as HttpResponsePayload | null;
  const payload = early ?? (await invoke<HttpResponsePayload>('send_http_request', args));
  noteStartRequest(args, payload.status);
  return payload;
}

/** The cloud client's transport inside the desktop shell. */
export async function nativeHttpAdapter(config: RequestConfig): Promise<ClientReply> {
  const url = joinApiUrl(config.baseURL ?? '', config.url);
  const method = (config.method ?? 'get').toUpperCase();
  const payload = await sendNative(
    method,
    url,
    flattenRequestHeaders(config.headers),
    serializeRequestBody(config.data),
  );
  const reply: ClientReply = {
    data: replyData(payload.contentType, payload.body ?? ''),
    status: payload.status,
    statusText: payload.statusText ?? '',
    headers: payload.headers ?? {},
    config,
    request: {},
  };
  if (!isSuccessStatus(reply.status)) throw new CloudHttpError(reply);
  return reply;
}

/** One call through the native engine outside the client; the caller reads `ok`. */
export async function nativeFetch(
  method: string,
  url: string,
  headers?: Record<string, HeaderValue>,
  body?: string | null,
): Promise<NativeFetchResult> {
  const payload = await sendNative(method.toUpperCase(), url, flattenRequestHeaders(headers ?? {}), body ?? null);
  const text = payload.body ?? '';
  return {
    status: payload.status,
    ok: isSuccessStatus(payload.status),
    data: replyData(payload.contentType, text),
    body: text,
  };
}

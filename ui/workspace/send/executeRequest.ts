// The one place where a composed request meets a transport: the native engine inside the desktop
// shell, the page's own fetch outside it. Callers get a StoredResponseInfo or a failure that
// describeSendError can put into words.

import { randomUuid } from '../../cloud/api/nativeHttpAdapter';
import { invoke, isDesktopShell } from '../../base/native';
import { getAppSettings } from '../../base/settings/appSettingsStore';
import { isOkStatus, type MultipartPartPayload, type StoredResponseInfo } from '../../model';
import { utf8ByteLength } from '../../base/values';
import { responseWithLargeBody, type LargeBody } from '../response/largeBody';
import { abortError } from './abortError';
import { readReplyBody } from './readReplyBody';

export interface ExecuteRequestInput {
  method: string;
  url: string;
  headers: Record<string, string>;
  /** The empty text means no body. */
  body: string;
  /** Handed on unchanged, even when empty; absent means no multipart body. */
  multipartParts?: MultipartPartPayload[];
  useSystemProxy?: boolean;
  customProxyUrl?: string;
  customProxyUsername?: string;
  customProxyPassword?: string;
}

type FilledInput = ExecuteRequestInput & {
  useSystemProxy: boolean;
  customProxyUrl: string;
  customProxyUsername: string;
  customProxyPassword: string;
};

type HttpResponsePayload = {
  body: string;
  contentType: string;
  status: number;
  statusText: string;
  timeMs: number;
  sizeBytes: number;
  headers: Record<string, string>;
  /** A large body held by the host, read through `readReplyBody`; `body` is then empty. */
  bodyStream?: string;
};

export { abortError };

/** A transport failure of the browser path, shaped like a generic HTTP client's error record. */
export class HttpClientError extends Error {
  readonly isHttpClientError = true;
  constructor(
    message: string,
    readonly code?: string,
    readonly response?: { status: number; statusText: string; data: unknown },
  ) {
    super(message);
    this.name = code === 'ERR_CANCELED' ? 'CanceledError' : 'HttpClientError';
  }
}

function trimmedOrNull(text: string | undefined): string | null {
  const t = (text ?? '').trim();
  return t === '' ? null : t;
}

export interface ExecuteRequestOptions {
  /**
   * For a body large enough to arrive in pieces: told once with the response whose body is the
   * first part of it, so the panel can show its first screen before the rest is in.
   */
  onFirstPart?: (response: StoredResponseInfo) => void;
}

/** Characters of a large body that make its first screen; more than the viewer formats. */
export const FIRST_PART_CHARS = 1_000_001;

function toResponseInfo(payload: HttpResponsePayload, body: string | LargeBody): StoredResponseInfo {
  if (typeof body !== 'string') {
    const { body: _empty, bodyStream: _token, ...info } = payload;
    return responseWithLargeBody({ ...info, ok: isOkStatus(payload.status) }, body);
  }
  return {
    status: payload.status,
    statusText: payload.statusText,
    ok: isOkStatus(payload.status),
    timeMs: payload.timeMs,
    sizeBytes: payload.sizeBytes,
    headers: payload.headers,
    body,
    contentType: payload.contentType,
  };
}

export async function executeRequestNative(
  input: FilledInput,
  signal?: AbortSignal,
  options: ExecuteRequestOptions = {},
): Promise<StoredResponseInfo> {
  if (signal?.aborted) throw abortError();
  const requestId = randomUuid();
  const answer = invoke<HttpResponsePayload>('send_http_request', {
    requestId,
    method: input.method,
    url: input.url,
    headers: input.headers,
    body: input.body !== '' ? input.body : null,
    multipartParts: input.multipartParts ?? null,
    useSystemProxy: input.useSystemProxy,
    customProxyUrl: trimmedOrNull(input.customProxyUrl),
    customProxyUsername: trimmedOrNull(input.customProxyUsername),
    customProxyPassword: input.customProxyPassword ?? null,
    logRequest: true,
    streamLargeBody: true,
  });
  const { onFirstPart } = options;
  const send = answer.then(async (p): Promise<StoredResponseInfo> => {
    performance.mark?.('kelu-send-engine');
    if (p.bodyStream === undefined) return toResponseInfo(p, p.body);
    const body = await readReplyBody(p.bodyStream, signal, {
      headChars: FIRST_PART_CHARS,
      onHead: onFirstPart && ((head) => onFirstPart(toResponseInfo(p, head))),
    });
    return toResponseInfo(p, body);
  });
  let response: StoredResponseInfo;
  if (signal) {
    let onAbort: (() => void) | undefined;
    const aborted = new Promise<never>((_resolve, reject) => {
      onAbort = () => {
        void invoke('cancel_http_request', { requestId }).catch(() => {});
        reject(abortError());
      };
      if (signal.aborted) onAbort();
      else signal.addEventListener('abort', onAbort, { once: true });
    });
    // The engine's late "RequestCancelled" answer is nobody's business once the caller moved on.
    send.catch(() => {});
    try {
      response = await Promise.race([send, aborted]);
    } finally {
      if (onAbort) signal.removeEventListener('abort', onAbort);
    }
  } else {
    response = await send;
  }
  return response;
}

/** Header values as name to text: absent values dropped, lists joined with ", ". */
export function flattenResponseHeaders(headers: Record<string, unknown>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) {
    if (value === undefined || value === null) continue;
    out[name] = Array.isArray(value) ? value.map(String).join(', ') : String(value);
  }
  return out;
}

function fetchHeaders(headers: Headers): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  headers.forEach((value, name) => {
    out[name] = value;
  });
  // Several Set-Cookie lines are one list, not one comma-folded text.
  const cookies = typeof headers.getSetCookie === 'function' ? headers.getSetCookie() : [];
  if (cookies.length > 1) out['set-cookie'] = cookies;
  return out;
}

export async function executeRequestBrowser(input: FilledInput, signal?: AbortSignal): Promise<StoredResponseInfo> {
  const started = performance.now();
  let res: Response;
  try {
    res = await fetch(input.url, {
      method: input.method,
      headers: input.headers,
      body: input.body !== '' ? input.body : undefined,
      signal,
    });
  } catch (e) {
    if (signal?.aborted) throw new HttpClientError('canceled', 'ERR_CANCELED');
    throw new HttpClientError(e instanceof Error ? e.message : String(e), 'ERR_NETWORK');
  }
  const timeMs = performance.now() - started;
  let body: string;
  try {
    body = await res.text();
  } catch (e) {
    if (signal?.aborted) throw new HttpClientError('canceled', 'ERR_CANCELED');
    throw new HttpClientError(e instanceof Error ? e.message : String(e), 'ERR_NETWORK');
  }
  const headers = flattenResponseHeaders(fetchHeaders(res.headers));
  return {
    status: res.status,
    statusText: res.statusText ?? '',
    ok: isOkStatus(res.status),
    timeMs,
    sizeBytes: utf8ByteLength(body),
    headers,
    body,
    contentType: headers['content-type'] ?? 'text/plain',
  };
}

export async function executeRequest(
  input: ExecuteRequestInput,
  signal?: AbortSignal,
  options: ExecuteRequestOptions = {},
): Promise<StoredResponseInfo> {
  if (signal?.aborted) throw abortError();
  const settings = getAppSettings();
  const filled: FilledInput = {
    ...input,
    useSystemProxy: input.useSystemProxy ?? settings.useSystemProxyForRequests,
    customProxyUrl: input.customProxyUrl ?? settings.customProxyUrl ?? '',
    customProxyUsername: input.customProxyUsername ?? settings.customProxyUsername ?? '',
    customProxyPassword: input.customProxyPassword ?? settings.customProxyPassword ?? '',
  };
  return isDesktopShell() ? executeRequestNative(filled, signal, options) : executeRequestBrowser(filled, signal);
}

// The custom-proxy check behind "Confirm": one real GET through the proxy with the native send,
// turned into a result the form can show. Nothing here throws.
import buildSettings from 'virtual:kelu-build-config';
import { randomUuid } from '../../cloud/api/nativeHttpAdapter';
import { invoke, isDesktopShell } from '../../base/native';
import { redactProxyCredentials } from '../../base/settings/redactProxyCredentials';

export type ProxyTestResult =
  { ok: true; message: string } | { ok: false; reason: 'auth' | 'unreachable' | 'invalid'; message: string };

export type CustomProxyFields = { url: string; username: string; password: string };

export const proxyTestUrl: string = buildSettings.proxyTestUrl;

export function proxySiteName(url: string = proxyTestUrl): string {
  try {
    return new URL(url).hostname || url;
  } catch {
    return url;
  }
}

export function errorText(value: unknown): string {
  if (typeof value === 'string' && value.trim() !== '') return value;
  if (value instanceof Error && value.message.trim() !== '') return value.message;
  return String(value);
}

export function isProxyAuthFailure(status: number | undefined, text: string): boolean {
  if (status === 407) return true;
  const t = text.toLowerCase();
  return (
    t.includes('407') ||
    t.includes('proxy authentication') ||
    t.includes('authentication required') ||
    t.includes('authentication failed')
  );
}

const AUTH_MESSAGE = 'Proxy authentication failed. Check username and password.';
const INVALID_MARKERS = ['invalid custom proxy', 'unsupported proxy scheme', 'missing a host', 'custom proxy url'];

type HttpAnswer = { status: number; statusText?: string };

export async function testCustomProxy({ url, username, password }: CustomProxyFields): Promise<ProxyTestResult> {
  if (!isDesktopShell()) {
    return { ok: false, reason: 'invalid', message: 'Proxy test is only available in the desktop app.' };
  }
  const site = proxySiteName();
  const proxyUrl = url.trim();
  const user = username.trim();
  let answer: HttpAnswer;
  try {
    answer = await invoke<HttpAnswer>('send_http_request', {
      requestId: randomUuid(),
      method: 'GET',
      url: proxyTestUrl,
      headers: {},
      body: null,
      multipartParts: null,
      useSystemProxy: false,
      customProxyUrl: proxyUrl || null,
      customProxyUsername: user || null,
      customProxyPassword: password || null,
      logRequest: false,
    });
  } catch (e) {
    const text = redactProxyCredentials(errorText(e));
    if (isProxyAuthFailure(undefined, text)) return { ok: false, reason: 'auth', message: AUTH_MESSAGE };
    const lower = text.toLowerCase();
    if (INVALID_MARKERS.some((m) => lower.includes(m))) return { ok: false, reason: 'invalid', message: text };
    return { ok: false, reason: 'unreachable', message: `Could not reach ${site} through this proxy. ${text}` };
  }
  if (isProxyAuthFailure(answer.status, answer.statusText ?? '')) {
    return { ok: false, reason: 'auth', message: AUTH_MESSAGE };
  }
  if (answer.status === 0) {
    return { ok: false, reason: 'unreachable', message: `No response from ${site} through this proxy.` };
  }
  return { ok: true, message: `Connected. ${site} responded with HTTP ${answer.status}.` };
}

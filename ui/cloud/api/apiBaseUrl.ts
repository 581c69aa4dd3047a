import settings from 'virtual:kelu-build-config';

const LOOPBACK_HOSTS = new Set(['127.0.0.1', '[::1]', '::1', 'localhost']);

export function isLoopbackHost(hostname: string): boolean {
  return LOOPBACK_HOSTS.has(hostname.toLowerCase());
}

/**
 * Checks a configured REST base and gives it without a trailing slash. Plain http is accepted
 * only for a loopback host (the local stand-in); every other host must be https, so that the
 * member token never travels in the clear.
 */
export function resolveApiBaseUrl(raw: string): string {
  const text = raw.trim();
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new Error(`The cloud REST base is not a URL: ${text}`);
  }
  const loopback = isLoopbackHost(url.hostname);
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && loopback)) {
    throw new Error(`The cloud REST base must use https unless it is a loopback address: ${text}`);
  }
  return text.replace(/\/+$/, '');
}

/** The REST base of the cloud service, fixed by the build. */
export const apiBaseUrl: string = resolveApiBaseUrl(settings.apiBaseUrl);

/** The full URI of a call: the base, one slash, the path without its leading slashes. */
export function joinApiUrl(base: string, path: string): string {
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(path)) return path;
  return `${base.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
}

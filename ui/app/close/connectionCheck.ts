import { apiBaseUrl } from '../../cloud/api/apiBaseUrl';
import { nativeFetch } from '../../cloud/api/nativeHttpAdapter';
import { isDesktopShell } from '../../base/native';

export type ConnectionCheckState = 'idle' | 'checking' | 'connected' | 'failed';

export const CONNECTION_CHECK_TIMEOUT_MS = 8000;

async function headStatus(url: string, timeoutMs: number): Promise<boolean> {
  if (isDesktopShell()) {
    // The native engine, like every other cloud call, so the answer is the server's and not the
    // web view's cross-origin rules.
    const answer = await nativeFetch('HEAD', url);
    return answer.ok;
  }
  const res = await fetch(url, { method: 'HEAD', signal: AbortSignal.timeout(timeoutMs) });
  return res.ok;
}

/** HEAD to the REST base; "connected" for a success status, "failed" for anything else. */
export async function checkConnection(
  base = apiBaseUrl,
  timeoutMs = CONNECTION_CHECK_TIMEOUT_MS,
): Promise<Exclude<ConnectionCheckState, 'idle' | 'checking'>> {
  const url = base.replace(/\/+$/, '');
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<false>((resolve) => {
    timer = setTimeout(() => resolve(false), timeoutMs);
  });
  try {
    const ok = await Promise.race([headStatus(url, timeoutMs).catch(() => false), timeout]);
    return ok ? 'connected' : 'failed';
  } finally {
    clearTimeout(timer);
  }
}

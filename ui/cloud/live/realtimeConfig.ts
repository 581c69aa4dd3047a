import settings from 'virtual:kelu-build-config';
import { apiBaseUrl, isLoopbackHost } from '../api/apiBaseUrl';

export type RealtimeConfig = {
  apiBaseUrl: string;
  appKey: string;
  host: string;
  port: number;
  /** Plain ws only for a loopback host, the same rule as the REST base. */
  useTls: boolean;
  authUrl: string;
};

function hostOf(url: string): string {
  try {
    return new URL(url).hostname;
  } catch {
    return '';
  }
}

/** The live-sync settings of the build; the host defaults to the REST host, the port to 443. */
export function resolveRealtimeConfig(raw: {
  apiBaseUrl: string;
  pusherKey: string;
  pusherHost: string;
  pusherPort: string;
  authUrl?: string;
}): RealtimeConfig {
  const base = raw.apiBaseUrl.trim();
  const host = raw.pusherHost.trim() || hostOf(base);
  const portNumber = Number(raw.pusherPort.trim());
  const port = Number.isInteger(portNumber) && portNumber > 0 && portNumber < 65536 ? portNumber : 443;
  const bareHost = host.replace(/^\[|\]$/g, '');
  const configured = (raw.authUrl ?? '').trim().replace(/\/+$/, '');
  return {
    apiBaseUrl: base,
    appKey: raw.pusherKey.trim(),
    host,
    port,
    useTls: !(isLoopbackHost(bareHost) || isLoopbackHost(host)),
    authUrl: configured !== '' ? configured : `${base.replace(/\/+$/, '')}/broadcasting/auth`,
  };
}

export const realtimeConfig: RealtimeConfig = resolveRealtimeConfig({
  apiBaseUrl,
  pusherKey: settings.pusherKey ?? '',
  pusherHost: settings.pusherHost ?? '',
  pusherPort: settings.pusherPort ?? '',
});

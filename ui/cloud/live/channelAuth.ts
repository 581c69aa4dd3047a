// Private-channel authorisation through the cloud REST interface. Inside the desktop shell it goes
// through the native engine like every other cloud call; a 401 ends the session.
import { nativeFetch } from '../api/nativeHttpAdapter';
import { endSession } from '../session/endSession';
import { getMemberToken } from '../session/memberSession';
import { isSessionExpiredOpen } from '../session/sessionExpiredStore';
import { isDesktopShell } from '../../base/native';

export type ChannelAuthData = { auth: string; channel_data?: string; shared_secret?: string };
export type ChannelAuthCallback = (error: Error | null, data: ChannelAuthData | null) => void;

export class ChannelAuthError extends Error {
  constructor(
    message: string,
    readonly status?: number,
  ) {
    super(message);
  }
}

export type AuthTransport = (
  url: string,
  headers: Record<string, string>,
  body: string,
) => Promise<{ status: number; data: unknown }>;

const nativeTransport: AuthTransport = async (url, headers, body) => {
  const r = await nativeFetch('POST', url, headers, body);
  return { status: r.status, data: r.data };
};

const webTransport: AuthTransport = async (url, headers, body) => {
  const r = await fetch(url, { method: 'POST', headers, body });
  const text = await r.text();
  let data: unknown = text;
  try {
    data = JSON.parse(text);
  } catch {
    // left as text
  }
  return { status: r.status, data };
};

let transportOverride: AuthTransport | null = null;

/** Tests put a loopback transport here. */
export function setChannelAuthTransport(transport: AuthTransport | null): void {
  transportOverride = transport;
}

export async function requestChannelAuth(
  authUrl: string,
  token: string,
  socketId: string,
  channelName: string,
): Promise<unknown> {
  const transport = transportOverride ?? (isDesktopShell() ? nativeTransport : webTransport);
  const { status, data } = await transport(
    authUrl,
    { Authorization: `Bearer ${token}`, Accept: 'application/json', 'Content-Type': 'application/json' },
    JSON.stringify({ socket_id: socketId, channel_name: channelName }),
  );
  if (status === 401) throw new ChannelAuthError('Unauthorized', 401);
  if (status < 200 || status > 299) throw new ChannelAuthError(`Auth failed (${status})`, status);
  return data;
}

/** The authoriser handed to the socket client for every private channel. */
export function makeChannelAuthorizer(authUrl: string) {
  return (params: { socketId: string; channelName: string }, callback: ChannelAuthCallback): void => {
    const token = getMemberToken();
    if (isSessionExpiredOpen() || !token) {
      callback(new Error('Session expired'), null);
      return;
    }
    requestChannelAuth(authUrl, token, params.socketId, params.channelName).then(
      (data) => callback(null, data as ChannelAuthData),
      (e: unknown) => {
        if (e instanceof ChannelAuthError && e.status === 401) {
          endSession({ reason: 'unauthorized' });
          callback(new Error('Unauthorized'), null);
        } else if (e instanceof Error) {
          callback(e, null);
        } else {
          // A native transport failure arrives as plain text.
          callback(new Error('Auth failed'), null);
        }
      },
    );
  };
}

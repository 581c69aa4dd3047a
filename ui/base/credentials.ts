// Named secrets in the operating system's credential store, reached through the host's three
// credential commands. Only the two entries below exist; the host refuses any other name.
import { hostErrorText, invoke } from './native';

export const MEMBER_SESSION_CREDENTIAL = 'memberSession';
export const PROXY_PASSWORD_CREDENTIAL = 'customProxyPassword';

export type CredentialName = typeof MEMBER_SESSION_CREDENTIAL | typeof PROXY_PASSWORD_CREDENTIAL;

/** How long the boot waits for a read before it counts the store as failed. */
export const CREDENTIAL_READ_TIMEOUT_MS = 3000;

export const CREDENTIAL_TIMEOUT_MESSAGE = 'Credential store did not answer';

declare global {
  interface Window {
    /** The reads public/start-credentials.js began as the document started. */
    __keluStartCredentials?: { take(name: string): Promise<unknown> | null };
  }
}

/** The answer to the read begun as the document started, once; null when there is none. */
function takeStartRead(name: CredentialName): Promise<unknown> | null {
  return (typeof window === 'undefined' ? undefined : window.__keluStartCredentials?.take(name)) ?? null;
}

/** The secret as stored now: the read begun at the start when it is still there. */
function readNow(name: CredentialName): Promise<unknown> {
  const early = takeStartRead(name);
  if (!early) return invoke<unknown>('read_credential_cmd', { name });
  return early.catch((e: unknown) => {
    throw hostErrorText(e);
  });
}

/**
 * Reads one credential: its secret, or null when none is stored. Rejects with the host's error
 * text when the store fails, and with CREDENTIAL_TIMEOUT_MESSAGE when it does not answer in time,
 * so a hung keyring cannot hold the first render back.
 */
export function readCredential(name: CredentialName, options: { timeoutMs?: number } = {}): Promise<string | null> {
  const timeoutMs = options.timeoutMs ?? CREDENTIAL_READ_TIMEOUT_MS;
  return new Promise<string | null>((resolve, reject) => {
    const timer = setTimeout(() => reject(CREDENTIAL_TIMEOUT_MESSAGE), timeoutMs);
    readNow(name).then(
      (value) => {
        clearTimeout(timer);
        resolve(typeof value === 'string' ? value : null);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

/** Stores a secret under the name; rejects with the host's error text. */
export async function writeCredential(name: CredentialName, secret: string): Promise<void> {
  takeStartRead(name); // answers from before this change
  await invoke('write_credential_cmd', { name, secret });
}

/** Removes the credential; removing one that does not exist is not an error. */
export async function deleteCredential(name: CredentialName): Promise<void> {
  takeStartRead(name); // answers from before this change
  await invoke('delete_credential_cmd', { name });
}

import { MEMBER_SESSION_CREDENTIAL, deleteCredential, readCredential, writeCredential } from '../../base/credentials';
import { isDesktopShell } from '../../base/native';
import { runSessionTeardown } from './sessionTeardown';
import { useSessionExpiredStore } from './sessionExpiredStore';

// The member token lives in the operating system's credential store; this module keeps the one
// in-memory copy that every reader uses. Outside the desktop shell there is no store and the
// token lives in memory only.

const CREDENTIAL_ENTRY = MEMBER_SESSION_CREDENTIAL;
const LEGACY_STORAGE_KEY = 'memberSession';

type Listener = () => void;
const listeners = new Set<Listener>();
let token: string | null = null;
let sessionEndHandled = false;

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // One broken listener must not keep the others from hearing about the session.
    }
  }
}

function legacyToken(raw: string | null): string | null {
  if (raw === null) return null;
  try {
    const value = JSON.parse(raw);
    if (
      typeof value === 'object' &&
      value !== null &&
      !Array.isArray(value) &&
      typeof value.member_token === 'string'
    ) {
      const t = value.member_token.trim();
      return t === '' ? null : t;
    }
  } catch {
    // not JSON: dropped below
  }
  return null;
}

function readLegacyStorage(): string | null | undefined {
  try {
    const raw = window.localStorage.getItem(LEGACY_STORAGE_KEY);
    return raw === null ? undefined : raw;
  } catch {
    return undefined;
  }
}

function removeLegacyStorage(): void {
  try {
    window.localStorage.removeItem(LEGACY_STORAGE_KEY);
  } catch {
    // storage unavailable: nothing to remove
  }
}

async function readStoredToken(): Promise<string | null> {
  const stored = await readCredential(CREDENTIAL_ENTRY);
  const t = typeof stored === 'string' ? stored.trim() : '';
  return t === '' ? null : t;
}

/**
 * Loads the token once before the first render, taking over a session left in local storage by
 * an older version. A failing credential store counts as no session.
 */
export async function loadMemberSession(): Promise<void> {
  if (!isDesktopShell()) {
    // No store outside the shell; a session left in local storage is still never kept there.
    if (readLegacyStorage() !== undefined) removeLegacyStorage();
    return;
  }
  let stored: string | null;
  try {
    stored = await readStoredToken();
  } catch {
    token = null;
    return;
  }
  const legacyRaw = readLegacyStorage();
  if (legacyRaw !== undefined) {
    const legacy = legacyToken(legacyRaw);
    if (legacy !== null && stored === null) {
      try {
        await writeCredential(CREDENTIAL_ENTRY, legacy);
        stored = await readStoredToken();
      } catch {
        // Keep the old copy so that a later start can move it; no session for now.
        token = null;
        return;
      }
      if (stored !== legacy) {
        token = stored;
        return;
      }
    }
    removeLegacyStorage();
  }
  token = stored;
}

export function getMemberToken(): string | null {
  return token;
}

export function hasStoredSession(): boolean {
  return token !== null;
}

export const isSignedIn = hasStoredSession;

export function subscribeSession(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function isSessionEndHandled(): boolean {
  return sessionEndHandled;
}

export function setSessionEndHandled(value: boolean): void {
  sessionEndHandled = value;
}

export function resetSessionEnd(): void {
  sessionEndHandled = false;
  useSessionExpiredStore.getState().close();
}

/** Stores a token; true only when the store gives back exactly what was written. */
export async function saveMemberToken(value: string): Promise<boolean> {
  const next = typeof value === 'string' ? value.trim() : '';
  if (next === '') return false;
  if (isDesktopShell()) {
    try {
      await writeCredential(CREDENTIAL_ENTRY, next);
      const back = await readStoredToken();
      if (back !== next) return false;
    } catch {
      return false;
    }
  }
  token = next;
  resetSessionEnd();
  notify();
  return true;
}

function expireCookies(): void {
  if (typeof document === 'undefined') return;
  const host = typeof window !== 'undefined' ? window.location.hostname : '';
  for (const part of document.cookie.split(';')) {
    const name = part.split('=')[0].trim();
    if (name === '') continue;
    const base = `${encodeURIComponent(name)}=;expires=Thu, 01 Jan 1970 00:00:00 GMT`;
    document.cookie = `${base};path=/`;
    if (host) {
      document.cookie = `${base};path=/;domain=${host}`;
      document.cookie = `${base};path=/;domain=.${host}`;
    }
  }
}

export function clearMemberSession(): void {
  token = null;
  if (isDesktopShell()) void deleteCredential(CREDENTIAL_ENTRY).catch(() => {});
  expireCookies();
  runSessionTeardown();
  notify();
}

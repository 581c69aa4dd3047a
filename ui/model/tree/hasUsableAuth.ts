// Whether a stored record carries a credential worth keeping when a newer copy lacks one.

import { isPlainObject } from '../../base/values';

const noCredentialTypes = new Set(['none', 'no_auth', 'noauth', '']);

function valueIsUsable(value: unknown): boolean {
  if (value === undefined || value === null) return false;
  if (typeof value === 'string') return value.trim() !== '';
  if (Array.isArray(value)) return value.length > 0;
  if (isPlainObject(value)) return Object.keys(value).length > 0;
  return true;
}

function authIsUsable(auth: unknown): boolean {
  if (auth === undefined || auth === null) return false;
  if (typeof auth === 'string') {
    if (auth.trim() === '') return false;
    let parsed: unknown;
    try {
      parsed = JSON.parse(auth);
    } catch {
      return true; // a credential that is not JSON is still a credential
    }
    return authIsUsable(parsed);
  }
  if (Array.isArray(auth)) return auth.length > 0;
  if (isPlainObject(auth)) return Object.values(auth).some(valueIsUsable);
  return true;
}

export function hasUsableAuth(record: { auth_type?: unknown; auth?: unknown } | null | undefined): boolean {
  if (!record) return false;
  const type = String(record.auth_type ?? 'none').toLowerCase();
  if (noCredentialTypes.has(type)) return false;
  return authIsUsable(record.auth);
}

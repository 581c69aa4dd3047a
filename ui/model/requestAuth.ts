// The stored credential of a request: read from every shape old and new records use, written in
// one canonical form.

import { parseRelaxedJson } from './relaxedJson';
import { isOnFlag } from './rows';
import type { AuthType, RequestAuthFields } from './types';
import { isBlank, isPlainObject, storedText, type PlainObject } from '../base/values';

const authAliases: Record<string, AuthType> = {
  bearer: 'bearer',
  bearer_token: 'bearer',
  basic: 'basic',
  basic_auth: 'basic',
  api_key: 'apikey',
  apikey: 'apikey',
  none: 'none',
  no_auth: 'none',
  noauth: 'none',
};

function authAlias(word: string): AuthType | undefined {
  return Object.prototype.hasOwnProperty.call(authAliases, word) ? authAliases[word] : undefined;
}

const defaultApiKeyHeader = 'X-API-Key';
const tokenKeys = ['token', 'bearer', 'access_token'];

function rowObjects(list: unknown[]): PlainObject[] {
  return list.filter(isPlainObject);
}

function rowKey(row: PlainObject): string {
  return storedText(row.key).trim().toLowerCase();
}

/** The value text of the first row whose key is one of `keys`, when that value is not empty. */
function firstRowValue(rows: PlainObject[], keys: string[]): string | undefined {
  const row = rows.find((r) => keys.includes(rowKey(r)));
  if (!row) return undefined;
  const value = storedText(row.value);
  return value === '' ? undefined : value;
}

function rowIsOff(row: PlainObject): boolean {
  return ['disabled', 'isDisabled', 'is_disabled'].some((name) => isOnFlag(row[name]));
}

function hasNonBlankText(value: unknown): boolean {
  return typeof value === 'string' && value.trim() !== '';
}

function listHasTextRow(value: unknown): boolean {
  return Array.isArray(value) && rowObjects(value).some((r) => hasNonBlankText(r.value));
}

function objectHasText(value: unknown): boolean {
  if (!isPlainObject(value)) return false;
  return Object.entries(value).some(
    ([name, member]) =>
      !['type', 'disabled', 'isDisabled'].includes(name) && (hasNonBlankText(member) || listHasTextRow(member)),
  );
}

function readToken(value: unknown, L: PlainObject[], O: PlainObject, type: AuthType): string {
  let token = '';
  if (typeof value === 'string' && value.trim() !== '') token = value.trim();
  const fromList = firstRowValue(L, tokenKeys);
  if (fromList !== undefined) token = fromList;
  if (typeof O.token === 'string') return O.token;
  if (typeof O.value === 'string' && token === '' && type === 'bearer') return O.value;
  if (Array.isArray(O.bearer)) {
    const usable = rowObjects(O.bearer).filter((r) => !rowIsOff(r) && storedText(r.value).trim() !== '');
    const row = usable.find((r) => tokenKeys.includes(rowKey(r))) ?? usable[0];
    return row ? storedText(row.value) : token;
  }
  if (isPlainObject(O.bearer)) {
    const b = O.bearer;
    if (b.key === 'token' && typeof b.value === 'string') return b.value;
    if (typeof b.token === 'string') return b.token;
    if (typeof b.value === 'string') return b.value;
  }
  return token;
}

function readBasic(L: PlainObject[], O: PlainObject): { username: string; password: string } {
  let username = firstRowValue(L, ['username', 'user']) ?? (typeof O.username === 'string' ? O.username : '');
  let password = firstRowValue(L, ['password', 'pass']) ?? (typeof O.password === 'string' ? O.password : '');
  if (Array.isArray(O.basic)) {
    const rows = rowObjects(O.basic);
    const u = rows.find((r) => r.key === 'username');
    const p = rows.find((r) => r.key === 'password');
    if (u && typeof u.value === 'string') username = u.value;
    if (p && typeof p.value === 'string') password = p.value;
  } else if (isPlainObject(O.basic)) {
    if (typeof O.basic.username === 'string') username = O.basic.username;
    if (typeof O.basic.password === 'string') password = O.basic.password;
  }
  return { username, password };
}

function readApiKey(L: PlainObject[], O: PlainObject): { keyValue?: string; headerName?: string } {
  let keyValue: string | undefined;
  let headerName: string | undefined;
  if (hasNonBlankText(O.value)) keyValue = O.value as string;
  if (hasNonBlankText(O.key)) headerName = (O.key as string).trim();
  headerName = firstRowValue(L, ['key', 'name', 'header']) ?? headerName;
  keyValue = firstRowValue(L, ['value', 'token', 'api_key']) ?? keyValue;
  if (Array.isArray(O.apikey)) {
    const row = rowObjects(O.apikey).find((r) => r.key === 'value');
    if (row && typeof row.value === 'string') keyValue = row.value;
  } else if (isPlainObject(O.apikey)) {
    if (typeof O.apikey.value === 'string') keyValue = O.apikey.value;
    if (hasNonBlankText(O.apikey.key)) headerName = (O.apikey.key as string).trim();
  }
  return { keyValue, headerName };
}

function inferType(
  O: PlainObject,
  token: string,
  basic: { username: string; password: string },
  keyValue: string | undefined,
): AuthType {
  if (!isBlank(token)) return 'bearer';
  if (!isBlank(basic.username) || !isBlank(basic.password)) return 'basic';
  if (!isBlank(keyValue)) return 'apikey';
  const kinds = ['bearer', 'basic', 'apikey'] as const;
  const byList = kinds.find((k) => listHasTextRow(O[k]));
  if (byList) return byList;
  return kinds.find((k) => objectHasText(O[k])) ?? 'none';
}

/** The model's auth fields for a stored `auth_type` and `auth`. */
export function readRequestAuth(authType: unknown, auth: unknown): RequestAuthFields {
  let type = (typeof authType === 'string' ? authAlias(authType.toLowerCase()) : undefined) ?? 'none';

  let value: unknown = auth;
  if (typeof auth === 'string' && auth.trim() !== '') {
    const parsed = parseRelaxedJson(auth);
    if (parsed !== undefined) value = parsed;
  }
  const L = Array.isArray(value) ? rowObjects(value) : [];
  const O: PlainObject = isPlainObject(value) ? value : {};

  if (type === 'none' && typeof O.type === 'string') type = authAlias(O.type.trim().toLowerCase()) ?? type;

  const token = readToken(value, L, O, type);
  const basic = readBasic(L, O);
  const { keyValue, headerName } = readApiKey(L, O);

  if (type === 'none') type = inferType(O, token, basic, keyValue);
  if (type === 'none') {
    return { authType: 'none', authToken: '', authUsername: '', authPassword: '', authApiKey: '', authApiKeyName: '' };
  }

  const fields: RequestAuthFields = {
    authType: type,
    authToken: token,
    authUsername: basic.username,
    authPassword: basic.password,
  };
  if (keyValue !== undefined) fields.authApiKey = keyValue;
  // An untouched API key form (default header, no key) reads back empty.
  const dropHeader = type === 'apikey' && isBlank(keyValue) && headerName?.trim() === defaultApiKeyHeader;
  if (headerName !== undefined && !dropHeader) fields.authApiKeyName = headerName;
  return fields;
}

export interface StoredAuth {
  auth_type: string;
  auth: string;
  auth_send: string;
}

/** The service's `auth_type`, `auth` and `auth_send` for the model's credential. */
export function writeRequestAuth(model: RequestAuthFields): StoredAuth {
  switch (model.authType) {
    case 'none':
      return { auth_type: '', auth: '', auth_send: '' };
    case 'bearer':
      return { auth_type: 'bearer_token', auth: JSON.stringify({ token: model.authToken ?? '' }), auth_send: 'header' };
    case 'basic':
      return {
        auth_type: 'basic_auth',
        auth: JSON.stringify({ username: model.authUsername ?? '', password: model.authPassword ?? '' }),
        auth_send: 'header',
      };
    default:
      return {
        auth_type: 'api_key',
        auth: JSON.stringify({ key: (model.authApiKeyName ?? '').trim(), value: model.authApiKey ?? '' }),
        auth_send: 'header',
      };
  }
}

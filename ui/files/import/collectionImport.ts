// A collection file is sent to the cloud as it is, except that bearer tokens set at collection or
// folder level are copied down into the requests that rely on them: the cloud builds each request
// on its own and would otherwise lose the inherited token.

import { ApiError, apiErrorMessage, collectErrorTexts, envelopeFromError } from '../../cloud/api/envelope';
import { isCloudHttpError } from '../../cloud/api/httpTypes';

type Obj = Record<string, unknown>;

export function isPlainObject(value: unknown): value is Obj {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function parseCollectionJson(text: string): Obj {
  // A byte-order mark is not part of the JSON text.
  const trimmed = text.replace(/^\uFEFF/, '').trim();
  if (trimmed === '') throw new Error('Paste or upload a JSON collection first.');
  const value: unknown = JSON.parse(trimmed);
  if (!isPlainObject(value)) throw new Error('Collection must be a JSON object.');
  return value;
}

const isText = (v: unknown): v is string => typeof v === 'string';
const usable = (v: unknown): v is string => isText(v) && v.trim() !== '';

/** The token an authorisation holds, whatever its type: the first enabled entry keyed "token" with a
 *  value, else the first enabled entry with a value. */
export function readBearerToken(auth: unknown): string | undefined {
  if (!isPlainObject(auth)) return undefined;
  const bearer = auth.bearer;
  // The older form keeps the token as a member instead of a list of entries.
  if (isPlainObject(bearer)) return usable(bearer.token) ? bearer.token.trim() : undefined;
  if (!Array.isArray(bearer) || bearer.length === 0) return undefined;
  const entries = bearer.filter((e): e is Obj => isPlainObject(e) && e.disabled !== true);
  const picked =
    entries.find((e) => isText(e.key) && e.key.trim().toLowerCase() === 'token' && usable(e.value)) ??
    entries.find((e) => usable(e.value));
  return picked ? (picked.value as string).trim() : undefined;
}

export function bearerTokenEntries(token: string): Obj[] {
  return [{ key: 'token', value: token, type: 'string' }];
}

export function applyInheritedBearer(auth: unknown, token: string | undefined): unknown {
  if (token === undefined) return auth;
  if (!isPlainObject(auth)) return { type: 'bearer', bearer: bearerTokenEntries(token) };
  if (auth.type !== 'bearer') return auth;
  if (readBearerToken(auth) !== undefined) return auth;
  return { ...auth, bearer: bearerTokenEntries(token) };
}

export function propagateBearerAuth(items: unknown[], parentAuth: unknown, fallback: string | undefined): void {
  for (const item of items) {
    if (!isPlainObject(item)) continue;
    const effective = isPlainObject(item.auth) ? item.auth : parentAuth;
    // An authorisation that yields no token (noauth, basic, ...) leaves the fallback in force.
    const token = readBearerToken(effective) ?? fallback;
    if (isPlainObject(item.request)) {
      const next = applyInheritedBearer(item.request.auth, token);
      if (next !== item.request.auth) item.request.auth = next;
    }
    if (Array.isArray(item.item)) propagateBearerAuth(item.item, effective, fallback);
  }
}

export function inheritCollectionBearerAuth<T>(collection: T): T {
  if (!isPlainObject(collection)) return collection;
  const copy: Obj = { ...collection };
  const rootAuth = isPlainObject(copy.auth) ? copy.auth : undefined;
  const hasTokenVariable =
    Array.isArray(copy.variable) &&
    copy.variable.some((v) => isPlainObject(v) && isText(v.key) && v.key.trim() === 'token');
  const fallback = hasTokenVariable ? '{{token}}' : undefined;
  if (Array.isArray(copy.item)) propagateBearerAuth(copy.item, rootAuth, fallback);
  return copy as T;
}

/** "12.3 KB" for a byte count. */
export function sizeText(bytes: number): string {
  return `${(bytes / 1024).toFixed(1)} KB`;
}

/** The last part of a dropped path, for the file row. */
export function droppedFileName(path: string): string {
  const name = (path.split(/[/\\]/).pop() ?? '').trim();
  return name === '' ? 'collection.json' : name;
}

/** What a failed import shows: for a refused upload the cloud's own errors or message, which the
 *  import call leaves inside the reply instead of raising them as an envelope error. */
export function importFailureMessage(error: unknown): string {
  if (isCloudHttpError(error)) {
    const envelope = envelopeFromError(error);
    const message = envelope.message;
    const answered =
      collectErrorTexts(envelope.errors).length > 0 || (typeof message === 'string' && message.trim() !== '');
    if (answered) return apiErrorMessage(new ApiError(envelope, error.response.status));
  }
  return apiErrorMessage(error);
}

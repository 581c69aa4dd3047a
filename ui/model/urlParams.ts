// The URL text and the parameter rows show one query twice; these functions keep them in step.
// While a request is edited its `{{name}}` references are unresolved, and the standard URL parser
// would percent-encode their braces (path, query) or refuse them (host, port). They are swapped for
// inert placeholder words around each parse and put back afterwards, exactly as typed.

import { newClientId } from './clientId';
import { requestFromServer } from './requestModel';
import type { KeyValueRow, RequestModel, RequestRecord, TextMapper } from './types';
import { isBlank } from '../base/values';
import { variableReferences } from './variables';

const schemePattern = /^https?:\/\//i;

/** Whether the URL text begins with "http://" or "https://", in any case. */
export function hasHttpScheme(url: string): boolean {
  return schemePattern.test(url);
}

const digitLetters = 'abcdefghij';

/**
 * Placeholders are lower-case letters only (they survive host lower-casing, path and query
 * encoding and IDNA) and end in "z", which their index letters never use, so each one is found
 * again unambiguously. The prefix is grown until no input text holds it.
 */
class ReferenceMask {
  private readonly originals: string[] = [];
  private readonly prefix: string;
  /** The placeholder of an authority that holds a reference and has no path after it. */
  private pathlessAuthority: string | undefined;

  constructor(texts: readonly string[]) {
    const lower = texts.map((t) => t.toLowerCase());
    let prefix = 'kref';
    while (lower.some((t) => t.includes(prefix))) prefix += 'q';
    this.prefix = prefix;
  }

  private placeholder(original: string): string {
    this.originals.push(original);
    const index = String(this.originals.length - 1).replace(/\d/g, (d) => digitLetters[Number(d)]);
    return `${this.prefix}${index}z`;
  }

  mask(text: string): string {
    return text.replace(variableReferences(), (ref) => this.placeholder(ref));
  }

  /** Masks the references of a URL with a scheme; an authority holding one is masked whole. */
  maskUrl(url: string): string {
    const masked = this.mask(url);
    const m = /^([a-z][a-z0-9+.-]*:\/\/)([^/?#\\]*)/i.exec(masked);
    if (!m || !m[2].includes(this.prefix)) return masked;
    const authority = this.placeholder(this.unmask(m[2]));
    const rest = masked.slice(m[0].length);
    if (!rest.startsWith('/') && !rest.startsWith('\\')) this.pathlessAuthority = authority;
    return m[1] + authority + rest;
  }

  /**
   * Drops the "/" the serialiser gives an authority without a path when that authority is a
   * reference: the reference may carry a path of its own, which a "/" would change.
   */
  keepPath(href: string): string {
    return this.pathlessAuthority ? href.replace(`${this.pathlessAuthority}/`, this.pathlessAuthority) : href;
  }

  unmask(text: string): string {
    const pattern = new RegExp(`${this.prefix}([a-j]+)z`, 'g');
    return text.replace(pattern, (whole, letters: string) => {
      const index = Number(letters.replace(/[a-j]/g, (l) => String(digitLetters.indexOf(l))));
      return this.originals[index] ?? whole;
    });
  }
}

interface Pair {
  name: string;
  value: string;
}

function qualifies(row: KeyValueRow): boolean {
  return row.enabled && !isBlank(row.key);
}

function parseUrl(text: string): URL | undefined {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
}

/**
 * Sets the query of the URL to the qualifying rows. With `keepReferences` the references in the
 * URL and rows come back literal; without it they are encoded like any other text (the wire form).
 */
function applyRows(url: string, rows: readonly KeyValueRow[], keepReferences: boolean): string {
  const trimmed = url.trim();
  if (trimmed === '') return '';
  const schemeless = !hasHttpScheme(trimmed);
  const withScheme = schemeless ? 'http://' + trimmed : trimmed;
  const mask = keepReferences ? new ReferenceMask([trimmed, ...rows.flatMap((r) => [r.key, r.value])]) : undefined;
  const parsed = parseUrl(mask ? mask.maskUrl(withScheme) : withScheme);
  if (!parsed) return url;
  const query = new URLSearchParams();
  for (const row of rows) {
    if (!qualifies(row)) continue;
    query.append(mask ? mask.mask(row.key) : row.key, mask ? mask.mask(row.value) : row.value);
  }
  parsed.search = query.toString();
  let out = mask ? mask.unmask(mask.keepPath(parsed.href)) : parsed.href;
  if (schemeless) out = out.replace(schemePattern, '');
  return out;
}

/** The URL text whose query holds exactly the enabled rows with a key, references kept as typed. */
export function applyParamsToUrl(url: string, rows: readonly KeyValueRow[]): string {
  return applyRows(url, rows, true);
}

function queryPairs(url: string): Pair[] | undefined {
  const trimmed = url.trim();
  if (trimmed === '') return undefined;
  const mask = new ReferenceMask([trimmed]);
  const parsed = parseUrl(mask.maskUrl(hasHttpScheme(trimmed) ? trimmed : 'http://' + trimmed));
  if (!parsed) return undefined;
  return [...parsed.searchParams].map(([name, value]) => ({ name: mask.unmask(name), value: mask.unmask(value) }));
}

/** The parameter rows that match the URL's query; rows stay as they are when it has none. */
export function syncParamsFromUrl(url: string, rows: KeyValueRow[]): KeyValueRow[] {
  const pairs = queryPairs(url);
  if (!pairs || pairs.length === 0) return rows;
  const taken = new Array<boolean>(pairs.length).fill(false);
  const result: KeyValueRow[] = [];
  for (const row of rows) {
    if (!qualifies(row)) {
      result.push(row);
      continue;
    }
    const index = pairs.findIndex((p, i) => !taken[i] && p.name === row.key);
    if (index < 0) continue;
    taken[index] = true;
    result.push({ id: row.id, key: row.key, value: pairs[index].value, enabled: true, comment: row.comment ?? '' });
  }
  pairs.forEach((p, i) => {
    if (!taken[i]) result.push({ id: newClientId(), key: p.name, value: p.value, enabled: true, comment: '' });
  });
  return result;
}

const identity: TextMapper = (text) => text;

/**
 * The URL to send: mapped (variables substituted), given a scheme, and with the mapped rows as its
 * only query. The empty text when nothing is left after mapping.
 */
export function buildRequestUrl(url: string, rows: readonly KeyValueRow[], mapper: TextMapper = identity): string {
  const mapped = mapper(url.trim()).trim();
  if (mapped === '') return '';
  const withScheme = hasHttpScheme(mapped) ? mapped : 'http://' + mapped;
  const mappedRows = rows.map((r) => ({ ...r, key: mapper(r.key), value: mapper(r.value) }));
  return applyRows(withScheme, mappedRows, false);
}

/** The header that carries an API key: the trimmed name, or "X-API-Key" when none is set. */
export function apiKeyHeaderName(name?: string | null): string {
  const trimmed = (name ?? '').trim();
  return trimmed === '' ? 'X-API-Key' : trimmed;
}

/** A model with its parameter rows re-derived from its URL. */
export function withParamsFromUrl(model: RequestModel): RequestModel {
  return { ...model, params: syncParamsFromUrl(model.url, model.params) };
}

/** `requestFromServer` with the parameter rows re-derived from the URL, as open tabs compare it. */
export function requestFromServerSyncedParams(record: RequestRecord): RequestModel {
  return withParamsFromUrl(requestFromServer(record));
}

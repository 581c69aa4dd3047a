// JSON as users type it: `//` and `/* */` comments and trailing commas are accepted. Re-written
// text keeps every number exactly as typed (see jsonTree.ts).

import { compactValidJson } from './compactJson';
import { jsonTreeOfValue, parseJsonTree, writeJsonTree, type JsonNode } from './jsonTree';

const stringStop = /["\\]/g;

/** The index just past the string literal that opens at `at` (the text's end when unterminated). */
function skipString(text: string, at: number): number {
  const stop = stringStop;
  let i = at + 1;
  for (;;) {
    stop.lastIndex = i;
    const m = stop.exec(text);
    if (!m) return text.length;
    if (text[m.index] === '\\') {
      i = m.index + 2;
      continue;
    }
    return m.index + 1;
  }
}

// Both cleaners below jump between the characters that matter and copy the runs between them as
// slices: bodies of several megabytes are cleaned in one pass without building them char by char.

/** The text without its comments; strings (and any comment markers inside them) are kept whole. */
export function stripJsonComments(text: string): string {
  if (!text.includes('/')) return text;
  const special = /["/]/g;
  const pieces: string[] = [];
  let kept = 0;
  let i = 0;
  for (;;) {
    special.lastIndex = i;
    const m = special.exec(text);
    if (!m) break;
    const at = m.index;
    if (text[at] === '"') {
      i = skipString(text, at);
      continue;
    }
    const next = text[at + 1];
    if (next === '/') {
      pieces.push(text.slice(kept, at));
      const end = text.indexOf('\n', at + 2);
      if (end < 0) return pieces.join('');
      kept = i = end; // the line feed itself stays
      continue;
    }
    if (next === '*') {
      pieces.push(text.slice(kept, at));
      const end = text.indexOf('*/', at + 2);
      if (end < 0) return pieces.join('');
      kept = i = end + 2;
      continue;
    }
    i = at + 1;
  }
  pieces.push(text.slice(kept));
  return pieces.join('');
}

/** Drops each comma (outside strings) that only white space separates from a closing bracket. */
function removeTrailingCommas(text: string): string {
  if (!text.includes(',')) return text;
  const special = /[",]/g;
  const pieces: string[] = [];
  let kept = 0;
  let i = 0;
  for (;;) {
    special.lastIndex = i;
    const m = special.exec(text);
    if (!m) break;
    const at = m.index;
    if (text[at] === '"') {
      i = skipString(text, at);
      continue;
    }
    let j = at + 1;
    while (j < text.length && ' \t\r\n'.includes(text[j])) j++;
    if (text[j] === ']' || text[j] === '}') {
      pieces.push(text.slice(kept, at));
      kept = i = j;
      continue;
    }
    i = at + 1;
  }
  pieces.push(text.slice(kept));
  return pieces.join('');
}

function cleanRelaxed(text: string): string {
  return removeTrailingCommas(stripJsonComments(text));
}

/** Strips comments and trailing commas, then parses strictly; throws when that is not JSON. */
export function parseJsonWithComments(text: string): unknown {
  return JSON.parse(cleanRelaxed(text));
}

/** A JSON text read once: its value, and its lossless tree made from the same text when asked. */
export interface RelaxedJsonRead {
  value: unknown;
  tree: () => JsonNode | undefined;
}

/**
 * The one reading behind the functions below: the text trimmed, then without comments and trailing
 * commas, else as it is; undefined when it is blank, not JSON, or `null`.
 */
export function readRelaxedJson(text: unknown): RelaxedJsonRead | undefined {
  if (typeof text !== 'string') return undefined;
  const trimmed = text.trim();
  if (trimmed === '') return undefined;
  const clean = cleanRelaxed(trimmed);
  for (const candidate of clean === trimmed ? [trimmed] : [clean, trimmed]) {
    let value: unknown;
    try {
      value = JSON.parse(candidate);
    } catch {
      continue;
    }
    if (value === null) return undefined;
    return { value, tree: () => treeOf(candidate, value) };
  }
  return undefined;
}

function treeOf(text: string, value: unknown): JsonNode | undefined {
  try {
    return parseJsonTree(text);
  } catch {
    // Nesting too deep for the tree reader: fall back to the platform's rounding.
    return jsonTreeOfValueOrUndefined(value);
  }
}

/** The value of a typed JSON text, or undefined when it is blank, not JSON, or `null`. */
export function parseRelaxedJson(text: unknown): unknown {
  return readRelaxedJson(text)?.value;
}

/**
 * The lossless tree of what `parseRelaxedJson` reads, or undefined where it gives none. Shared by
 * every function here that writes JSON back out.
 */
export function readRelaxedJsonTree(text: unknown): JsonNode | undefined {
  return readRelaxedJson(text)?.tree();
}

function jsonTreeOfValueOrUndefined(value: unknown): JsonNode | undefined {
  try {
    return jsonTreeOfValue(value);
  } catch {
    return undefined;
  }
}

/** 2-space JSON of the text's value, comments and trailing commas dropped; undefined when not JSON. */
export function prettyJsonText(text: unknown): string | undefined {
  const node = readRelaxedJsonTree(text);
  return node === undefined ? undefined : writeJsonTree(node, 2);
}

/** Compact JSON of the text's value, or the text itself when it is not JSON. */
export function compactJsonText(text: string): string {
  const trimmed = text.trim();
  const clean = cleanRelaxed(trimmed);
  let value: unknown;
  try {
    value = JSON.parse(clean);
  } catch {
    value = null;
  }
  if (value !== null) {
    const fast = compactValidJson(clean);
    if (fast !== undefined) return fast;
  }
  const node = readRelaxedJsonTree(text);
  return node === undefined ? text : writeJsonTree(node);
}

/** Whether the text holds a comment outside string literals. */
export function hasJsonComments(text: string): boolean {
  if (!text.includes('//') && !text.includes('/*')) return false;
  return stripJsonComments(text) !== text;
}

/** The display form of a stored body: pretty JSON, unless it carries comments or is not JSON. */
export function prettyJsonUnlessCommented(text: string): string {
  const trimmed = text.trim();
  if (trimmed === '') return text;
  if (hasJsonComments(text)) return text;
  return prettyJsonText(trimmed) ?? text;
}

/** JSON.stringify that never throws: undefined for what cannot be written. */
export function safeJsonStringify(value: unknown, indent = 0): string | undefined {
  try {
    return JSON.stringify(value, null, indent > 0 ? indent : undefined);
  } catch {
    return undefined;
  }
}

/** 2-space JSON of a value, or its plain text form when it cannot be serialised. */
export function prettyJsonOfValue(value: unknown): string {
  return safeJsonStringify(value, 2) ?? String(value);
}

function isNone(value: unknown): boolean {
  return value === undefined || value === null;
}

/**
 * Whether a cached JSON text survives a newer copy from the server: a commented local text is
 * kept when it says the same as the incoming value; otherwise the incoming value wins.
 */
export function keepCommentedJson<L, T>(local: L, incoming: T): L | T {
  if (typeof local !== 'string' || local.trim() === '') return isNone(incoming) ? local : incoming;
  if (isNone(incoming) || incoming === '') return local;
  const incomingText = typeof incoming === 'string' ? incoming : (safeJsonStringify(incoming, 2) ?? String(incoming));
  if (!hasJsonComments(local)) return incoming;
  const localTree = readRelaxedJsonTree(local);
  const incomingTree = readRelaxedJsonTree(incomingText);
  if (localTree && incomingTree && writeJsonTree(localTree) === writeJsonTree(incomingTree)) {
    return local;
  }
  return incoming;
}

// Text rules of the variable field: where `{{name}}` references are, how braces close and collapse,
// and how a picked name goes into the text. Colouring uses a looser pattern than substitution at
// send time, so a name with a blank inside shows as not defined and is never substituted.

export interface VariableLike {
  id: unknown;
  name: string;
  value: string;
}

export interface VariableRef<T extends VariableLike = VariableLike> {
  name: string;
  env: T | undefined;
  start: number;
  end: number;
}

export type VariableState = 'missing' | 'empty' | 'ok';

export interface TextAndCursor {
  value: string;
  cursor: number;
}

const referencePattern = () => /\{\{([^}]+)\}\}/g;

/** A reference written with more than two closing braces keeps two. */
export function collapseExtraBraces(text: string): string {
  return text.replace(/(\{\{[^}]*\}\})\}+/g, '$1');
}

export function findVariable<T extends VariableLike>(name: string, list: readonly T[]): T | undefined {
  return list.find((v) => v.name === name);
}

/** The first reference whose span holds the position, both ends included. */
export function variableRefAt<T extends VariableLike>(
  text: string,
  position: number,
  list: readonly T[],
): VariableRef<T> | null {
  for (const m of text.matchAll(referencePattern())) {
    const start = m.index;
    const end = start + m[0].length;
    if (position < start) return null;
    if (position <= end) {
      const name = m[1].trim();
      return { name, env: findVariable(name, list), start, end };
    }
  }
  return null;
}

export interface PartialRef {
  /** Index of the opening brace. */
  brace: number;
  /** Text after the brace or braces, up to the caret. */
  partial: string;
}

/** An opening brace before the caret followed only by non-"}" characters; the earliest counts. */
export function partialRefBefore(text: string, caret: number): PartialRef | null {
  const before = text.slice(0, Math.max(0, caret));
  const from = before.lastIndexOf('}') + 1;
  const brace = before.indexOf('{', from);
  if (brace < 0) return null;
  const afterBrace = before[brace + 1] === '{' ? brace + 2 : brace + 1;
  return { brace, partial: before.slice(afterBrace) };
}

export interface AutoCloseResult extends TextAndCursor {
  openSuggestions: boolean;
}

/** Closing braces for a "{{" just typed, and the collapse of extra closing braces. */
export function autoCloseBraces(text: string, caret: number, previous: string): AutoCloseResult | null {
  const before = text.slice(0, caret);
  const after = text.slice(caret);
  const previousCut = previous.slice(0, Math.min(caret, previous.length));
  if (caret >= 2 && before.endsWith('{{') && !previousCut.endsWith('{{')) {
    const value = collapseExtraBraces(before + (after.startsWith('}}') ? '' : '}}') + after);
    const cursor = caret - (before.length - collapseExtraBraces(before).length);
    return { value, cursor, openSuggestions: true };
  }
  const collapsed = collapseExtraBraces(text);
  if (collapsed !== text)
    return { value: collapsed, cursor: Math.min(caret, collapsed.length), openSuggestions: false };
  return null;
}

/** The text with a picked name put in as a reference, and the caret after it. */
export function insertVariableRef(
  text: string,
  name: string,
  selectionStart: number,
  selectionEnd: number,
): TextAndCursor | null {
  const ref = `{{${name}}}`;
  const put = (from: number, to: number): TextAndCursor => ({
    value: text.slice(0, from) + ref + text.slice(to),
    cursor: from + name.length + 4,
  });
  const inside = variableRefAt(text, selectionStart, []);
  if (inside) return put(inside.start, inside.end);
  const partial = partialRefBefore(text, selectionEnd);
  if (partial) {
    const rest = text.slice(selectionEnd);
    const swallow = rest.startsWith('}}') ? 2 : rest.startsWith('}') ? 1 : 0;
    return put(partial.brace, selectionEnd + swallow);
  }
  if (selectionStart !== selectionEnd) {
    if (selectionStart === 0 && selectionEnd === text.length && text.includes('{{')) {
      const last = text.lastIndexOf('{{');
      const m = /^\{\{[^}]*\}{0,2}/.exec(text.slice(last))!;
      return put(last, last + m[0].length);
    }
    return put(selectionStart, selectionEnd);
  }
  return null;
}

export function variableState(name: string, list: readonly VariableLike[]): VariableState {
  const env = findVariable(name, list);
  if (!env) return 'missing';
  return env.value.trim() === '' ? 'empty' : 'ok';
}

export function variableRefTooltip(name: string, list: readonly VariableLike[], hover: boolean): string | undefined {
  const verb = hover ? 'hover' : 'click';
  const quoted = `"${name}"`;
  switch (variableState(name, list)) {
    case 'missing':
      return `Variable ${quoted} is not defined — ${verb} to add`;
    case 'empty':
      return `Variable ${quoted} has no value — ${verb} to set`;
    default:
      return hover ? `Variable ${quoted} — hover to view value` : undefined;
  }
}

export type HighlightSegment =
  { kind: 'plain'; text: string } | { kind: 'ref'; text: string; name: string; start: number; end: number };

/** The text cut at every reference. */
export function highlightSegments(text: string): HighlightSegment[] {
  const out: HighlightSegment[] = [];
  let at = 0;
  for (const m of text.matchAll(referencePattern())) {
    if (m.index > at) out.push({ kind: 'plain', text: text.slice(at, m.index) });
    out.push({ kind: 'ref', text: m[0], name: m[1].trim(), start: m.index, end: m.index + m[0].length });
    at = m.index + m[0].length;
  }
  if (at < text.length) out.push({ kind: 'plain', text: text.slice(at) });
  return out;
}

/** The variables offered for a partial name: case-blind containment, first of each name, list order. */
export function suggestionsFor<T extends VariableLike>(partial: string, list: readonly T[]): T[] {
  const needle = partial.trim().toLowerCase();
  const seen = new Set<string>();
  return list.filter((v) => {
    if (seen.has(v.name)) return false;
    seen.add(v.name);
    return needle === '' || v.name.toLowerCase().includes(needle);
  });
}

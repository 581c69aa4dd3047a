// "Convert to JSON": turns loosely typed object text (bare member names, single-quoted and bare word
// values) into valid 2-space JSON, leaving numbers, true, false and null bare.

import { parseJsonWithComments, parseRelaxedJson, prettyJsonText, stripJsonComments } from '../../model';

function quoteString(inner: string): string {
  return '"' + inner.replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '"';
}

const singleQuotedValue = /:(\s*)'([^']*)'/g;
const bareMemberName = /([{,]\s*)([A-Za-z_$][A-Za-z0-9_$-]*)(\s*):/g;
// A value after a colon up to the next ",", "}" or "]".
const valueAfterColon = /:([^,}\]]*)/g;
const bareLiteral = /^(-?\d+(\.\d+)?([eE][+-]?\d+)?|true|false|null)$/;

/** Applies the repair steps to text outside double-quoted strings only. */
function outsideStrings(text: string, edit: (chunk: string) => string): string {
  // Split into string literals and the rest; the rest is edited piecewise would lose context across
  // strings, so string literals are swapped for placeholders that the patterns cannot match.
  const literals: string[] = [];
  const masked = text.replace(/"(?:[^"\\]|\\.)*"/g, (lit) => {
    literals.push(lit);
    return `"\uE000${literals.length - 1}\uE000"`;
  });
  const edited = edit(masked);
  return edited.replace(/"\uE000(\d+)\uE000"/g, (_, i: string) => literals[Number(i)]);
}

/** Pretty JSON of a loosely written object text, or undefined when it cannot be repaired. */
export function repairJsonText(text: string): string | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return undefined;
  if (parseRelaxedJson(trimmed) !== undefined) return prettyJsonText(trimmed);

  let repaired = stripJsonComments(trimmed);
  repaired = repaired.replace(singleQuotedValue, (_, space: string, inner: string) => ':' + space + quoteString(inner));
  repaired = outsideStrings(repaired, (chunk) => {
    let out = chunk.replace(
      bareMemberName,
      (_, lead: string, name: string, space: string) => `${lead}"${name}"${space}:`,
    );
    out = out.replace(valueAfterColon, (whole, raw: string) => {
      const value = raw.trim();
      if (value === '' || value.startsWith('"') || value.startsWith('[') || value.startsWith('{')) return whole;
      if (bareLiteral.test(value)) return whole;
      const lead = raw.slice(0, raw.length - raw.trimStart().length);
      const tail = raw.slice(raw.trimEnd().length);
      return ':' + lead + quoteString(value) + tail;
    });
    return out;
  });
  try {
    parseJsonWithComments(repaired);
  } catch {
    return undefined;
  }
  return prettyJsonText(repaired);
}

// Compact JSON without building the lossless tree: for valid JSON the compact form is the text
// without its insignificant white space, with string literals in their canonical spelling. Bodies
// of several megabytes are compared and sent through this; the tree reader stays the reference
// for everything it cannot settle (duplicate member names, which the tree folds).

const tokens = /[ \t\r\n]+|"(?:[^"\\]|\\.)*"|[{}[\],:]|[^ \t\r\n"{}[\],:]+/g;
const needsCanonicalSpelling = /[\\\ud800-\udfff]/;

/**
 * The compact form of an already cleaned text that `JSON.parse` accepts, or undefined when the
 * tree reader must decide (a repeated member name).
 */
export function compactValidJson(clean: string): string | undefined {
  const pieces: string[] = [];
  const objects: (Set<string> | null)[] = [];
  let expectingName = false;
  let kept = 0;
  tokens.lastIndex = 0;
  for (let m = tokens.exec(clean); m !== null; m = tokens.exec(clean)) {
    const token = m[0];
    const c = token.charCodeAt(0);
    if (c === 32 || c === 9 || c === 10 || c === 13) {
      pieces.push(clean.slice(kept, m.index));
      kept = m.index + token.length;
    } else if (c === 34) {
      const irregular = needsCanonicalSpelling.test(token);
      if (expectingName) {
        const names = objects[objects.length - 1];
        const name = irregular ? (JSON.parse(token) as string) : token.slice(1, -1);
        if (names?.has(name)) return undefined;
        names?.add(name);
      }
      if (irregular) {
        pieces.push(clean.slice(kept, m.index), JSON.stringify(JSON.parse(token)));
        kept = m.index + token.length;
      }
    } else if (c === 123) {
      objects.push(new Set());
      expectingName = true;
    } else if (c === 91) {
      objects.push(null);
      expectingName = false;
    } else if (c === 125 || c === 93) {
      objects.pop();
      expectingName = false;
    } else if (c === 44) {
      expectingName = objects[objects.length - 1] instanceof Set;
    } else if (c === 58) {
      expectingName = false;
    }
  }
  pieces.push(clean.slice(kept));
  return pieces.join('');
}

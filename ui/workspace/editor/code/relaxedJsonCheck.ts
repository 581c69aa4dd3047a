// A single pass over JSON as users type it (comments and trailing commas allowed) that reports the
// first fault with its position. It builds no values, so checking a large body stays cheap; and it
// can pause between stretches of the text, so a body of megabytes is checked without holding the
// window.

export interface JsonFault {
  from: number;
  to: number;
  message: string;
}

const enum Ch {
  Tab = 9,
  Lf = 10,
  Cr = 13,
  Space = 32,
  Quote = 34,
  Plus = 43,
  Comma = 44,
  Minus = 45,
  Dot = 46,
  Slash = 47,
  Zero = 48,
  Nine = 57,
  Colon = 58,
  Star = 42,
  Backslash = 92,
  OpenBracket = 91,
  CloseBracket = 93,
  OpenBrace = 123,
  CloseBrace = 125,
  LowerE = 101,
  UpperE = 69,
  LowerU = 117,
}

class Fault extends Error {
  constructor(
    readonly at: number,
    message: string,
    readonly length = 1,
  ) {
    super(message);
  }
}

/** How many characters the scan reads between chances to pause. */
const STRETCH_CHARS = 1 << 16;

// The scan, pausing (yielding) after about every stretch of characters when `pausing` is set.
function* scan(text: string, pausing: boolean): Generator<void, JsonFault | null> {
  let i = 0;
  let pauseAt = pausing ? STRETCH_CHARS : Infinity;
  const n = text.length;
  const code = (at: number) => text.charCodeAt(at);

  const skip = () => {
    for (;;) {
      while (i < n) {
        const c = code(i);
        if (c === Ch.Space || c === Ch.Lf || c === Ch.Cr || c === Ch.Tab) i++;
        else break;
      }
      if (code(i) !== Ch.Slash) return;
      const next = code(i + 1);
      if (next === Ch.Slash) {
        const end = text.indexOf('\n', i + 2);
        i = end < 0 ? n : end + 1;
      } else if (next === Ch.Star) {
        const end = text.indexOf('*/', i + 2);
        if (end < 0) throw new Fault(i, 'Unterminated comment', 2);
        i = end + 2;
      } else {
        return;
      }
    }
  };

  const expectEnd = (what: string): never => {
    if (i >= n) throw new Fault(Math.max(0, n - 1), `Unexpected end of text, expected ${what}`);
    throw new Fault(i, `Unexpected character, expected ${what}`);
  };

  const string = () => {
    const start = i;
    i++;
    while (i < n) {
      const c = code(i);
      if (c === Ch.Quote) {
        i++;
        return;
      }
      if (c === Ch.Backslash) {
        const e = text[i + 1];
        if (e === undefined) break;
        if (e === 'u') {
          if (!/^[0-9a-fA-F]{4}$/.test(text.slice(i + 2, i + 6))) throw new Fault(i, 'Bad unicode escape', 2);
          i += 6;
          continue;
        }
        if (!'"\\/bfnrt'.includes(e)) throw new Fault(i, 'Bad escape', 2);
        i += 2;
        continue;
      }
      if (c < 0x20) throw new Fault(i, 'Control character in string');
      i++;
    }
    throw new Fault(start, 'Unterminated string');
  };

  const digits = () => {
    const start = i;
    while (i < n && code(i) >= Ch.Zero && code(i) <= Ch.Nine) i++;
    if (i === start) expectEnd('a digit');
  };

  const number = () => {
    if (code(i) === Ch.Minus) i++;
    if (code(i) === Ch.Zero) i++;
    else digits();
    if (code(i) === Ch.Dot) {
      i++;
      digits();
    }
    if (code(i) === Ch.LowerE || code(i) === Ch.UpperE) {
      i++;
      if (code(i) === Ch.Plus || code(i) === Ch.Minus) i++;
      digits();
    }
  };

  const word = (w: string) => {
    if (text.startsWith(w, i)) i += w.length;
    else expectEnd('a value');
  };

  // Iterative over containers so deep nesting cannot overflow the stack.
  const stack: number[] = [];
  const value = () => {
    skip();
    const c = code(i);
    if (c === Ch.OpenBrace || c === Ch.OpenBracket) {
      stack.push(c);
      i++;
      return true;
    }
    if (c === Ch.Quote) string();
    else if (c === Ch.Minus || (c >= Ch.Zero && c <= Ch.Nine)) number();
    else if (c === 116) word('true');
    else if (c === 102) word('false');
    else if (c === 110) word('null');
    else expectEnd('a value');
    return false;
  };

  const member = () => {
    skip();
    if (code(i) !== Ch.Quote) expectEnd('a member name in double quotes');
    string();
    skip();
    if (code(i) !== Ch.Colon) expectEnd('":"');
    i++;
  };

  try {
    skip();
    if (i >= n) return null;
    // first: whether the container on top has just opened (no element yet).
    let opened = value();
    while (stack.length > 0) {
      const top = stack[stack.length - 1];
      const close = top === Ch.OpenBrace ? Ch.CloseBrace : Ch.CloseBracket;
      skip();
      if (opened) {
        opened = false;
        if (code(i) === close) {
          i++;
          stack.pop();
          continue;
        }
      } else {
        const c = code(i);
        if (c === close) {
          i++;
          stack.pop();
          continue;
        }
        if (c !== Ch.Comma) expectEnd(top === Ch.OpenBrace ? '"," or "}"' : '"," or "]"');
        i++;
        skip();
        if (code(i) === close) {
          // Trailing comma.
          i++;
          stack.pop();
          continue;
        }
      }
      if (top === Ch.OpenBrace) member();
      opened = value();
      if (i >= pauseAt) {
        pauseAt = i + STRETCH_CHARS;
        yield;
      }
    }
    skip();
    if (i < n) throw new Fault(i, 'Unexpected text after the end of the document');
    return null;
  } catch (e) {
    if (e instanceof Fault) return { from: e.at, to: Math.min(n, e.at + e.length), message: e.message };
    throw e;
  }
}

export function checkRelaxedJson(text: string): JsonFault | null {
  const steps = scan(text, false);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The same check, run in slices of about `sliceMs` with the window free between them. Gives
 * undefined, without finishing, once `stale` says the answer is no longer wanted.
 */
export async function checkRelaxedJsonInSlices(
  text: string,
  stale: () => boolean,
  sliceMs = 8,
): Promise<JsonFault | null | undefined> {
  const steps = scan(text, true);
  for (;;) {
    await nextTask();
    if (stale()) return undefined;
    const until = performance.now() + sliceMs;
    do {
      const step = steps.next();
      if (step.done) return step.value;
    } while (performance.now() < until);
  }
}

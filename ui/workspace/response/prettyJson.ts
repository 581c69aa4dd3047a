// A one-pass pretty printer for JSON as servers and users write it (comments and trailing commas
// allowed). It copies every token as received (numbers and string escapes stay byte for byte) and
// never builds a value tree, so a large response formats in time linear in its size. With a
// limit it stops once that much output exists, which bounds the work on huge bodies. Written as
// one flat loop on purpose: closures over the position cost several times the scan itself.

export interface PrettyJsonResult {
  text: string;
  /** False when the limit stopped the printer before the end of the input. */
  complete: boolean;
}

/** The output as UTF-16 code units; strings built from many small pieces cost far more. */
class Output {
  buf = new Uint16Array(1024);
  length = 0;
  /** Past the limit nothing more is written; the parse goes on only to check the rest. */
  full = false;

  constructor(private readonly limit: number) {}

  private room(extra: number): boolean {
    if (this.full) return false;
    if (this.length > this.limit) {
      this.full = true;
      return false;
    }
    if (this.length + extra <= this.buf.length) return true;
    let size = this.buf.length * 2;
    while (size < this.length + extra) size *= 2;
    const next = new Uint16Array(size);
    next.set(this.buf.subarray(0, this.length));
    this.buf = next;
    return true;
  }

  copy(text: string, from: number, to: number): void {
    if (!this.room(to - from)) return;
    const buf = this.buf;
    let at = this.length;
    for (let k = from; k < to; k++) buf[at++] = text.charCodeAt(k);
    this.length = at;
  }

  char(code: number): void {
    if (this.room(1)) this.buf[this.length++] = code;
  }

  newline(depth: number): void {
    if (!this.room(1 + depth * 2)) return;
    const buf = this.buf;
    let at = this.length;
    buf[at++] = 10;
    for (let k = depth * 2; k > 0; k--) buf[at++] = 32;
    this.length = at;
  }

  text(): string {
    return new TextDecoder('utf-16le').decode(this.buf.subarray(0, this.length));
  }
}

// Parser states.
const VALUE = 0;
const KEY = 1;
const AFTER = 2;

/** Index of the first character at or after `i` that is neither white space nor in a comment. */
function skipSpace(text: string, i: number): number {
  const n = text.length;
  while (i < n) {
    const c = text.charCodeAt(i);
    if (c === 32 || c === 10 || c === 13 || c === 9) {
      i++;
    } else if (c === 47 && text.charCodeAt(i + 1) === 47) {
      const end = text.indexOf('\n', i + 2);
      i = end < 0 ? n : end + 1;
    } else if (c === 47 && text.charCodeAt(i + 1) === 42) {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? n : end + 2;
    } else {
      break;
    }
  }
  return i;
}

/** End (after the closing quote) of the string starting at `i`, or -1. */
function stringEnd(text: string, i: number): number {
  const n = text.length;
  i++;
  while (i < n) {
    const c = text.charCodeAt(i);
    if (c === 34) return i + 1;
    if (c === 92) i += 2;
    else if (c < 0x20) return -1;
    else i++;
  }
  return -1;
}

function digitsEnd(text: string, i: number): number {
  const n = text.length;
  while (i < n) {
    const c = text.charCodeAt(i);
    if (c < 48 || c > 57) break;
    i++;
  }
  return i;
}

/** End of the number starting at `i`, or -1. */
function numberEnd(text: string, i: number): number {
  if (text.charCodeAt(i) === 45) i++;
  if (text.charCodeAt(i) === 48) i++;
  else {
    const e = digitsEnd(text, i);
    if (e === i) return -1;
    i = e;
  }
  if (text.charCodeAt(i) === 46) {
    const e = digitsEnd(text, i + 1);
    if (e === i + 1) return -1;
    i = e;
  }
  const c = text.charCodeAt(i);
  if (c === 101 || c === 69) {
    i++;
    const sign = text.charCodeAt(i);
    if (sign === 43 || sign === 45) i++;
    const e = digitsEnd(text, i);
    if (e === i) return -1;
    i = e;
  }
  return i;
}

export interface PrettyJsonOptions {
  /** Output beyond this many characters is not written (the text may end a little past it). */
  limit?: number;
  /** With a limit: read the rest anyway, so that a result means the whole text is JSON. */
  checkRest?: boolean;
}

/**
 * 2-space JSON of the text, or undefined when the text (as far as it was read) is not JSON or is
 * the bare literal null.
 */
export function prettyJson(text: string, options: PrettyJsonOptions = {}): PrettyJsonResult | undefined {
  const limit = options.limit ?? Infinity;
  const checkRest = options.checkRest === true;
  const n = text.length;
  let i = 0;
  const out = new Output(limit);
  // Open containers: true for an object.
  const stack: boolean[] = [];
  let state = VALUE;

  for (;;) {
    if (!checkRest && out.length > limit) return { text: out.text(), complete: false };
    i = skipSpace(text, i);
    if (state === AFTER) {
      const depth = stack.length;
      if (depth === 0) {
        if (i < n || (out.length === 4 && text.trim() === 'null')) return undefined;
        return { text: out.text(), complete: !out.full };
      }
      const inObject = stack[depth - 1];
      const close = inObject ? 125 : 93;
      let c = text.charCodeAt(i);
      if (c === 44) {
        i = skipSpace(text, i + 1);
        c = text.charCodeAt(i);
        if (c !== close) {
          out.char(44);
          out.newline(depth);
          state = inObject ? KEY : VALUE;
          continue;
        }
      }
      if (c !== close) return undefined;
      i++;
      stack.pop();
      out.newline(depth - 1);
      out.char(close);
      continue;
    }
    if (i >= n) return undefined;
    const c = text.charCodeAt(i);
    if (state === KEY) {
      if (c !== 34) return undefined;
      const end = stringEnd(text, i);
      if (end < 0) return undefined;
      out.copy(text, i, end);
      i = skipSpace(text, end);
      if (text.charCodeAt(i) !== 58) return undefined;
      i++;
      out.char(58);
      out.char(32);
      state = VALUE;
      continue;
    }
    if (c === 123 || c === 91) {
      const isObject = c === 123;
      const j = skipSpace(text, i + 1);
      if (text.charCodeAt(j) === (isObject ? 125 : 93)) {
        i = j + 1;
        out.char(c);
        out.char(isObject ? 125 : 93);
        state = AFTER;
        continue;
      }
      i = j;
      stack.push(isObject);
      out.char(c);
      out.newline(stack.length);
      state = isObject ? KEY : VALUE;
      continue;
    }
    let end: number;
    if (c === 34) end = stringEnd(text, i);
    else if (c === 45 || (c >= 48 && c <= 57)) end = numberEnd(text, i);
    else if (c === 116) end = text.startsWith('true', i) ? i + 4 : -1;
    else if (c === 102) end = text.startsWith('false', i) ? i + 5 : -1;
    else if (c === 110) end = text.startsWith('null', i) ? i + 4 : -1;
    else end = -1;
    if (end < 0) return undefined;
    out.copy(text, i, end);
    i = end;
    state = AFTER;
  }
}

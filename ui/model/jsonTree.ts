// A lossless reading of JSON text. Going through `JSON.parse` and `JSON.stringify` rounds every
// number to a double (12345678901234567890 becomes 12345678901234567000, 1.50 becomes 1.5) and
// moves integer-like member names to the front; this tree keeps each number's text and the member
// order as read, so re-indenting or compacting a text never changes what it says.

export type JsonNode =
  | { kind: 'object'; members: Map<string, JsonNode> }
  | { kind: 'array'; items: JsonNode[] }
  | { kind: 'string'; value: string }
  | { kind: 'number'; raw: string }
  | { kind: 'literal'; raw: 'true' | 'false' | 'null' };

const numberToken = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
// JSON strings may not hold raw control characters: the class excludes them on purpose.
// eslint-disable-next-line no-control-regex
const stringToken = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/y;
const space = /[ \t\r\n]*/y;

class Reader {
  pos = 0;
  constructor(private readonly text: string) {}

  fail(): never {
    throw new SyntaxError(`Unexpected JSON at position ${this.pos}`);
  }

  skipSpace(): void {
    space.lastIndex = this.pos;
    space.exec(this.text);
    this.pos = space.lastIndex;
  }

  token(pattern: RegExp): string {
    pattern.lastIndex = this.pos;
    const m = pattern.exec(this.text);
    if (!m) this.fail();
    this.pos = pattern.lastIndex;
    return m[0];
  }

  expect(ch: string): void {
    if (this.text[this.pos] !== ch) this.fail();
    this.pos++;
  }

  value(): JsonNode {
    this.skipSpace();
    const ch = this.text[this.pos];
    if (ch === '{') return this.object();
    if (ch === '[') return this.array();
    if (ch === '"') return { kind: 'string', value: JSON.parse(this.token(stringToken)) as string };
    for (const raw of ['true', 'false', 'null'] as const) {
      if (this.text.startsWith(raw, this.pos)) {
        this.pos += raw.length;
        return { kind: 'literal', raw };
      }
    }
    return { kind: 'number', raw: this.token(numberToken) };
  }

  object(): JsonNode {
    this.expect('{');
    // A repeated name keeps its first place and takes its last value, as JSON.parse does.
    const members = new Map<string, JsonNode>();
    this.skipSpace();
    if (this.text[this.pos] === '}') {
      this.pos++;
      return { kind: 'object', members };
    }
    for (;;) {
      this.skipSpace();
      const name = JSON.parse(this.token(stringToken)) as string;
      this.skipSpace();
      this.expect(':');
      members.set(name, this.value());
      this.skipSpace();
      if (this.text[this.pos] === ',') {
        this.pos++;
        continue;
      }
      this.expect('}');
      return { kind: 'object', members };
    }
  }

  array(): JsonNode {
    this.expect('[');
    const items: JsonNode[] = [];
    this.skipSpace();
    if (this.text[this.pos] === ']') {
      this.pos++;
      return { kind: 'array', items };
    }
    for (;;) {
      items.push(this.value());
      this.skipSpace();
      if (this.text[this.pos] === ',') {
        this.pos++;
        continue;
      }
      this.expect(']');
      return { kind: 'array', items };
    }
  }
}

/** Reads strict JSON text into a tree; throws a SyntaxError on anything else. */
export function parseJsonTree(text: string): JsonNode {
  const reader = new Reader(text);
  const node = reader.value();
  reader.skipSpace();
  if (reader.pos !== text.length) reader.fail();
  return node;
}

/** Builds the tree of a plain value; throws where JSON.stringify would (cycles, BigInt). */
export function jsonTreeOfValue(value: unknown): JsonNode | undefined {
  const text = JSON.stringify(value);
  return text === undefined ? undefined : parseJsonTree(text);
}

/** Writes the tree as compact JSON (indent 0) or with the given indentation. */
export function writeJsonTree(node: JsonNode, indent = 0): string {
  const out: string[] = [];
  const pad = (depth: number) => (indent > 0 ? '\n' + ' '.repeat(indent * depth) : '');
  const colon = indent > 0 ? ': ' : ':';
  const write = (n: JsonNode, depth: number): void => {
    switch (n.kind) {
      case 'string':
        out.push(JSON.stringify(n.value));
        return;
      case 'number':
      case 'literal':
        out.push(n.raw);
        return;
      case 'array': {
        if (n.items.length === 0) {
          out.push('[]');
          return;
        }
        out.push('[');
        n.items.forEach((item, i) => {
          if (i > 0) out.push(',');
          out.push(pad(depth + 1));
          write(item, depth + 1);
        });
        out.push(pad(depth), ']');
        return;
      }
      case 'object': {
        if (n.members.size === 0) {
          out.push('{}');
          return;
        }
        out.push('{');
        let first = true;
        for (const [name, member] of n.members) {
          if (!first) out.push(',');
          first = false;
          out.push(pad(depth + 1), JSON.stringify(name), colon);
          write(member, depth + 1);
        }
        out.push(pad(depth), '}');
        return;
      }
    }
  };
  write(node, 0);
  return out.join('');
}

/**
 * The text of a member value the way row readers want it: a string as its content, null as the
 * empty text, anything else as compact JSON with its numbers as written.
 */
export function jsonTreeValueText(node: JsonNode): string {
  if (node.kind === 'string') return node.value;
  if (node.kind === 'literal' && node.raw === 'null') return '';
  return writeJsonTree(node);
}

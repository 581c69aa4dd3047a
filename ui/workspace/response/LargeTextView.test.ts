import { describe, expect, it } from 'vitest';
import { ChunkedText } from './largeBody';
import { piecesSource, RowIndex, stringSource } from './LargeTextView';

function rows(index: RowIndex): string[] {
  while (!index.extend(7)); // small slices: every resume point is exercised
  return Array.from({ length: index.count }, (_, i) => index.row(i));
}

/** Cuts a text into pieces of the given lengths (the rest is the last piece). */
function pieces(text: string, sizes: number[]): ChunkedText {
  const out: string[] = [];
  let at = 0;
  for (const n of sizes) {
    out.push(text.slice(at, at + n));
    at += n;
  }
  out.push(text.slice(at));
  return new ChunkedText(out);
}

describe('the rows of a large text', () => {
  it.each([
    ['short lines', 'ab\ncd\n\nef', 4, ['ab', 'cd', '', 'ef']],
    ['a line wrapped at the width', 'abcdefghij', 4, ['abcd', 'efgh', 'ij']],
    ['a line feed right at the width', 'abcd\nef', 4, ['abcd', 'ef']],
    ['a line one past the width', 'abcde\nf', 4, ['abcd', 'e', 'f']],
    ['a trailing line feed', 'ab\n', 4, ['ab', '']],
    ['the empty text', '', 4, ['']],
  ])('%s', (_label, text, wrap, expected) => {
    expect(rows(new RowIndex(stringSource(text), wrap))).toEqual(expected);
    // However the text is cut into pieces, the rows are the same.
    for (const sizes of [[1], [3, 1], [2, 2, 2, 2], [text.length]]) {
      expect(rows(new RowIndex(piecesSource(pieces(text, sizes)), wrap))).toEqual(expected);
    }
  });

  it('reads a long text in pieces as the same rows as in one string', () => {
    const line = (i: number) => (i % 7 === 0 ? 'x'.repeat(450) : `  "id": ${i},`);
    const text = Array.from({ length: 2000 }, (_, i) => line(i)).join('\n');
    const one = rows(new RowIndex(stringSource(text), 80));
    expect(rows(new RowIndex(piecesSource(pieces(text, [4096, 1, 65536, 999])), 80))).toEqual(one);
    expect(one.join('')).toBe(text.replaceAll('\n', ''));
  });
});

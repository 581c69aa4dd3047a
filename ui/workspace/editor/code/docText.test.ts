import { Text } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { docText, docTextInSlices, knowDocText, SLICED_TEXT_CHARS } from './docText';

const many = Array.from({ length: 60_000 }, (_, i) => `  "line ${i}": ${i},`);
const docOf = (text: string) => Text.of(text.split('\n'));

describe('the text of an editor document', () => {
  it.each([
    ['empty', ''],
    ['one short line', '{"a": 1}'],
    ['one line of megabytes', 'x'.repeat(SLICED_TEXT_CHARS * 3)],
    ['many lines ending in a line break', `[\n${many.join('\n')}\n]\n`],
    ['many lines, some empty', `\n\n${many.join('\n\n')}`],
  ])('%s: the same text now and in slices', async (_label, text) => {
    expect(docText(docOf(text))).toBe(text);
    // Tiny slices, so a large document really is built in several.
    expect(await docTextInSlices(docOf(text), () => false, 0)).toBe(text);
  });

  it('a build in slices stops once its document is stale, and starts again when asked', async () => {
    const doc = docOf(many.join('\n'));
    let asked = 0;
    expect(await docTextInSlices(doc, () => ++asked > 1, 0)).toBeUndefined();
    expect(await docTextInSlices(doc, () => false, 0)).toBe(many.join('\n'));
  });

  it('a text given from outside is the document text only when its line breaks stay', () => {
    const lf = docOf('a\nb');
    const given = 'a\nb';
    knowDocText(lf, given);
    expect(docText(lf)).toBe(given);
    // The editor reads "\r\n" as a line break of its own: the text it hands over has "\n".
    const crlf = Text.of(['a', 'b']);
    knowDocText(crlf, 'a\r\nb');
    expect(docText(crlf)).toBe('a\nb');
  });
});

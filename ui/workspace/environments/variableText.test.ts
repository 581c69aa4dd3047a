import { describe, expect, it } from 'vitest';
import {
  autoCloseBraces,
  collapseExtraBraces,
  highlightSegments,
  insertVariableRef,
  partialRefBefore,
  suggestionsFor,
  variableRefAt,
  variableRefTooltip,
  variableState,
} from './variableText';

/** One key typed at the caret as the field handles it: the browser's edit, then the brace rules. */
function typeKey(text: string, caret: number, key: string): [string, number] {
  const next = text.slice(0, caret) + key + text.slice(caret);
  const r = autoCloseBraces(next, caret + key.length, text);
  return r ? [r.value, r.cursor] : [next, caret + key.length];
}

describe('typing braces', () => {
  it.each<[string, number, string, string, number]>([
    // text, caret, key → text, caret
    ['abc{', 4, '{', 'abc{{}}', 5],
    ['abc', 3, '{', 'abc{', 4],
    ['{}}', 1, '{', '{{}}', 2],
    ['x {}} y', 3, '{', 'x {{}} y', 4],
    ['{', 1, '{', '{{}}', 2],
    ['a{b', 2, '{', 'a{{}}b', 3],
    ['{{host}}', 8, '}', '{{host}}', 8],
    ['{{host}}}', 9, '}', '{{host}}', 8],
    ['{{a}} {', 7, '{', '{{a}} {{}}', 8],
    ['', 0, 'a', 'a', 1],
    ['{{}}', 2, 'h', '{{h}}', 3],
  ])('%j at %i + %j gives %j at %i', (text, caret, key, outText, outCaret) => {
    expect(typeKey(text, caret, key)).toEqual([outText, outCaret]);
  });

  it('opens the suggestions only when it closes braces', () => {
    expect(autoCloseBraces('abc{{', 5, 'abc{')?.openSuggestions).toBe(true);
    expect(autoCloseBraces('{{x}}}', 6, '{{x}}')?.openSuggestions).toBe(false);
    // A "{{" already there before the caret (a paste after it) is not closed again.
    expect(autoCloseBraces('{{', 2, '{{')).toBeNull();
  });

  it.each([
    ['{{host}}}}', '{{host}}'],
    ['a{{x}}}b{{y}}}}}', 'a{{x}}b{{y}}'],
    ['}}}', '}}}'],
    ['{{a b}}', '{{a b}}'],
  ])('collapses %j to %j', (text, out) => {
    expect(collapseExtraBraces(text)).toBe(out);
  });
});

describe('picking a suggestion', () => {
  it.each<[string, number, number, string, string, number]>([
    // text, selection start, end, name → text, caret
    ['x {{ho}} y', 5, 5, 'host', 'x {{host}} y', 10],
    ['{{ho}', 4, 4, 'host', '{{host}}', 8],
    ['{{ho}}', 4, 4, 'host', '{{host}}', 8],
    ['{{ho', 4, 4, 'host', '{{host}}', 8],
    ['a {ho', 5, 5, 'host', 'a {{host}}', 10],
    ['pre {{}} post', 6, 6, 'id', 'pre {{id}} post', 10],
    ['{{a}}', 0, 5, 'b', '{{b}}', 5],
    ['url {{old}} and {{x', 0, 19, 'y', 'url {{old}} and {{y}}', 21],
    ['hello world', 0, 5, 'g', '{{g}} world', 5],
    ['hello world', 0, 11, 'g', '{{g}}', 5],
  ])('%j [%i,%i] + %j gives %j at %i', (text, start, end, name, outText, outCaret) => {
    expect(insertVariableRef(text, name, start, end)).toEqual({ value: outText, cursor: outCaret });
  });

  it('does nothing with a bare caret outside any reference', () => {
    expect(insertVariableRef('plain text', 'x', 3, 3)).toBeNull();
    expect(insertVariableRef('{{a}} b', 'x', 7, 7)).toBeNull();
  });
});

describe('references and states', () => {
  const list = [
    { id: 1, name: 'host', value: 'example.test' },
    { id: 2, name: 'blank', value: '  ' },
    { id: 3, name: 'host', value: 'second' },
  ];

  it('finds the reference at a position, both ends included', () => {
    const text = 'a {{ host }} b {{x}}';
    expect(variableRefAt(text, 2, list)).toEqual({ name: 'host', env: list[0], start: 2, end: 12 });
    expect(variableRefAt(text, 12, list)?.name).toBe('host');
    expect(variableRefAt(text, 13, list)).toBeNull();
    expect(variableRefAt(text, 17, list)).toMatchObject({ name: 'x', env: undefined, start: 15, end: 20 });
  });

  it.each([
    ['host', 'ok', 'Variable "host" — hover to view value', undefined],
    ['blank', 'empty', 'Variable "blank" has no value — hover to set', 'Variable "blank" has no value — click to set'],
    ['a b', 'missing', 'Variable "a b" is not defined — hover to add', 'Variable "a b" is not defined — click to add'],
  ])('%s is %s', (name, state, hoverTitle, clickTitle) => {
    expect(variableState(name, list)).toBe(state);
    expect(variableRefTooltip(name, list, true)).toBe(hoverTitle);
    expect(variableRefTooltip(name, list, false)).toBe(clickTitle);
  });

  it('cuts the text at references, keeping them as written', () => {
    expect(highlightSegments('GET {{ a }}/x{{b}}')).toEqual([
      { kind: 'plain', text: 'GET ' },
      { kind: 'ref', text: '{{ a }}', name: 'a', start: 4, end: 11 },
      { kind: 'plain', text: '/x' },
      { kind: 'ref', text: '{{b}}', name: 'b', start: 13, end: 18 },
    ]);
    expect(highlightSegments('')).toEqual([]);
  });

  it.each<[string, number, ReturnType<typeof partialRefBefore>]>([
    ['x {{ho', 6, { brace: 2, partial: 'ho' }],
    ['x {ho', 5, { brace: 2, partial: 'ho' }],
    ['{{a}} {{b', 9, { brace: 6, partial: 'b' }],
    ['{{a}}', 5, null],
    ['{{ab}}', 3, { brace: 0, partial: 'a' }],
    ['plain', 5, null],
  ])('partial reference in %j before %i', (text, caret, out) => {
    expect(partialRefBefore(text, caret)).toEqual(out);
  });

  it('suggests by case-blind containment, first of each name, in list order', () => {
    expect(suggestionsFor('OS', list).map((v) => v.id)).toEqual([1]);
    expect(suggestionsFor('', list).map((v) => v.id)).toEqual([1, 2]);
    expect(suggestionsFor('zz', list)).toEqual([]);
  });
});

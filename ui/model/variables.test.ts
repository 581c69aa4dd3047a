import { describe, expect, it } from 'vitest';
import { listVariableRefs, substituteVariables, variableReferencePattern } from './variables';

describe('substituteVariables', () => {
  const vars = [
    { name: 'a', value: '1' },
    { name: 'a', value: '2' },
    { name: 'nested', value: '{{a}}' },
    { name: 'dollar', value: '$&$1' },
    { name: 'blank', value: '' },
  ];
  it.each([
    ['the later of a repeated name wins; unknown names lose inner spaces', '{{ a }}/{{b}}/{{  c }}', '2/{{b}}/{{c}}'],
    ['repeats are all replaced', '{{a}}{{a}}-{{a}}', '22-2'],
    ['a value holding a reference goes in literally', 'x{{nested}}y', 'x{{a}}y'],
    ['replacement patterns in values are literal', '{{dollar}}', '$&$1'],
    ['names are case-sensitive', '{{A}}', '{{A}}'],
    ['an empty value is a value', '[{{blank}}]', '[]'],
    ['tabs and line feeds inside the braces', '{{\ta\n}}', '2'],
    ['a text without references', 'plain text', 'plain text'],
    ['braces that are no reference', '{{}} {{a b}} {a}', '{{}} {{a b}} {a}'],
  ])('%s', (_name, text, expected) => {
    expect(substituteVariables(text, vars)).toBe(expected);
  });

  it('substitutes with a single variable', () => {
    expect(substituteVariables('{{ only }}!', [{ name: 'only', value: 'x' }])).toBe('x!');
  });

  it('leaves the text exactly as it was without variables', () => {
    expect(substituteVariables('{{ a }} and {{b}}', [])).toBe('{{ a }} and {{b}}');
    expect(substituteVariables('', vars)).toBe('');
  });
});

describe('listVariableRefs and the pattern', () => {
  it('lists distinct names in order of first appearance', () => {
    expect(listVariableRefs('{{a}} {{ b }} {{a}} {{c/d}}')).toEqual(['a', 'b', 'c/d']);
    expect(listVariableRefs('none here')).toEqual([]);
  });

  it('is safe to reuse for tests', () => {
    expect(variableReferencePattern.test('x {{y}}')).toBe(true);
    expect(variableReferencePattern.test('x {{y}}')).toBe(true);
    expect(variableReferencePattern.test('{{ }}')).toBe(false);
  });
});

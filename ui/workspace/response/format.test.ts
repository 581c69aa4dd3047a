import { describe, expect, it } from 'vitest';
import { prettyJsonText } from '../../model';
import { formatByteSize } from './formatByteSize';
import { FORMAT_LIMIT, formatResponseBody } from './formatResponseBody';
import { buildPreviewDocument } from './previewDocument';
import { prettyJson } from './prettyJson';

describe('formatResponseBody', () => {
  it.each([
    ['empty', '', { text: '', isJson: false }],
    ['JSON with a comment and a trailing comma', '{"a":1, // x\n}', { text: '{\n  "a": 1\n}', isJson: true }],
    ['unquoted names are not JSON', '{a:1}', { text: '{a:1}', isJson: false }],
    ['HTML declared as JSON', '<html></html>', { text: '<html></html>', isJson: false }],
    [
      'a big integer stays as written',
      '[12345678901234567890123]',
      { text: '[\n  12345678901234567890123\n]', isJson: true },
    ],
  ])('%s', (_label, body, expected) => {
    expect(formatResponseBody(body, 'application/json')).toEqual(expected);
  });

  it('shows a body beyond the limit as it came', () => {
    const body = '[' + '1,'.repeat(FORMAT_LIMIT / 2) + '1]';
    expect(formatResponseBody(body)).toEqual({ text: body, isJson: false });
  });
});

describe('prettyJson', () => {
  it.each([
    '{"a":1,}',
    '// c\n[1, /* x */ 2,]',
    'null',
    '42',
    '"x"',
    '{a:1}',
    '[1 2]',
    '{"a":[],"b":{}}',
    ' [ ] ',
    '{"a":1}}',
    '-',
    '01',
    '[1,]x',
    '{"a" 1}',
  ])('reads %j as the relaxed reader does', (text) => {
    expect(prettyJson(text)?.text).toBe(prettyJsonText(text));
  });

  it('stops writing at the limit and still checks the rest when asked', () => {
    const text = JSON.stringify(Array.from({ length: 100 }, (_, i) => i));
    expect(prettyJson(text, { limit: 10 })).toMatchObject({ complete: false });
    expect(prettyJson(text + ']', { limit: 10, checkRest: true })).toBeUndefined();
    expect(prettyJson(text, { limit: 10, checkRest: true })?.complete).toBe(false);
  });
});

describe('formatByteSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.00 KB'],
    [1048575, '1024.00 KB'],
    [1048576, '1.00 MB'],
  ])('%d', (n, text) => expect(formatByteSize(n)).toBe(text));
});

describe('buildPreviewDocument', () => {
  it('wraps a fragment in a whole document', () => {
    const doc = buildPreviewDocument('<p>hi</p>', 'dark');
    expect(doc.startsWith('<!DOCTYPE html><html><head><style>')).toBe(true);
    expect(doc.endsWith('</head><body><p>hi</p></body></html>')).toBe(true);
    expect(doc).toContain('background:#1e1e1e');
  });

  it('puts the style block after the first <head>', () => {
    const doc = buildPreviewDocument('<html><head><title>t</title></head><body></body></html>', 'light');
    expect(doc).toMatch(/^<html><head><style>.*#ffffff.*<\/style><title>t<\/title>/);
  });

  it('an empty body is the empty document', () => expect(buildPreviewDocument('', 'dark')).toBe(''));
});

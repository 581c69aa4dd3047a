import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Folder } from '../../model/types';
import {
  collectDocEndpoints,
  docExampleResponse,
  parseJsonOrText,
  safeFileName,
  saveHtmlFile,
  shiftHexColor,
} from './docsData';

const invoke = vi.fn();
let desktop = true;
vi.mock('../../base/native', () => ({
  invoke: (...args: unknown[]) => invoke(...args),
  isDesktopShell: () => desktop,
}));

const folder = (name: string, requests: unknown[] = [], children: Folder[] = []): Folder =>
  ({ id: name, name, requests, children }) as unknown as Folder;
const req = (name: string, extra: Record<string, unknown> = {}) => ({
  id: name,
  name,
  method: 'get',
  url: `/${name}`,
  ...extra,
});

describe('collectDocEndpoints', () => {
  it('walks each folder before its subfolders and names the groups by their path', () => {
    const tree = [folder('Users', [req('A'), req('B')], [folder('Admin', [req('C')])]), folder('Billing', [req('D')])];
    expect(collectDocEndpoints(tree).map((e) => [e.name, e.group])).toEqual([
      ['A', 'Users'],
      ['B', 'Users'],
      ['C', 'Users / Admin'],
      ['D', 'Billing'],
    ]);
  });

  it('treats an empty root name as no prefix', () => {
    expect(collectDocEndpoints([folder('', [req('A')], [folder('X', [req('B')])])]).map((e) => e.group)).toEqual([
      '',
      'X',
    ]);
    expect(collectDocEndpoints([folder('P', [], [folder('', [req('B')])])])[0].group).toBe('P / ');
  });

  it.each([
    ['not json', []],
    ['{"key":"a"}', []],
    [undefined, []],
    ['[{"key":"q","description":"d"}]', [{ key: 'q', description: 'd' }]],
    [[{ key: 'q', disabled: true }], [{ key: 'q', disabled: true }]],
  ])('reads params %j', (params, rows) => {
    expect(collectDocEndpoints([folder('F', [req('A', { params })])])[0].params).toEqual(rows);
  });

  it('keeps disabled header rows as key and value', () => {
    const headers = JSON.stringify([{ key: 'Accept', value: 'text/plain', disabled: true }]);
    expect(collectDocEndpoints([folder('F', [req('A', { headers })])])[0].headers).toEqual([
      { key: 'Accept', value: 'text/plain' },
    ]);
  });

  it('upper-cases the method, defaults method and URL, writes an object body as 2-space JSON', () => {
    const [a, b] = collectDocEndpoints([
      folder('F', [req('A', { method: 'post', body: { x: 1 } }), { id: 2, name: 'B' }]),
    ]);
    expect([a.method, a.body]).toEqual(['POST', '{\n  "x": 1\n}']);
    expect([b.method, b.url, b.body]).toEqual(['GET', '', '']);
  });

  it('takes the response of the first example only', () => {
    const [a, b] = collectDocEndpoints([
      folder('F', [
        req('A', { examples: [{ response: '' }, { response: '{"x":1}' }] }),
        req('B', { examples: [{ response: '{"y":2}' }] }),
      ]),
    ]);
    expect(a.responseRaw).toBeUndefined();
    expect(b.responseRaw).toBe('{"y":2}');
  });
});

describe('example values', () => {
  it.each([
    ['[1, 2]', [1, 2]],
    ['hello', 'hello'],
    ['', null],
    ['   ', '   '],
    [undefined, null],
  ])('parseJsonOrText(%j)', (text, value) => {
    expect(parseJsonOrText(text as string)).toEqual(value);
  });

  it.each([
    ['{"a": 1,}', { a: 1 }],
    ['plain text', 'plain text'],
    ['[]', []],
    ['42', 42],
    [JSON.stringify({ status: 200, headers: {}, data: { id: 1 } }), { id: 1 }],
    [null, null],
  ])('docExampleResponse(%j)', (raw, value) => {
    expect(docExampleResponse(raw)).toEqual(value);
  });
});

describe('shiftHexColor', () => {
  it.each([
    ['#ff6200', 26, '#ff7c1a'],
    ['#10b981', 26, '#2ad39b'],
    ['#ffffff', 26, '#ffffff'],
    ['#000000', -5, '#000000'],
  ])('%s %d gives %s', (color, delta, out) => {
    expect(shiftHexColor(color, delta)).toBe(out);
  });
});

describe('safeFileName', () => {
  it.each([
    ['my api-docs.html', 'my api-docs.html'],
    ['../../etc/passwd', '____etc_passwd'],
    ['a/b\\c:d', 'a_b_c_d'],
    ['', 'export'],
  ])('%j gives %j', (name, out) => {
    expect(safeFileName(name)).toBe(out);
  });
});

describe('saveHtmlFile', () => {
  afterEach(() => {
    invoke.mockReset();
    desktop = true;
  });

  it.each([
    ['my-api-docs.html', 'my-api-docs.html'],
    ['notes', 'notes.html'],
    ['A.HTML', 'A.HTML.html'],
  ])('proposes %s as %s and writes the chosen path', async (name, proposed) => {
    invoke.mockImplementation(async (cmd: string) => (cmd === 'plugin:dialog|save' ? '/tmp/out.html' : null));
    await expect(saveHtmlFile(name, '<html>')).resolves.toEqual({ status: 'saved', path: '/tmp/out.html' });
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|save', {
      options: { defaultPath: proposed, filters: [{ name: 'HTML', extensions: ['html'] }] },
    });
    expect(invoke).toHaveBeenCalledWith('plugin:fs|write_text_file', { path: '/tmp/out.html', contents: '<html>' });
  });

  it('writes nothing when the dialog is dismissed, and rejects when the write fails', async () => {
    invoke.mockResolvedValueOnce(null);
    await expect(saveHtmlFile('x', 'y')).resolves.toEqual({ status: 'cancelled' });
    expect(invoke).toHaveBeenCalledTimes(1);
    invoke.mockResolvedValueOnce('/tmp/x.html').mockRejectedValueOnce('disk full');
    await expect(saveHtmlFile('x', 'y')).rejects.toBe('disk full');
  });

  it('downloads under the name as given outside the shell', async () => {
    desktop = false;
    URL.createObjectURL = vi.fn(() => 'blob:x');
    URL.revokeObjectURL = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {});
    await expect(saveHtmlFile('x', 'y')).resolves.toEqual({ status: 'saved', path: 'x' });
    expect(click).toHaveBeenCalled();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:x');
    expect(invoke).not.toHaveBeenCalled();
  });
});

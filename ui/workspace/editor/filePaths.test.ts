import { beforeEach, describe, expect, it } from 'vitest';
import type { BodyFieldRow } from '../../model';
import {
  attachRememberedFilePaths,
  carryFilePaths,
  clearRememberedPaths,
  missingFileMessage,
  multipartFileName,
  rememberMultipartPath,
} from './filePaths';

const fileRow = (key: string, value = '', extra: Partial<BodyFieldRow> = {}): BodyFieldRow => ({
  id: key,
  key,
  value,
  enabled: true,
  comment: '',
  fieldType: 'file',
  ...extra,
});

beforeEach(() => clearRememberedPaths());

describe('missingFileMessage', () => {
  const tail = ': click Browse and select the file on your computer (only the file name is stored on the server).';
  it.each([
    [
      'a file row without a path, named by its value',
      [fileRow('doc', ' report.pdf ')],
      'Cannot send file "report.pdf"' + tail,
    ],
    ['falls back to the key', [fileRow(' doc ')], 'Cannot send file "doc"' + tail],
    ['a row with a path passes', [fileRow('doc', 'a.txt', { filePath: '/tmp/a.txt' })], undefined],
    ['a blank path counts as missing', [fileRow('doc', '', { filePath: '  ' })], 'Cannot send file "doc"' + tail],
    ['disabled rows are skipped', [fileRow('doc', 'x', { enabled: false })], undefined],
    ['rows without a key are skipped', [fileRow('  ', 'x')], undefined],
    ['text rows are skipped', [fileRow('doc', 'x', { fieldType: 'text' })], undefined],
    [
      'the first offending row counts',
      [fileRow('ok', 'a', { filePath: '/a' }), fileRow('one', 'first'), fileRow('two', 'second')],
      'Cannot send file "first"' + tail,
    ],
  ])('%s', (_, rows, expected) => {
    expect(missingFileMessage(rows)).toBe(expected);
  });
});

describe('file paths', () => {
  it.each([
    ['/home/u/pic.png', 'pic.png'],
    ['C:\\Users\\u\\doc.txt', 'doc.txt'],
    ['/home/u/dir/', '/home/u/dir/'],
    ['', 'file'],
  ])('multipartFileName(%j)', (path, name) => expect(multipartFileName(path)).toBe(name));

  it('remembers a path per request and trimmed key and attaches it to rows without one', () => {
    rememberMultipartPath('srv:7', { key: ' avatar ' }, ' /tmp/me.png ');
    rememberMultipartPath('srv:7', { key: '' }, '/tmp/ignored');
    const rows = [fileRow('avatar'), fileRow('other'), { ...fileRow('avatar'), fieldType: 'text' as const }];
    const out = attachRememberedFilePaths('srv:7', rows);
    expect(out[0]).toMatchObject({ filePath: '/tmp/me.png', value: 'me.png' });
    expect(out[1]).toBe(rows[1]);
    expect(out[2]).toBe(rows[2]);
    expect(attachRememberedFilePaths('srv:8', rows)[0].filePath).toBeUndefined();
    expect(attachRememberedFilePaths(null, rows)[0].filePath).toBeUndefined();
    // A row's own path wins and a stored name stays.
    expect(
      attachRememberedFilePaths('srv:7', [fileRow('avatar', 'keep.png', { filePath: '/x/y.png' })])[0],
    ).toMatchObject({
      filePath: '/x/y.png',
      value: 'keep.png',
    });
  });

  it('carries paths from old file rows to new ones by key', () => {
    const old = [fileRow('a', 'a.txt', { filePath: '/one/a.txt' }), fileRow('a', '', { filePath: '/two/a.txt' })];
    const next = [fileRow('a'), fileRow('b'), fileRow('a', 'x', { filePath: '/own' })];
    const out = carryFilePaths(old, next);
    expect(out[0]).toMatchObject({ filePath: '/two/a.txt', value: 'a.txt' });
    expect(out[1]).toBe(next[1]);
    expect(out[2]).toBe(next[2]);
  });
});

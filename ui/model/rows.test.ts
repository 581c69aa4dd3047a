import { describe, expect, it } from 'vitest';
import {
  bodyFieldFileName,
  createBodyFieldRow,
  formRowsToJsonText,
  jsonTextToFormRows,
  readBodyFieldRows,
  readKeyValueRows,
  writeBodyFieldRows,
  writeKeyValueRows,
} from './rows';
import type { BodyFieldRow, KeyValueRow } from './types';

const withoutIds = <T extends { id: string }>(rows: T[]) => rows.map(({ id: _id, ...rest }) => rest);

describe('readKeyValueRows', () => {
  it.each([
    [
      'a key and value row with status "0"',
      [{ key: 'a', value: 1, status: '0' }],
      [{ key: 'a', value: '1', enabled: false }],
    ],
    [
      'a plain object of pairs with flags',
      [{ 'X-A': '1', order: 3, disabled: true }],
      [{ key: 'X-A', value: '1', enabled: false }],
    ],
    [
      'a JSON text with comments as description, else comment',
      '[{"key":"k","value":"v","description":" note "},{"key":"j","value":"w","comment":"c"}]',
      [
        { key: 'k', value: 'v', enabled: true, comment: 'note' },
        { key: 'j', value: 'w', enabled: true, comment: 'c' },
      ],
    ],
    [
      'the other flag spellings',
      [
        { key: 'a', value: '', isDisabled: 1 },
        { key: 'b', value: '', is_disabled: 'true' },
        { key: 'c', value: '', disabled: false, status: 0 },
        { key: 'd', value: '', disabled: null, is_disabled: '1' },
        { key: 'e', value: '', disabled: false, status: 1 },
      ],
      [
        { key: 'a', value: '', enabled: false },
        { key: 'b', value: '', enabled: false },
        { key: 'c', value: '', enabled: false },
        { key: 'd', value: '', enabled: false },
        { key: 'e', value: '', enabled: true },
      ],
    ],
    [
      'structured values as compact JSON',
      [
        { key: true, value: { x: [1] } },
        { key: 'n', value: null },
      ],
      [
        { key: 'true', value: '{"x":[1]}', enabled: true },
        { key: 'n', value: '', enabled: true },
      ],
    ],
    ['an object instead of a list', '{"key":"a","value":"b"}', []],
    ['a text that is not JSON', 'a=b', []],
    ['elements that are not objects', '[1,"x",null,[{"key":"a","value":"b"}]]', []],
    ['a number', 5, []],
  ])('reads %s', (_name, stored, expected) => {
    expect(withoutIds(readKeyValueRows(stored))).toEqual(expected);
  });

  it('gives every row a fresh id', () => {
    const rows = readKeyValueRows([
      { key: 'a', value: '1' },
      { key: 'b', value: '2' },
    ]);
    expect(rows[0].id).not.toBe(rows[1].id);
    expect(rows[0].id).toMatch(/^[0-9a-z]+$/);
  });
});

describe('readBodyFieldRows', () => {
  it('reads field types and plain objects', () => {
    const rows = readBodyFieldRows([
      { key: 'doc', value: 'a.pdf', type: 'FILE' },
      { key: 'n', value: 'x', type: 'other' },
      { key: 'm', value: 'y' },
      { a: '1', type: 'file' },
    ]);
    expect(withoutIds(rows)).toEqual([
      { key: 'doc', value: 'a.pdf', enabled: true, fieldType: 'file' },
      { key: 'n', value: 'x', enabled: true, fieldType: 'text' },
      { key: 'm', value: 'y', enabled: true, fieldType: 'text' },
      { key: 'a', value: '1', enabled: true, fieldType: 'text' },
    ]);
  });
});

const row = (key: string, value: string, extra: Partial<KeyValueRow> = {}): KeyValueRow => ({
  id: 'r',
  key,
  value,
  enabled: true,
  comment: '',
  ...extra,
});

describe('writeKeyValueRows', () => {
  it('drops blank rows, numbers the rest without gaps and keeps comment-only rows', () => {
    const records = writeKeyValueRows([
      row(' a ', ' 1 '),
      row('', '  '),
      row('b', '2', { enabled: false, comment: '  why  ' }),
      row('', '', { comment: 'only a note' }),
    ]);
    expect(records).toEqual([
      { key: ' a ', value: ' 1 ', disabled: false, order: 1, status: 1 },
      { key: 'b', value: '2', disabled: true, order: 2, status: 0, description: 'why' },
      { key: '', value: '', disabled: false, order: 3, status: 1, description: 'only a note' },
    ]);
    expect(Object.keys(records[1])).toEqual(['key', 'value', 'disabled', 'order', 'status', 'description']);
  });

  it('round-trips through the reader', () => {
    const rows = [row('a', '1', { comment: 'c' }), row('b', '2', { enabled: false })];
    const back = readKeyValueRows(JSON.stringify(writeKeyValueRows(rows)));
    expect(withoutIds(back)).toEqual([
      { key: 'a', value: '1', enabled: true, comment: 'c' },
      { key: 'b', value: '2', enabled: false },
    ]);
  });
});

const field = (key: string, value: string, extra: Partial<BodyFieldRow> = {}): BodyFieldRow => ({
  ...createBodyFieldRow(),
  key,
  value,
  ...extra,
});

describe('writeBodyFieldRows and bodyFieldFileName', () => {
  it('writes the type and a file row under its file name, never its path', () => {
    const records = writeBodyFieldRows([
      field('doc', '', { fieldType: 'file', filePath: 'C:\\Users\\me\\report.pdf' }),
      field('', '', { fieldType: 'file', filePath: '/tmp/x.png' }),
      field('t', ' v '),
      field('', ''),
    ]);
    expect(records).toEqual([
      { key: 'doc', value: 'report.pdf', type: 'file', disabled: false, order: 1, status: 1 },
      { key: '', value: 'x.png', type: 'file', disabled: false, order: 2, status: 1 },
      { key: 't', value: ' v ', type: 'text', disabled: false, order: 3, status: 1 },
    ]);
    expect(Object.keys(records[0])).toEqual(['key', 'value', 'type', 'disabled', 'order', 'status']);
    expect(JSON.stringify(records)).not.toContain('Users');
  });

  it.each([
    [' named.txt ', '/a/b.txt', 'named.txt'],
    ['', '/a/b.txt', 'b.txt'],
    ['', 'dir\\sub\\', 'file'],
    ['', '  ', ''],
    ['', undefined, ''],
  ])('file name of value %j and path %j is %j', (value, filePath, expected) => {
    expect(bodyFieldFileName({ value, filePath })).toBe(expected);
  });
});

describe('formRowsToJsonText and jsonTextToFormRows', () => {
  it('writes enabled rows with a key; a later key wins, order as in the rows', () => {
    const rows = [
      field('b', '1'),
      field('2', 'x'),
      field('off', 'y', { enabled: false }),
      field(' ', 'z'),
      field('b', '3'),
    ];
    expect(formRowsToJsonText(rows, false)).toBe('{"b":"3","2":"x"}');
    expect(formRowsToJsonText(rows, true)).toBe('{\n  "b": "3",\n  "2": "x"\n}');
    expect(formRowsToJsonText([], true)).toBe('{}');
  });

  it('reads an object as one text row per member, numbers as written', () => {
    const rows = jsonTextToFormRows('{"name":"a", // c\n "id": 12345678901234567890, "o":{"x":1.50}, "n":null,}');
    expect(withoutIds(rows)).toEqual([
      { key: 'name', value: 'a', enabled: true, fieldType: 'text' },
      { key: 'id', value: '12345678901234567890', enabled: true, fieldType: 'text' },
      { key: 'o', value: '{"x":1.50}', enabled: true, fieldType: 'text' },
      { key: 'n', value: '', enabled: true, fieldType: 'text' },
    ]);
  });

  it.each([
    [
      'a list of stored rows',
      '[{"key":"a","value":"1","type":"file"}]',
      [{ key: 'a', value: '1', enabled: true, fieldType: 'file' }],
    ],
    ['blank text', '  ', []],
    ['a number', '5', []],
    ['not JSON', '{oops', []],
  ])('reads %s', (_name, text, expected) => {
    expect(withoutIds(jsonTextToFormRows(text))).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import type { BodyFieldRow, BodyType, RequestModel } from '../../model';
import { switchBodyType } from './switchBodyType';

type BodyPart = Pick<RequestModel, 'bodyType' | 'body' | 'bodyFields'>;

const row = (key: string, value: string, extra: Partial<BodyFieldRow> = {}): BodyFieldRow => ({
  id: key,
  key,
  value,
  enabled: true,
  comment: '',
  fieldType: 'text',
  ...extra,
});

const jsonBody: BodyPart = { bodyType: 'json', body: '{"a": 1, "b": {"c": true}}', bodyFields: [] };
const formRows = [row('a', '1'), row('off', 'x', { enabled: false }), row('f', 'pic.png', { fieldType: 'file' })];
const multipartBody: BodyPart = { bodyType: 'multipart', body: '', bodyFields: formRows };
const urlencodedBody: BodyPart = { bodyType: 'form_urlencoded', body: '', bodyFields: formRows };
const noneBody: BodyPart = { bodyType: 'none', body: '', bodyFields: [] };

const apply = (from: BodyPart, to: BodyType): BodyPart => ({ ...from, ...switchBodyType(from, to) });
const keys = (rows: BodyFieldRow[]) => rows.map((r) => [r.key, r.value, r.enabled, r.fieldType]);

describe('switchBodyType', () => {
  const starts: [string, BodyPart][] = [
    ['none', noneBody],
    ['json', jsonBody],
    ['multipart', multipartBody],
    ['form_urlencoded', urlencodedBody],
  ];
  const targets: BodyType[] = ['none', 'json', 'multipart', 'form_urlencoded'];

  it.each(starts.flatMap(([name, start]) => targets.map((t) => [name, t, start] as const)))(
    '%s to %s',
    (_, target, start) => {
      const patch = switchBodyType(start, target);
      expect(patch.bodyType).toBe(target);
      if (target === start.bodyType || target === 'none') {
        expect(Object.keys(patch)).toEqual(['bodyType']);
        return;
      }
      const after = apply(start, target);
      if (target === 'json') {
        // A compact object of the enabled keyed rows, values as text.
        expect(() => JSON.parse(after.body)).not.toThrow();
        expect(after.body).not.toContain('\n');
      } else {
        expect(after.body).toBe('');
        expect(after.bodyFields.length).toBeGreaterThan(0);
      }
    },
  );

  it('turns JSON members into text rows and back into the compact object of the enabled rows', () => {
    const multipart = apply(jsonBody, 'multipart');
    expect(keys(multipart.bodyFields)).toEqual([
      ['a', '1', true, 'text'],
      ['b', '{"c":true}', true, 'text'],
    ]);
    expect(multipart.body).toBe('');
    const back = apply(
      { ...multipart, bodyFields: [...multipart.bodyFields, row('x', 'y', { enabled: false })] },
      'json',
    );
    expect(back.body).toBe('{"a":"1","b":"{\\"c\\":true}"}');
  });

  it('JSON to none and back flattens values to text', () => {
    const back = apply(apply(jsonBody, 'none'), 'json');
    expect(back.body).toBe('{"a":"1","b":"{\\"c\\":true}"}');
  });

  it('keeps form rows (file rows included) through none and JSON', () => {
    const none = apply(multipartBody, 'none');
    expect(none.bodyFields).toBe(formRows);
    expect(apply(none, 'multipart').bodyFields.map((r) => r.key)).toEqual(['a', 'off', 'f']);
    const json = apply(multipartBody, 'json');
    expect(json.bodyFields).toBe(formRows);
    expect(json.body).toBe('{"a":"1","f":"pic.png"}');
  });

  it('a form body without rows starts with one empty text row', () => {
    const after = apply({ bodyType: 'json', body: 'not json', bodyFields: [] }, 'form_urlencoded');
    expect(keys(after.bodyFields)).toEqual([['', '', true, 'text']]);
  });
});

import { describe, expect, it } from 'vitest';
import type { KeyValueRow } from '../../model';
import { applyHeaderPreset, headerPresets } from './headerPresets';

const preset = (id: string) => headerPresets.find((p) => p.id === id)!;
const row = (key: string, value: string, enabled = true): KeyValueRow => ({
  id: key + value,
  key,
  value,
  enabled,
  comment: '',
});

describe('applyHeaderPreset', () => {
  it('has the nine presets in chip order', () => {
    expect(headerPresets.map((p) => p.header)).toEqual([
      'Content-Type',
      'Accept',
      'Accept-Language',
      'User-Agent',
      'Cache-Control',
      'X-Requested-With',
      'Authorization',
      'Authorization',
      'X-API-Key',
    ]);
  });

  it('updates and enables the first row of that name in any case', () => {
    const headers = [row('Accept', '*/*'), row(' content-type ', 'text/plain', false), row('Content-Type', 'x')];
    const out = applyHeaderPreset(headers, preset('json-content-type'));
    expect(out).toHaveLength(3);
    expect(out[1]).toEqual({ ...headers[1], value: 'application/json', enabled: true });
    expect(out[2]).toBe(headers[2]);
  });

  it('appends an enabled row when no row has the name', () => {
    const headers = [row('Accept', '*/*')];
    const out = applyHeaderPreset(headers, preset('auth-bearer'));
    expect(out).toHaveLength(2);
    expect(out[1]).toMatchObject({ key: 'Authorization', value: 'Bearer ', enabled: true });
    expect(headers).toHaveLength(1);
  });
});

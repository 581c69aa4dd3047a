import { newClientId, type KeyValueRow } from '../../model';

export interface HeaderPreset {
  id: string;
  group: 'JSON' | 'API' | 'Auth';
  header: string;
  value: string;
}

/** The chips of the header panel, in their order. */
export const headerPresets: readonly HeaderPreset[] = [
  { id: 'json-content-type', group: 'JSON', header: 'Content-Type', value: 'application/json' },
  { id: 'json-accept', group: 'JSON', header: 'Accept', value: 'application/json' },
  { id: 'json-accept-language', group: 'JSON', header: 'Accept-Language', value: 'en-US,en;q=0.9' },
  { id: 'api-user-agent', group: 'API', header: 'User-Agent', value: 'PostmanRuntime/7.39.0' },
  { id: 'api-cache-control', group: 'API', header: 'Cache-Control', value: 'no-cache' },
  { id: 'api-xrw', group: 'API', header: 'X-Requested-With', value: 'XMLHttpRequest' },
  { id: 'auth-bearer', group: 'Auth', header: 'Authorization', value: 'Bearer ' },
  { id: 'auth-basic', group: 'Auth', header: 'Authorization', value: 'Basic ' },
  { id: 'auth-api-key', group: 'Auth', header: 'X-API-Key', value: '' },
];

/** Sets the preset on the first row of that name (any case, trimmed), or appends an enabled row. */
export function applyHeaderPreset(headers: readonly KeyValueRow[], preset: HeaderPreset): KeyValueRow[] {
  const name = preset.header.toLowerCase();
  const index = headers.findIndex((row) => row.key.trim().toLowerCase() === name);
  if (index >= 0) {
    return headers.map((row, i) => (i === index ? { ...row, value: preset.value, enabled: true } : row));
  }
  return [...headers, { id: newClientId(), key: preset.header, value: preset.value, enabled: true, comment: '' }];
}

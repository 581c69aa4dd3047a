// HTTP status helpers of the response panel and the example status editor.

export type StatusKind = 'idle' | 'success' | 'redirect' | 'client' | 'server';

export function statusKind(status: unknown): StatusKind {
  if (typeof status !== 'number' || !Number.isFinite(status) || status <= 0) return 'idle';
  if (status >= 200 && status <= 299) return 'success';
  if (status >= 300 && status <= 399) return 'redirect';
  if (status >= 400 && status <= 499) return 'client';
  if (status >= 500) return 'server';
  return 'idle';
}

const statusTexts: Record<number, string> = {
  200: 'OK',
  201: 'Created',
  204: 'No Content',
  301: 'Moved Permanently',
  302: 'Found',
  304: 'Not Modified',
  400: 'Bad Request',
  401: 'Unauthorized',
  403: 'Forbidden',
  404: 'Not Found',
  409: 'Conflict',
  422: 'Unprocessable Entity',
  429: 'Too Many Requests',
  500: 'Internal Server Error',
  502: 'Bad Gateway',
  503: 'Service Unavailable',
};

export function statusTextFor(status: number): string {
  return Object.prototype.hasOwnProperty.call(statusTexts, status) ? statusTexts[status] : '';
}

export interface StatusPresetGroup {
  kind: 'success' | 'client' | 'server';
  codes: readonly number[];
}

export const statusPresets: readonly StatusPresetGroup[] = [
  { kind: 'success', codes: [200, 201, 204] },
  { kind: 'client', codes: [400, 401, 403, 404, 422] },
  { kind: 'server', codes: [500, 502, 503] },
];

/** The status code typed into the status editor: an integer from 100 to 599, else undefined. */
export function parseStatusInput(text: string): number | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return undefined;
  const n = Number(trimmed);
  return Number.isInteger(n) && n >= 100 && n <= 599 ? n : undefined;
}

/** Whether the status counts as a success (200 to 299). */
export function isOkStatus(status: number): boolean {
  return status >= 200 && status <= 299;
}

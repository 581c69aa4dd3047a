// The text the error panel shows for any failure of a send.

const BODY_LIMIT = 4000;

type ClientFailure = {
  code?: unknown;
  message?: unknown;
  response?: { status?: unknown; statusText?: unknown; data?: unknown } | null;
};

function isClientFailure(e: unknown): e is ClientFailure {
  if (typeof e !== 'object' || e === null) return false;
  const r = e as Record<string, unknown>;
  return r.isHttpClientError === true || r.isAxiosError === true || r.name === 'CloudHttpError';
}

function bodyText(data: unknown): string {
  if (typeof data === 'string') return data;
  try {
    const json = JSON.stringify(data, null, 2);
    if (typeof json === 'string') return json;
  } catch {
    // falls through to the plain text form
  }
  return String(data);
}

function describeClientFailure(e: ClientFailure): string {
  const lines: string[] = [];
  if (e.code !== undefined && e.code !== null && e.code !== '') lines.push(`Code: ${String(e.code)}`);
  if (typeof e.message === 'string' && e.message !== '') lines.push(e.message);
  const res = e.response;
  if (res) {
    const statusText = typeof res.statusText === 'string' ? res.statusText : '';
    lines.push(`Status: ${String(res.status)}${statusText !== '' ? ` ${statusText}` : ''}`);
    if (res.data !== undefined && res.data !== null) {
      let text = bodyText(res.data);
      if (text.length > BODY_LIMIT) text = `${text.slice(0, BODY_LIMIT)}\n…`;
      if (text !== '') lines.push(text);
    }
  }
  return lines.length === 0 ? 'Request failed' : lines.join('\n');
}

export function describeSendError(e: unknown): string {
  if (e === undefined || e === null) return 'Unknown error';
  if (isClientFailure(e)) return describeClientFailure(e);
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message !== '' ? e.message : e.name !== '' ? e.name : 'Request failed';
  if (typeof e === 'object') {
    const message = (e as { message?: unknown }).message;
    if (typeof message === 'string' && message.trim() !== '') return message;
  }
  return String(e);
}

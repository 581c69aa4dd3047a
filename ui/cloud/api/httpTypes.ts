// The shapes shared by the cloud client and its two transports.

export type HeaderValue = string | number | boolean | null | undefined | Array<string | number | boolean>;

export type RequestConfig = {
  method?: string;
  baseURL?: string;
  url: string;
  headers: Record<string, HeaderValue>;
  data?: unknown;
};

export type ClientReply<T = unknown> = {
  data: T;
  status: number;
  statusText: string;
  headers: Record<string, string>;
  config: RequestConfig;
  request: object;
};

export type Transport = (config: RequestConfig) => Promise<ClientReply>;

/** A reply outside 200 to 299, raised by either transport. */
export class CloudHttpError extends Error {
  readonly code: 'ERR_BAD_RESPONSE' | 'ERR_BAD_REQUEST';
  readonly config: RequestConfig;
  readonly request: object = {};
  readonly response: ClientReply;

  constructor(response: ClientReply) {
    super(`Request failed with status code ${response.status}`);
    this.name = 'CloudHttpError';
    this.code = response.status >= 500 ? 'ERR_BAD_RESPONSE' : 'ERR_BAD_REQUEST';
    this.config = response.config;
    this.response = response;
  }
}

export function isCloudHttpError(e: unknown): e is CloudHttpError {
  return e instanceof CloudHttpError;
}

export function isSuccessStatus(status: number): boolean {
  return status >= 200 && status <= 299;
}

/** The body of a reply as JSON when its content type says so, else as text. */
export function replyData(contentType: string | undefined | null, body: string): unknown {
  if (body !== '' && (contentType ?? '').toLowerCase().includes('application/json')) {
    try {
      return JSON.parse(body);
    } catch {
      return body;
    }
  }
  return body;
}

/** The client's own reply handling: text that happens to be JSON is read as JSON. */
export function parseTextData(data: unknown): unknown {
  if (typeof data !== 'string' || data.trim() === '') return data;
  try {
    return JSON.parse(data);
  } catch {
    return data;
  }
}

export function flattenRequestHeaders(headers: Record<string, HeaderValue>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) {
    if (value === null || value === undefined) continue;
    out[name] = Array.isArray(value) ? value.join(', ') : String(value);
  }
  return out;
}

export function serializeRequestBody(body: unknown): string | null {
  if (body === undefined || body === null || body === '') return null;
  if (typeof body === 'string') return body;
  if (typeof body === 'object') {
    try {
      return JSON.stringify(body);
    } catch {
      return String(body);
    }
  }
  return String(body);
}

import { type ClientReply, isCloudHttpError } from './httpTypes';

export type ApiEnvelope<T = unknown> = {
  status: boolean;
  message?: string | null;
  data?: T;
  errors?: Record<string, unknown>;
};

export class ApiError extends Error {
  readonly envelope: ApiEnvelope;
  readonly httpStatus?: number;

  constructor(envelope: ApiEnvelope, httpStatus?: number) {
    super(envelope.message != null ? String(envelope.message) : 'Request failed');
    this.name = 'ApiError';
    this.envelope = envelope;
    if (httpStatus !== undefined) this.httpStatus = httpStatus;
  }
}

/** Any object, lists included: an `errors` member may be a list of texts. */
function isAnyObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null;
}

export function readEnvelope(body: unknown): ApiEnvelope {
  if (!isAnyObject(body)) return { status: false };
  const status =
    typeof body.status === 'boolean' ? body.status : typeof body.success === 'boolean' ? body.success : false;
  const envelope: ApiEnvelope = {
    status,
    message: (body.message ?? null) as string | null,
  };
  if ('data' in body) envelope.data = body.data;
  if ('errors' in body) envelope.errors = body.errors as Record<string, unknown>;
  return envelope;
}

function replyBodyIsEmpty(data: unknown): boolean {
  return data === undefined || data === null || data === '';
}

export function envelopeFromError(error: unknown): ApiEnvelope {
  if (isCloudHttpError(error) && !replyBodyIsEmpty(error.response.data)) {
    return readEnvelope(error.response.data);
  }
  return { status: false, message: error instanceof Error ? error.message : 'Network error' };
}

/** Awaits an envelope call and gives its `data`; every failure becomes an `ApiError`. */
export async function callApi<T = unknown>(call: Promise<ClientReply>): Promise<T> {
  let reply: ClientReply;
  try {
    reply = await call;
  } catch (e) {
    if (e instanceof ApiError) throw e;
    throw new ApiError(envelopeFromError(e), isCloudHttpError(e) ? e.response.status : undefined);
  }
  const envelope = readEnvelope(reply.data);
  if (!envelope.status) throw new ApiError(envelope);
  return envelope.data as T;
}

/** Awaits a call and gives its body, unwrapped once from a `data` member; no envelope check. */
export async function callAndUnwrapData<T = unknown>(call: Promise<ClientReply>): Promise<T> {
  const reply = await call;
  const body = reply.data;
  if (isAnyObject(body) && !Array.isArray(body) && 'data' in body) return body.data as T;
  return body as T;
}

/** Every non-blank text of an `errors` object, member by member, trimmed. */
export function collectErrorTexts(errors: unknown): string[] {
  if (!isAnyObject(errors)) return [];
  const out: string[] = [];
  const take = (v: unknown) => {
    if (typeof v === 'string' && v.trim() !== '') out.push(v.trim());
  };
  for (const value of Object.values(errors)) {
    if (Array.isArray(value)) value.forEach(take);
    else take(value);
  }
  return out;
}

/** The text shown for any failed cloud call. */
export function apiErrorMessage(error: unknown): string {
  if (error instanceof ApiError) {
    const texts = collectErrorTexts(error.envelope.errors);
    if (texts.length > 0) return texts.join('\n');
    return error.envelope.message != null ? String(error.envelope.message) : 'Request failed';
  }
  if (error instanceof Error) return error.message;
  return 'Unexpected error';
}

// The request a code sample sends: the same URL, header, authorisation and body rules as a real
// send, with the active variables substituted and references without a variable left as written.

import {
  apiKeyHeaderName,
  applyParamsToUrl,
  encodeRequestBody,
  hasHttpScheme,
  substituteVariables,
  type RequestModel,
  type TextMapper,
  type VariableValue,
} from '../../model';

/** One part of a multipart body, as the samples write it. */
export type SnippetPart =
  { kind: 'text'; name: string; value: string } | { kind: 'file'; name: string; fileName: string; filePath: string };

export interface SnippetRequest {
  method: string;
  url: string;
  /** Header name to value in insertion order; names are case-sensitive. */
  headers: Record<string, string>;
  /** The text body, or null. */
  body: string | null;
  /** A multipart body (then `body` is null and no content type is set: the client writes the boundary). */
  multipart?: SnippetPart[];
}

/** Base64 of the text taken one byte per character; null when a character does not fit in a byte. */
export function latin1Base64(text: string): string | null {
  for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) > 0xff) return null;
  return btoa(text);
}

export function buildSnippetRequest(model: RequestModel, variables: readonly VariableValue[]): SnippetRequest | null {
  const sub: TextMapper = (text) => substituteVariables(text, variables);
  // As the send builds it, except that references left without a variable stay readable as
  // typed instead of percent-encoded.
  const mapped = sub(model.url.trim()).trim();
  if (mapped === '') return null;
  const url = applyParamsToUrl(
    hasHttpScheme(mapped) ? mapped : 'http://' + mapped,
    model.params.map((r) => ({ ...r, key: sub(r.key), value: sub(r.value) })),
  );

  // A Map keeps the first position when a later row of exactly the same name replaces the value.
  const headers = new Map<string, string>();
  for (const row of model.headers) {
    if (!row.enabled || row.key === '') continue;
    headers.set(sub(row.key), sub(row.value));
  }

  if (model.authType === 'bearer' && model.authToken !== '') {
    headers.set('Authorization', 'Bearer ' + sub(model.authToken));
  } else if (model.authType === 'basic' && (model.authUsername ?? '') !== '') {
    // Credentials outside ISO 8859-1 cannot be encoded as the send encodes them (it refuses
    // them); the sample then carries no Authorization header rather than a different one.
    const encoded = latin1Base64(sub(model.authUsername ?? '') + ':' + sub(model.authPassword ?? ''));
    if (encoded !== null) headers.set('Authorization', 'Basic ' + encoded);
  } else if (model.authType === 'apikey' && (model.authApiKey ?? '') !== '') {
    headers.set(apiKeyHeaderName(model.authApiKeyName), sub(model.authApiKey ?? ''));
  }

  const encoded = encodeRequestBody(model, sub);
  let body: string | null = null;
  let multipart: SnippetPart[] | undefined;
  if (encoded.multipartParts && encoded.multipartParts.length > 0) {
    multipart = encoded.multipartParts.map((p) =>
      p.kind === 'file'
        ? { kind: 'file', name: p.fieldName, fileName: p.fileName ?? '', filePath: p.filePath ?? '' }
        : { kind: 'text', name: p.fieldName, value: p.value ?? '' },
    );
  } else if (encoded.body !== null) {
    body = encoded.body;
    const hasContentType = [...headers.keys()].some((name) => name.toLowerCase() === 'content-type');
    if (encoded.contentType && !hasContentType) headers.set('Content-Type', encoded.contentType);
  }

  return { method: model.method, url, headers: Object.fromEntries(headers), body, ...(multipart ? { multipart } : {}) };
}

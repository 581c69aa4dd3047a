// Turns the editor's request into what goes on the wire, with every refusal the send controller
// shows before anything is sent.

import { attachRememberedFilePaths, missingFileMessage } from '../editor/filePaths';
import {
  apiKeyHeaderName,
  buildRequestUrl,
  encodeRequestBody,
  hasHttpScheme,
  listVariableRefs,
  substituteVariables,
  type RequestModel,
  type VariableValue,
} from '../../model';
import type { ExecuteRequestInput } from './executeRequest';

export type ComposedSend =
  | {
      ok: true;
      input: Omit<
        ExecuteRequestInput,
        'useSystemProxy' | 'customProxyUrl' | 'customProxyUsername' | 'customProxyPassword'
      >;
      url: string;
    }
  /** `failedUrl` is the URL to note beside the error; absent when none was noted. */
  | { ok: false; message: string; failedUrl?: string };

function isAbsoluteUrl(url: string): boolean {
  try {
    new URL(url);
    return true;
  } catch {
    return false;
  }
}

/** Base64 of the UTF-8 bytes, as RFC 7617 reads Basic credentials. */
function base64Utf8(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}

export function composeSend(
  request: RequestModel,
  variables: readonly VariableValue[],
  requestId?: number | null,
): ComposedSend {
  const sub = (text: string) => substituteVariables(text, variables);

  const typedUrl = request.url.trim();
  const substituted = sub(typedUrl).trim();
  if (substituted === '') return { ok: false, message: 'Please enter a URL', failedUrl: typedUrl };
  const withScheme = hasHttpScheme(substituted) ? substituted : `http://${substituted}`;

  const unresolved = listVariableRefs(withScheme);
  if (unresolved.length > 0) {
    return {
      ok: false,
      failedUrl: withScheme,
      message:
        `Environment variable not resolved: ${unresolved.map((n) => `{{${n}}}`).join(', ')}\n` +
        'Open Environments and add a value, or enable the variable for this project.',
    };
  }

  const url = buildRequestUrl(request.url, request.params, sub);
  if (url === '' || !isAbsoluteUrl(url)) {
    return { ok: false, message: `Invalid URL: ${withScheme}`, failedUrl: withScheme };
  }

  // Names compare without regard to case; repeated names keep every value (joined with ", ").
  // The header list refuses names and values that HTTP does not allow, with its own text.
  const headers = new Headers();
  try {
    for (const row of request.headers) {
      if (!row.enabled || row.key === '') continue;
      headers.append(sub(row.key), sub(row.value));
    }
    if (request.authType === 'bearer' && request.authToken !== '') {
      headers.set('Authorization', `Bearer ${sub(request.authToken)}`);
    } else if (request.authType === 'basic' && (request.authUsername ?? '') !== '') {
      const pair = `${sub(request.authUsername ?? '')}:${sub(request.authPassword ?? '')}`;
      headers.set('Authorization', `Basic ${base64Utf8(pair)}`);
    } else if (request.authType === 'apikey' && (request.authApiKey ?? '') !== '') {
      headers.set(apiKeyHeaderName(request.authApiKeyName), sub(request.authApiKey ?? ''));
    }
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : String(e) };
  }

  const rows = attachRememberedFilePaths(requestId != null ? String(requestId) : null, request.bodyFields);
  const missing = missingFileMessage(rows);
  if (missing) return { ok: false, message: missing, failedUrl: url };

  const encoded = encodeRequestBody({ ...request, bodyFields: rows }, sub);
  const parts = encoded.multipartParts ?? [];
  const multipart = parts.length > 0;
  const bodyText = encoded.body ?? '';
  if (bodyText !== '' && encoded.contentType && !headers.has('Content-Type')) {
    headers.set('Content-Type', encoded.contentType);
  }

  const flat: Record<string, string> = {};
  headers.forEach((value, name) => {
    flat[name] = value;
  });

  return {
    ok: true,
    url,
    input: {
      method: request.method,
      url,
      headers: flat,
      body: multipart ? '' : bodyText,
      ...(multipart ? { multipartParts: parts } : {}),
    },
  };
}

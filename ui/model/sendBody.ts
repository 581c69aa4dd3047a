// The wire body of a send, built in one place so that the executor, the code snippets and the
// runner all send or show the same bytes.

import { compactJsonText } from './relaxedJson';
import { bodyFieldFileName } from './rows';
import type { BodyFieldRow, EncodedRequestBody, MultipartPartPayload, RequestModel, TextMapper } from './types';
import { isBlank } from '../base/values';

const methodsWithBody = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);
const identity: TextMapper = (text) => text;
const noBody = (): EncodedRequestBody => ({ body: null });

function qualifyingRows(rows: readonly BodyFieldRow[]): BodyFieldRow[] {
  return rows.filter((r) => r.enabled && !isBlank(r.key));
}

/** The parts of a multipart body; file rows without a local path are left out. */
export function buildMultipartParts(
  rows: readonly BodyFieldRow[],
  mapper: TextMapper = identity,
): MultipartPartPayload[] {
  const parts: MultipartPartPayload[] = [];
  for (const row of qualifyingRows(rows)) {
    const fieldName = mapper(row.key);
    if (row.fieldType === 'file') {
      const filePath = (row.filePath ?? '').trim();
      if (filePath === '') continue;
      parts.push({ kind: 'file', fieldName, filePath, fileName: bodyFieldFileName(row) });
    } else {
      parts.push({ kind: 'text', fieldName, value: mapper(row.value) });
    }
  }
  return parts;
}

export function encodeRequestBody(
  model: Pick<RequestModel, 'method' | 'bodyType' | 'body' | 'bodyFields'>,
  mapper: TextMapper = identity,
): EncodedRequestBody {
  if (model.bodyType === 'none') return noBody();
  if (!methodsWithBody.has(model.method)) return noBody();
  switch (model.bodyType) {
    case 'json': {
      const text = model.body.trim();
      if (text === '') return noBody();
      // Compaction first: a substituted value lands in the text unescaped.
      return { body: mapper(compactJsonText(text)), contentType: 'application/json' };
    }
    case 'form_urlencoded': {
      const form = new URLSearchParams();
      for (const row of qualifyingRows(model.bodyFields)) form.append(mapper(row.key), mapper(row.value));
      const body = form.toString();
      return body === '' ? noBody() : { body, contentType: 'application/x-www-form-urlencoded' };
    }
    case 'multipart': {
      const parts = buildMultipartParts(model.bodyFields, mapper);
      return parts.length === 0 ? noBody() : { body: null, multipartParts: parts };
    }
    default:
      return noBody();
  }
}

// Saved examples open in tabs as request models without authorisation.

import { toClientBodyType, toServerBodyType } from './bodyType';
import { normalizeMethod } from './methods';
import { readRequestBody, writeRequestBody } from './requestBody';
import { createBlankRequest, storedBodyType } from './requestModel';
import { readKeyValueRows, writeKeyValueRows } from './rows';
import { responseToStored } from './storedResponse';
import type { ExamplePayload, ExampleRecord, RequestModel, StoredResponseInfo } from './types';
import { storedText } from '../base/values';

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** The placeholder model of an example tab, shown until the example's detail has loaded. */
export function exampleStubRequest(example: ExampleRecord, requestMethod?: string, requestUrl?: string): RequestModel {
  return {
    ...createBlankRequest(storedText(example.name), normalizeMethod(nonEmptyText(example.method) ?? requestMethod)),
    id: `ex:${storedText(example.id)}`,
    url: nonEmptyText(example.url) ?? nonEmptyText(requestUrl) ?? '',
  };
}

export function exampleFromServer(example: ExampleRecord, requestMethod?: string, requestUrl?: string): RequestModel {
  const bodyType = toClientBodyType(storedBodyType(example.body_type));
  const { body, bodyFields } = readRequestBody(example.body, bodyType);
  return {
    ...exampleStubRequest(example, requestMethod, requestUrl),
    params: readKeyValueRows(example.params),
    headers: readKeyValueRows(example.headers),
    body,
    bodyFields,
    bodyType,
  };
}

/** The example payload of the create and update calls; the caller adds the name. */
export function exampleToServerPayload(model: RequestModel, response?: StoredResponseInfo): ExamplePayload {
  const payload: ExamplePayload = {
    method: model.method,
    url: model.url,
    params: JSON.stringify(writeKeyValueRows(model.params)),
    body_type: toServerBodyType(model.bodyType),
    body: writeRequestBody(model),
    headers: JSON.stringify(writeKeyValueRows(model.headers)),
  };
  return response ? { ...payload, ...responseToStored(response) } : payload;
}

import { describe, expect, it } from 'vitest';
import { exampleFromServer, exampleStubRequest, exampleToServerPayload } from './examples';
import { createBlankRequest } from './requestModel';
import type { ExampleRecord } from './types';

const example: ExampleRecord = {
  id: 8,
  request_id: 12,
  name: 'Happy path',
  method: 'put',
  url: '',
  params: '[{"key":"a","value":"1"}]',
  headers: '[{"key":"H","value":"v","status":0}]',
  body_type: 'multipart-form',
  body: '[{"key":"f","value":"a.png","type":"file"}]',
  response: '{"ok":true}',
  response_info: '{"status":200}',
};

describe('examples', () => {
  it('makes the stub from the example, falling back to its request', () => {
    expect(exampleStubRequest(example, 'POST', '{{base}}/x')).toEqual({
      id: 'ex:8',
      type: 'request',
      name: 'Happy path',
      method: 'PUT',
      url: '{{base}}/x',
      params: [],
      headers: [],
      body: '',
      bodyFields: [],
      bodyType: 'none',
      authType: 'none',
      authToken: '',
    });
    expect(exampleStubRequest({ id: 1 }, 'delete').method).toBe('DELETE');
    expect(exampleStubRequest({ id: 1 }).url).toBe('');
  });

  it('reads the full example without authorisation', () => {
    const m = exampleFromServer({ ...example, auth_type: 'bearer_token', auth: '{"token":"t"}' }, 'GET', 'u');
    expect(m).toMatchObject({ id: 'ex:8', method: 'PUT', bodyType: 'multipart', authType: 'none', authToken: '' });
    expect(m.params.map((r) => [r.key, r.value, r.enabled])).toEqual([['a', '1', true]]);
    expect(m.headers.map((r) => [r.key, r.enabled])).toEqual([['H', false]]);
    expect(m.bodyFields.map((r) => [r.key, r.value, r.fieldType])).toEqual([['f', 'a.png', 'file']]);
    expect(exampleFromServer({ id: 2, body: '{"a":1}' }).bodyType).toBe('none');
  });

  it('writes the payload, with the stored response when given', () => {
    const m = { ...createBlankRequest('x', 'POST'), url: 'h/x', bodyType: 'json' as const, body: '{"a":1} // c' };
    const payload = exampleToServerPayload(m);
    expect(payload).toEqual({
      method: 'POST',
      url: 'h/x',
      params: '[]',
      body_type: 'json',
      body: '{"a":1} // c',
      headers: '[]',
    });
    const withResponse = exampleToServerPayload(m, {
      status: 200,
      statusText: 'OK',
      ok: true,
      timeMs: 1,
      sizeBytes: 2,
      headers: {},
      body: '[ 1 ]',
      contentType: 'application/json',
    });
    expect(Object.keys(withResponse)).toEqual([
      'method',
      'url',
      'params',
      'body_type',
      'body',
      'headers',
      'response',
      'response_info',
    ]);
    expect(withResponse.response).toBe('[1]');
  });
});

import { describe, expect, it } from 'vitest';
import {
  cloneRequest,
  createBlankRequest,
  requestFromServer,
  requestsEqual,
  requestToServerPayload,
} from './requestModel';
import { createBodyFieldRow } from './rows';
import type { RequestModel, RequestRecord } from './types';

const record: RequestRecord = {
  id: 12,
  folder_id: 3,
  name: 'List users',
  method: 'post',
  url: '{{base}}/users?page=1',
  params: '[{"key":"page","value":"1","disabled":false,"order":1,"status":1,"description":"first"}]',
  headers: [{ Accept: 'application/json' }],
  body_type: 'JSON',
  body: '{"name": "a" /* who */}',
  auth_type: 'bearer_token',
  auth: '{"token":"{{token}}"}',
  auth_send: 'query',
};

describe('createBlankRequest', () => {
  it('makes an empty GET request by default', () => {
    const m = createBlankRequest();
    expect(m).toMatchObject({
      type: 'request',
      name: 'New Request',
      method: 'GET',
      url: '',
      bodyType: 'none',
      authType: 'none',
      authToken: '',
    });
    expect(m.params).toEqual([]);
    expect(createBlankRequest('Other', 'PUT')).toMatchObject({ name: 'Other', method: 'PUT' });
    expect(createBlankRequest().id).not.toBe(m.id);
  });
});

describe('requestFromServer', () => {
  it('reads every member of a record', () => {
    const m = requestFromServer(record);
    expect(m).toMatchObject({
      id: 'srv:12',
      type: 'request',
      name: 'List users',
      method: 'POST',
      url: '{{base}}/users?page=1',
      bodyType: 'json',
      body: '{"name": "a" /* who */}',
      authType: 'bearer',
      authToken: '{{token}}',
    });
    expect(m.params.map((r) => [r.key, r.value, r.enabled, r.comment])).toEqual([['page', '1', true, 'first']]);
    expect(m.headers.map((r) => [r.key, r.value])).toEqual([['Accept', 'application/json']]);
    expect(m.bodyFields.map((r) => [r.key, r.value])).toEqual([['name', 'a']]);
  });

  it('takes a given id and reads a bare record with defaults', () => {
    const m = requestFromServer({ id: '7' }, 'tab-1');
    expect(m).toMatchObject({
      id: 'tab-1',
      name: '',
      method: 'GET',
      url: '',
      bodyType: 'none',
      body: '',
      authType: 'none',
      authToken: '',
    });
    expect(requestFromServer({ id: 5 }).id).toBe('srv:5');
  });
});

describe('requestToServerPayload', () => {
  it('writes the canonical form in member order', () => {
    const payload = requestToServerPayload(requestFromServer(record));
    expect(Object.keys(payload)).toEqual([
      'name',
      'method',
      'url',
      'params',
      'body_type',
      'body',
      'headers',
      'auth_type',
      'auth',
      'auth_send',
    ]);
    expect(payload).toEqual({
      name: 'List users',
      method: 'POST',
      url: '{{base}}/users?page=1',
      params: '[{"key":"page","value":"1","disabled":false,"order":1,"status":1,"description":"first"}]',
      body_type: 'json',
      body: '{"name": "a" /* who */}',
      headers: '[{"key":"Accept","value":"application/json","disabled":false,"order":1,"status":1}]',
      auth_type: 'bearer_token',
      auth: '{"token":"{{token}}"}',
      auth_send: 'header',
    });
  });

  it.each([
    ['a URL-encoded form', 'form_urlencoded', 'form_url_encoded'],
    ['a multipart form', 'multipart', 'multipart_form'],
    ['no body', 'none', 'none'],
  ])('writes %s', (_name, bodyType, serverType) => {
    const m: RequestModel = {
      ...createBlankRequest(),
      bodyType: bodyType as RequestModel['bodyType'],
      body: 'ignored',
      bodyFields: [{ ...createBodyFieldRow(), key: 'k', value: 'v' }],
    };
    const payload = requestToServerPayload(m);
    expect(payload.body_type).toBe(serverType);
    expect(payload.body).toBe(
      bodyType === 'none' ? '' : '[{"key":"k","value":"v","type":"text","disabled":false,"order":1,"status":1}]',
    );
    expect(payload.params).toBe('[]');
  });
});

describe('requestsEqual', () => {
  const base = requestFromServer(record);
  const change = (edit: (m: RequestModel) => void) => {
    const m = cloneRequest(base);
    edit(m);
    return m;
  };

  it.each([
    ['a copy with other row ids', (m: RequestModel) => m.params.forEach((r) => (r.id = 'other'))],
    ['a trailing space in the name', (m: RequestModel) => (m.name += ' ')],
    ['white space around a commented body', (m: RequestModel) => (m.body = `\n${m.body}  `)],
    ['a missing comment against an empty one', (m: RequestModel) => m.headers.forEach((r) => (r.comment = ''))],
  ])('holds for %s', (_name, edit) => {
    expect(requestsEqual(base, change(edit))).toBe(true);
  });

  it('holds for JSON bodies that differ only in layout', () => {
    const a = { ...createBlankRequest(), bodyType: 'json' as const, body: '{"a":1,"b":[1,2]}' };
    const b = { ...a, id: 'x', body: '{\n  "a": 1,\n  "b": [1, 2,],\n}\n' };
    expect(requestsEqual(a, b)).toBe(true);
  });

  it.each([
    ['a JSON body gains a comment', (m: RequestModel) => (m.body = '{"name": "a" /* who */} // more')],
    ['a row is switched off', (m: RequestModel) => (m.params[0].enabled = false)],
    ['a file is picked for a form row', (m: RequestModel) => (m.bodyFields[0].filePath = '/tmp/a')],
    ['the method', (m: RequestModel) => (m.method = 'GET')],
    ['the URL', (m: RequestModel) => (m.url += ' ')],
    ['the auth type', (m: RequestModel) => (m.authType = 'none')],
    ['an API key name', (m: RequestModel) => (m.authApiKeyName = 'X')],
    ['a row comment', (m: RequestModel) => (m.params[0].comment = 'second')],
  ])('fails when %s', (_name, edit) => {
    expect(requestsEqual(base, change(edit))).toBe(false);
  });

  it('tells a comment-free JSON body from one with a comment', () => {
    const a = { ...createBlankRequest(), bodyType: 'json' as const, body: '{"a":1}' };
    expect(requestsEqual(a, { ...a, body: '{"a":1} // note' })).toBe(false);
    expect(requestsEqual(a, { ...a, body: '{"a":1.0}' })).toBe(false);
  });
});

describe('cloneRequest', () => {
  it('copies rows deeply', () => {
    const m = requestFromServer(record);
    const copy = cloneRequest(m);
    copy.params[0].value = 'changed';
    copy.bodyFields.push(createBodyFieldRow());
    expect(m.params[0].value).toBe('1');
    expect(m.bodyFields).toHaveLength(1);
  });
});

import { describe, expect, it } from 'vitest';
import {
  exampleStatusCode,
  isResponseEnvelope,
  readResponseInfo,
  responseFromEnvelope,
  responseFromStored,
  responseSnapshot,
  responseToStored,
  storedResponseSnapshot,
  storedValueText,
  syntheticResponse,
} from './storedResponse';
import type { StoredResponseInfo } from './types';

const response = (body: string, extra: Partial<StoredResponseInfo> = {}): StoredResponseInfo => ({
  status: 201,
  statusText: 'Created',
  ok: true,
  timeMs: 35,
  sizeBytes: 17,
  headers: { 'content-type': 'application/json', 'x-id': '9' },
  body,
  contentType: 'application/json',
  ...extra,
});

describe('responseToStored and responseFromStored', () => {
  it.each([
    ['a pretty JSON body is stored compact', '{\n  "a": 1\n}', '{"a":1}', '{\n  "a": 1\n}'],
    ['a body that is not JSON is stored unchanged', '  plain text ', '  plain text ', '  plain text '],
    ['a body of white space is stored empty', '   ', '', ''],
    [
      'big numbers keep their digits',
      '{"id":12345678901234567890,"p":2.50}',
      '{"id":12345678901234567890,"p":2.50}',
      '{\n  "id": 12345678901234567890,\n  "p": 2.50\n}',
    ],
  ])('%s', (_name, body, stored, shown) => {
    const info = response(body);
    const pair = responseToStored(info);
    expect(pair.response).toBe(stored);
    expect(pair.response_info).toBe(
      '{"status":201,"message":"Created","headers":{"content-type":"application/json","x-id":"9"},' +
        '"timeMs":35,"sizeBytes":17,"contentType":"application/json"}',
    );
    expect(responseFromStored(pair.response, pair.response_info)).toEqual({ ...info, body: shown });
  });

  it('reads a plain body without info as a synthetic 200 response', () => {
    expect(responseFromStored('hello', undefined)).toEqual({
      status: 200,
      statusText: 'OK',
      ok: true,
      timeMs: 0,
      sizeBytes: 5,
      headers: {},
      body: 'hello',
      contentType: 'application/json',
    });
  });

  const envelope = { status: 404, message: 'Not Found', data: { error: 'missing', id: 3 } };
  it.each([
    ['an envelope object', envelope, 404, 'Not Found', '{\n  "error": "missing",\n  "id": 3\n}'],
    [
      'an envelope text with exact numbers',
      '{"status":"404","statusText":"Gone","body":{"n":1.0}}',
      404,
      'Gone',
      '{\n  "n": 1.0\n}',
    ],
    [
      'a list holding one envelope',
      JSON.stringify([envelope]),
      404,
      'Not Found',
      '{\n  "error": "missing",\n  "id": 3\n}',
    ],
    ['a list of two', [envelope, envelope], 200, 'OK', JSON.stringify([envelope, envelope], null, 2)],
    ['an object that is no envelope', '{"status":404}', 200, 'OK', '{\n  "status": 404\n}'],
    ['a stored JSON string', '"{\\"a\\":1}"', 200, 'OK', '{"a":1}'],
    ['a number', '12345678901234567890', 200, 'OK', '12345678901234567890'],
    ['a boolean', true, 200, 'OK', 'true'],
  ])('reads %s without info', (_name, stored, status, statusText, body) => {
    expect(responseFromStored(stored, undefined)).toMatchObject({ status, statusText, body });
  });

  it('shows an envelope body object as 2-space JSON and a text body as display JSON', () => {
    expect(responseFromEnvelope({ status: 200, message: 'OK', body: { a: [1] } }).body).toBe(
      '{\n  "a": [\n    1\n  ]\n}',
    );
    expect(responseFromEnvelope({ status: 200, timeMs: 4, data: '{"a":1} // c' })).toMatchObject({
      body: '{"a":1} // c',
      timeMs: 4,
      sizeBytes: 12,
    });
  });

  it.each([
    ['both missing', undefined, undefined],
    ['an empty response text and no info', '', undefined],
    ['an empty list', [], undefined],
    ['null', null, null],
  ])('gives none for %s', (_name, stored, info) => {
    expect(responseFromStored(stored, info)).toBeUndefined();
  });

  it('with info and no response gives an empty body and the info status', () => {
    expect(responseFromStored(undefined, '{"status":500,"message":"Boom","timeMs":"x"}')).toEqual({
      status: 500,
      statusText: 'Boom',
      ok: false,
      timeMs: 0,
      sizeBytes: 0,
      headers: {},
      body: '',
      contentType: 'application/json',
    });
  });

  it('with an unreadable info and a body uses the defaults', () => {
    expect(responseFromStored('{"a":1}', 'garbage')).toMatchObject({
      status: 200,
      statusText: 'OK',
      body: '{\n  "a": 1\n}',
      sizeBytes: 12,
    });
    expect(responseFromStored(undefined, 'garbage')).toBeUndefined();
  });

  it('gives status 0 for an info without a status', () => {
    expect(responseFromStored('x', { message: 'odd' })).toMatchObject({ status: 0, ok: false, statusText: 'odd' });
  });
});

describe('readResponseInfo', () => {
  it.each([
    [
      'a parsed object',
      { status: '201', statusText: 'Made', headers: { 'Content-Type': 'text/plain' }, timeMs: 5, sizeBytes: 6 },
      {
        status: 201,
        statusText: 'Made',
        headers: { 'Content-Type': 'text/plain' },
        contentType: 'text/plain',
        timeMs: 5,
        sizeBytes: 6,
      },
    ],
    [
      'message before statusText and a list as headers',
      '{"status":"abc","message":"M","statusText":"S","headers":[1]}',
      { status: 0, statusText: 'M', headers: {}, contentType: 'application/json', timeMs: 0, sizeBytes: 0 },
    ],
  ])('reads %s', (_name, stored, expected) => {
    expect(readResponseInfo(stored)).toEqual(expected);
  });

  it.each([['[]'], ['"text"'], [''], [null], [5]])('gives none for %j', (stored) => {
    expect(readResponseInfo(stored)).toBeUndefined();
  });
});

describe('isResponseEnvelope', () => {
  it.each([
    [{ status: 200, headers: {} }, true],
    [{ status: ' 204 ', timeMs: 1 }, true],
    [{ status: 200, data: null, message: 'x' }, true],
    [{ status: 200, data: 1 }, false],
    [{ status: 99, headers: {} }, false],
    [{ status: '2000', headers: {} }, false],
    [{ status: 200, headers: [] }, false],
    [[{ status: 200, headers: {} }], false],
  ])('%j is %s', (value, expected) => {
    expect(isResponseEnvelope(value)).toBe(expected);
  });
});

describe('snapshots, stored texts and synthetic responses', () => {
  it('gives equal snapshots exactly for responses stored alike', () => {
    const a = response('{"a": 1}');
    expect(responseSnapshot(a)).toBe(responseSnapshot(response('{\n"a":1}')));
    expect(responseSnapshot(a)).not.toBe(responseSnapshot(response('{"a": 2}')));
    const pair = responseToStored(a);
    expect(storedResponseSnapshot(pair.response, pair.response_info)).toBe(
      responseSnapshot({ ...a, body: '{\n  "a": 1\n}' }),
    );
    expect(storedResponseSnapshot(undefined, undefined)).toBeUndefined();
  });

  it.each([
    ['a text', 'x', 'x'],
    ['a blank text', '  ', undefined],
    ['an object', { a: 1 }, '{"a":1}'],
    ['nothing', undefined, undefined],
    ['a value that cannot be serialised', 1n, undefined],
  ])('storedValueText of %s', (_name, value, expected) => {
    expect(storedValueText(value)).toBe(expected);
  });

  it('counts UTF-8 bytes in a synthetic response', () => {
    expect(syntheticResponse('é😀', 404, 'Not Found')).toEqual({
      status: 404,
      statusText: 'Not Found',
      ok: false,
      timeMs: 0,
      sizeBytes: 6,
      headers: {},
      body: 'é😀',
      contentType: 'application/json',
    });
  });
});

describe('exampleStatusCode', () => {
  it.each([
    ['a record status', { status: '404' }, 404],
    ['a status "0" and an info status', { status: '0', response_info: '{"status":201}' }, 201],
    ['a stored envelope', { response: '{"status":422,"message":"Bad","data":{}}' }, 422],
    ['a bare body', { response: 'hi' }, 200],
    ['an info without status and no response', { response_info: '{}' }, undefined],
    ['nothing stored', {}, undefined],
    ['an empty response', { status: '', response: '' }, undefined],
  ])('%s', (_name, record, expected) => {
    expect(exampleStatusCode(record)).toBe(expected);
  });
});

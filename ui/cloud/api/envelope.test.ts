import { describe, expect, it } from 'vitest';
import { ApiError, apiErrorMessage, callAndUnwrapData, callApi, readEnvelope } from './envelope';
import { CloudHttpError, type ClientReply } from './httpTypes';

function reply(data: unknown, status = 200): ClientReply {
  return { data, status, statusText: '', headers: {}, config: { url: '/x', headers: {} }, request: {} };
}

const ok = (data: unknown) => Promise.resolve(reply(data));
const fail = (data: unknown, status: number) => Promise.reject(new CloudHttpError(reply(data, status)));

describe('readEnvelope', () => {
  it.each([
    ['text', 'hello', { status: false }],
    ['null', null, { status: false }],
    ['number', 5, { status: false }],
    ['status wins over success', { status: false, success: true }, { status: false, message: null }],
    ['success alone', { success: true, data: 5 }, { status: true, message: null, data: 5 }],
    ['non-boolean status', { status: 'ok', message: 'm' }, { status: false, message: 'm' }],
    ['errors copied', { status: false, errors: { a: 'x' } }, { status: false, message: null, errors: { a: 'x' } }],
  ])('%s', (_name, body, expected) => {
    expect(readEnvelope(body)).toEqual(expected);
  });
});

describe('callApi', () => {
  it('gives data of a successful envelope, also through success', async () => {
    expect(await callApi(ok({ success: true, data: 5 }))).toBe(5);
    expect(await callApi(ok({ status: true }))).toBeUndefined();
  });

  it.each([
    ['2xx without status', () => ok({ data: 1 }), 'Request failed', undefined],
    ['2xx with status false', () => ok({ status: false, message: 'Nope' }), 'Nope', undefined],
    ['non-2xx with envelope', () => fail({ status: false, message: 'Bad name' }, 422), 'Bad name', 422],
    ['non-2xx with empty body', () => fail('', 500), 'Request failed with status code 500', 500],
    ['non-2xx with plain text', () => fail('<html>oops</html>', 502), 'Request failed', 502],
    ['transport failure', () => Promise.reject('NetworkError: connection refused'), 'Network error', undefined],
  ])('%s', async (_name, call, message, httpStatus) => {
    const error = await callApi(call()).catch((e) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(apiErrorMessage(error)).toBe(message);
    expect((error as ApiError).httpStatus).toBe(httpStatus);
  });
});

describe('callAndUnwrapData', () => {
  it.each([
    ['object with data', { data: { id: 1 } }, { id: 1 }],
    ['data null', { data: null }, null],
    ['no data member', { id: 2 }, { id: 2 }],
    ['status false is not checked', { status: false, data: 3 }, 3],
    ['text', 'plain', 'plain'],
  ])('%s', async (_name, body, expected) => {
    expect(await callAndUnwrapData(ok(body))).toEqual(expected);
  });

  it('raises the failure unchanged', async () => {
    const e = await callAndUnwrapData(fail({ status: false, message: 'x' }, 404)).catch((x) => x);
    expect(e).toBeInstanceOf(CloudHttpError);
    expect(apiErrorMessage(e)).toBe('Request failed with status code 404');
    expect(await callAndUnwrapData(Promise.reject('NetworkError: x')).catch((x) => apiErrorMessage(x))).toBe(
      'Unexpected error',
    );
  });
});

describe('apiErrorMessage', () => {
  const api = (envelope: object) => new ApiError({ status: false, ...envelope });
  it.each([
    ['errors in member order', api({ errors: { name: ['  A  ', 'B'], mobile: 'C' } }), 'A\nB\nC'],
    ['blank texts skipped', api({ errors: { name: ['', ' '], x: 3, y: 'D' }, message: 'M' }), 'D'],
    ['no usable text gives message', api({ errors: { name: [' '] }, message: 'M' }), 'M'],
    ['no message', api({ message: null }), 'Request failed'],
    ['error object', new Error('boom'), 'boom'],
    ['plain text', 'nope', 'Unexpected error'],
    ['nothing', undefined, 'Unexpected error'],
  ])('%s', (_name, error, expected) => {
    expect(apiErrorMessage(error)).toBe(expected);
  });

  it('uses the status-based code on CloudHttpError', () => {
    expect(new CloudHttpError(reply('', 500)).code).toBe('ERR_BAD_RESPONSE');
    expect(new CloudHttpError(reply('', 404)).code).toBe('ERR_BAD_REQUEST');
  });
});

import { describe, expect, it } from 'vitest';
import { describeSendError } from './describeSendError';
import { HttpClientError } from './executeRequest';

const named = (name: string, message = '') => {
  const e = new Error(message);
  e.name = name;
  return e;
};

describe('describeSendError', () => {
  it.each([
    ['nothing', undefined, 'Unknown error'],
    ['null', null, 'Unknown error'],
    ['an engine text', 'NetworkError: Connection refused', 'NetworkError: Connection refused'],
    ['an error', new Error('boom'), 'boom'],
    ['an error without message', named('TypeError'), 'TypeError'],
    ['an error without message or name', named(''), 'Request failed'],
    ['an object with a message', { message: 'told' }, 'told'],
    ['an object with a blank message', { message: '  ' }, '[object Object]'],
    ['a number', 42, '42'],
    [
      'a client failure with code and message',
      new HttpClientError('Network Error', 'ERR_NETWORK'),
      'Code: ERR_NETWORK\nNetwork Error',
    ],
    ['a client failure with nothing', new HttpClientError(''), 'Request failed'],
    [
      'a client failure with a JSON answer',
      new HttpClientError('', undefined, { status: 404, statusText: 'Not Found', data: { a: 1 } }),
      'Status: 404 Not Found\n{\n  "a": 1\n}',
    ],
  ])('%s', (_label, failure, text) => {
    expect(describeSendError(failure)).toBe(text);
  });

  it('cuts a long answer body after 4000 characters', () => {
    const e = new HttpClientError('', undefined, { status: 502, statusText: '', data: 'x'.repeat(5000) });
    expect(describeSendError(e)).toBe(`Status: 502\n${'x'.repeat(4000)}\n…`);
  });
});

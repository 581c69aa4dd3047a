import { beforeEach, describe, expect, it, vi } from 'vitest';

const post = vi.hoisted(() => vi.fn());
const saved = vi.hoisted(() => ({ tokens: [] as string[], ok: true }));
vi.mock('../api/apiClient', () => ({ apiClient: { post, get: post } }));
vi.mock('./memberSession', () => ({
  saveMemberToken: async (t: string) => {
    saved.tokens.push(t);
    return saved.ok;
  },
  hasStoredSession: () => false,
  isSignedIn: () => false,
  subscribeSession: () => () => {},
}));

import { CloudHttpError } from '../api/httpTypes';
import { fetchMemberInfo, normalizeAuthResponse, sendLoginCode, signInErrorMessage, verifyLoginCode } from './signIn';

function httpError(status: number, data: unknown) {
  return new CloudHttpError({
    data,
    status,
    statusText: '',
    headers: {},
    config: { url: '/login', headers: {} },
    request: {},
  });
}

beforeEach(() => {
  post.mockReset();
  saved.tokens = [];
  saved.ok = true;
});

describe('normalizeAuthResponse', () => {
  it.each([
    ['not an object', 'x', { status: false, message: 'Unexpected response' }],
    ['success read before status', { success: false, status: true }, { status: false }],
    ['status when success is missing', { status: true, message: 'm' }, { status: true, message: 'm' }],
    [
      'field errors from alternative names',
      { success: false, errors: { phone: [' bad ', ''], otp: 'wrong' } },
      { status: false, errors: { phone: [' bad ', ''], otp: 'wrong' }, fieldErrors: { mobile: 'bad', code: 'wrong' } },
    ],
    [
      'own fieldErrors as a fallback',
      { success: false, fieldErrors: { code: 'c' } },
      { status: false, fieldErrors: { code: 'c' } },
    ],
    [
      'token inside data under access_token',
      { success: true, data: { access_token: ' t ' } },
      { status: true, data: { access_token: ' t ', token: 't' } },
    ],
    [
      'top-level token wins',
      { success: true, token: 'top', data: { token: 'inner', is_new: true } },
      { status: true, data: { token: 'top', is_new: true } },
    ],
  ])('%s', (_name, answer, expected) => {
    expect(normalizeAuthResponse(answer)).toEqual(expected);
  });
});

describe('signInErrorMessage', () => {
  it.each([
    ['errors first', { status: false, errors: { a: 'A', b: ['B'] }, message: 'M' }, 'A\nB'],
    ['then field errors', { status: false, fieldErrors: { mobile: 'P', code: 'C' }, message: 'M' }, 'P\nC'],
    ['then the message, even empty', { status: false, message: '' }, ''],
    ['then the fallback', { status: false }, 'Fallback'],
  ])('%s', (_name, result, expected) => {
    expect(signInErrorMessage(result, 'Fallback')).toBe(expected);
  });
});

describe('sign-in calls', () => {
  it('sends step 1 with the number as typed and never raises', async () => {
    post.mockResolvedValueOnce({ data: { success: true, message: 'Sent' } });
    expect(await sendLoginCode(' 0912 ')).toEqual({ status: true, message: 'Sent' });
    expect(post).toHaveBeenCalledWith('/login', { mobile: ' 0912 ', step: 1 });

    post.mockRejectedValueOnce(httpError(422, { success: false, errors: { phone: ['Bad number'] } }));
    const failed = await sendLoginCode('x');
    expect(failed.fieldErrors?.mobile).toBe('Bad number');
    expect(signInErrorMessage(failed, 'f')).toBe('Bad number');

    post.mockRejectedValueOnce('NetworkError: refused');
    expect(await sendLoginCode('x')).toEqual({ status: false, message: 'Network error' });
  });

  it('stores the token of a successful step 2', async () => {
    post.mockResolvedValueOnce({ data: { success: true, data: { access_token: 'inner' } } });
    expect((await verifyLoginCode('m', '123456')).status).toBe(true);
    expect(post).toHaveBeenCalledWith('/login', { mobile: 'm', step: 2, code: '123456' });
    expect(saved.tokens).toEqual(['inner']);

    post.mockResolvedValueOnce({ data: { success: false, status: true, token: 't' } });
    expect((await verifyLoginCode('m', '1')).status).toBe(false);
    expect(saved.tokens).toEqual(['inner']);

    saved.ok = false;
    post.mockResolvedValueOnce({ data: { success: true, token: 't' } });
    expect(await verifyLoginCode('m', '1')).toMatchObject({
      status: false,
      message: 'Could not save login session locally.',
    });

    post.mockResolvedValueOnce({ data: { success: true } });
    expect((await verifyLoginCode('m', '1')).status).toBe(true);
    expect(saved.tokens).toHaveLength(2);
  });

  it.each([
    [
      'profile in data',
      { status: true, data: { full_name: ' Ann ', phone: '1' } },
      { status: true, data: { name: 'Ann', mobile: '1' } },
    ],
    ['profile at the top', { display_name: 'B', email: 'e' }, { status: true, data: { name: 'B', email: 'e' } }],
    ['no profile', { status: true, data: [], message: ' ' }, { status: false, message: 'Could not parse member info' }],
    [
      'status false kept',
      { status: false, message: 'm', name: 'x' },
      { status: false, message: 'm', data: { name: 'x' } },
    ],
  ])('fetchMemberInfo: %s', async (_name, answer, expected) => {
    post.mockResolvedValueOnce({ data: answer });
    expect(await fetchMemberInfo()).toEqual(expected);
  });
});

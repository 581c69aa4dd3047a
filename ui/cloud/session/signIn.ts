import { useMutation, useQuery } from '@tanstack/react-query';
import { useSyncExternalStore } from 'react';
import { isPlainObject } from '../../base/values';
import { apiClient } from '../api/apiClient';
import { collectErrorTexts } from '../api/envelope';
import { isCloudHttpError } from '../api/httpTypes';
import { memberInfoQueryKey } from '../query/queryKeys';
import { hasStoredSession, isSignedIn, saveMemberToken, subscribeSession } from './memberSession';

type Obj = Record<string, unknown>;

export type LoginResult = {
  status: boolean;
  message?: unknown;
  data?: Obj & { token?: string };
  errors?: unknown;
  fieldErrors?: { mobile?: string; code?: string };
};

export type MemberInfo = { name?: string; mobile?: string; email?: string };

export type MemberInfoResult = { status: boolean; message?: string; data?: MemberInfo };

function firstText(o: Obj, names: string[]): string | undefined {
  for (const n of names) {
    const v = o[n];
    if (typeof v === 'string' && v.trim() !== '') return v.trim();
  }
  return undefined;
}

/** The token of a sign-in answer: top level first, then inside `data`. */
export function extractLoginToken(answer: unknown): string | undefined {
  if (!isPlainObject(answer)) return undefined;
  const names = ['token', 'member_token', 'access_token'];
  return firstText(answer, names) ?? (isPlainObject(answer.data) ? firstText(answer.data, names) : undefined);
}

function joinedFieldErrors(errors: unknown, names: string[]): string | undefined {
  if (!isPlainObject(errors)) return undefined;
  const picked: Obj = {};
  for (const n of names) if (n in errors) picked[n] = errors[n];
  const texts = collectErrorTexts(picked);
  return texts.length > 0 ? texts.join('\n') : undefined;
}

export function normalizeAuthResponse(answer: unknown): LoginResult {
  if (!isPlainObject(answer)) return { status: false, message: 'Unexpected response' };
  const status =
    typeof answer.success === 'boolean' ? answer.success : typeof answer.status === 'boolean' ? answer.status : false;
  const result: LoginResult = { status };
  if ('message' in answer) result.message = answer.message;
  const token = extractLoginToken(answer);
  if (isPlainObject(answer.data)) result.data = token ? { ...answer.data, token } : { ...answer.data };
  else if (token) result.data = { token };
  if ('errors' in answer) result.errors = answer.errors;
  const own = isPlainObject(answer.fieldErrors) ? answer.fieldErrors : {};
  const mobile =
    joinedFieldErrors(answer.errors, ['mobile', 'phone', 'cellphone']) ??
    (typeof own.mobile === 'string' && own.mobile !== '' ? own.mobile : undefined);
  const code =
    joinedFieldErrors(answer.errors, ['code', 'otp', 'verification_code']) ??
    (typeof own.code === 'string' && own.code !== '' ? own.code : undefined);
  if (mobile !== undefined || code !== undefined) {
    result.fieldErrors = {};
    if (mobile !== undefined) result.fieldErrors.mobile = mobile;
    if (code !== undefined) result.fieldErrors.code = code;
  }
  return result;
}

export function authErrorToResult(error: unknown): LoginResult {
  if (isCloudHttpError(error)) {
    const body = error.response.data;
    if (body !== undefined && body !== null && body !== '') return normalizeAuthResponse(body);
  }
  return { status: false, message: error instanceof Error ? error.message : 'Network error' };
}

export function signInErrorMessage(result: LoginResult, fallback: string): string {
  const texts = collectErrorTexts(result.errors);
  if (texts.length > 0) return texts.join('\n').trim();
  const fields = [result.fieldErrors?.mobile, result.fieldErrors?.code].filter((t): t is string => !!t);
  if (fields.length > 0) return fields.join('\n').trim();
  if (result.message !== undefined && result.message !== null) return String(result.message).trim();
  return fallback.trim();
}

export async function sendLoginCode(mobile: string): Promise<LoginResult> {
  try {
    const reply = await apiClient.post('/login', { mobile, step: 1 });
    return normalizeAuthResponse(reply.data);
  } catch (e) {
    return authErrorToResult(e);
  }
}

export async function verifyLoginCode(mobile: string, code: string): Promise<LoginResult> {
  let answer: unknown;
  try {
    answer = (await apiClient.post('/login', { mobile, step: 2, code })).data;
  } catch (e) {
    return authErrorToResult(e);
  }
  const result = normalizeAuthResponse(answer);
  if (!result.status) return result;
  const fromData = result.data?.token;
  const token = typeof fromData === 'string' && fromData.trim() !== '' ? fromData : extractLoginToken(answer);
  if (token && !(await saveMemberToken(token))) {
    return { ...result, status: false, message: 'Could not save login session locally.' };
  }
  return result;
}

export async function fetchMemberInfo(): Promise<MemberInfoResult> {
  let answer: unknown;
  try {
    answer = (await apiClient.get('/userInfo')).data;
  } catch (e) {
    const r = authErrorToResult(e);
    return { status: r.status, message: typeof r.message === 'string' ? r.message : undefined };
  }
  const top = isPlainObject(answer) ? answer : {};
  const source = isPlainObject(top.data) ? top.data : top;
  const profile: MemberInfo = {};
  const name = firstText(source, ['name', 'full_name', 'display_name']);
  const mobile = firstText(source, ['mobile', 'phone', 'cellphone']);
  const email = firstText(source, ['email']);
  if (name) profile.name = name;
  if (mobile) profile.mobile = mobile;
  if (email) profile.email = email;
  const status = typeof top.status === 'boolean' ? top.status : true;
  const message = typeof top.message === 'string' && top.message.trim() !== '' ? top.message.trim() : undefined;
  if (!name && !mobile && !email) return { status: false, message: message ?? 'Could not parse member info' };
  const result: MemberInfoResult = { status, data: profile };
  if (message) result.message = message;
  return result;
}

/** Whether a session is held, re-read whenever the session changes. */
export function useIsSignedIn(): boolean {
  return useSyncExternalStore(subscribeSession, isSignedIn, () => false);
}

export function useMemberInfoQuery(enabled = true) {
  const signedIn = useIsSignedIn();
  return useQuery<MemberInfo>({
    queryKey: memberInfoQueryKey(),
    queryFn: async () => {
      const r = await fetchMemberInfo();
      if (!r.status || !r.data) throw new Error(r.message ?? 'Failed to load profile');
      return r.data;
    },
    enabled: enabled && signedIn && hasStoredSession(),
    staleTime: 60_000,
    retry: 1,
  });
}

export function useSendLoginCodeMutation() {
  return useMutation({ mutationFn: (phone: string) => sendLoginCode(phone) });
}

export function useVerifyLoginCodeMutation() {
  return useMutation({ mutationFn: ({ phone, otp }: { phone: string; otp: string }) => verifyLoginCode(phone, otp) });
}

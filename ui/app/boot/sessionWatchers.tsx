// Two watchers that live as long as the providers: the 5-minute refresh of the member's own
// invitations and the current user of the native request log.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { isDesktopShell } from '../../base/native';
import { setRequestLogUser } from '../../files/requestLog/requestLog';
import { hasStoredSession, myInvitationsQueryKey, useMemberInfoQuery, type MemberInfo } from './cloudBindings';

export const invitationsPollIntervalMs = 300_000;

function firstNonBlank(...values: (string | undefined | null)[]): string | undefined {
  for (const v of values) {
    const t = typeof v === 'string' ? v.trim() : '';
    if (t !== '') return t;
  }
  return undefined;
}

function presentText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** The request-log user of a profile: a label (never empty) and an id (mobile, else e-mail). */
export function requestLogUserFromProfile(profile: MemberInfo | null | undefined): {
  userId: string | null;
  userLabel: string | null;
} {
  if (!profile) return { userId: null, userLabel: null };
  return {
    userId: presentText(profile.mobile) ?? presentText(profile.email) ?? null,
    userLabel: firstNonBlank(profile.name, profile.mobile, profile.email) ?? 'Member',
  };
}

export function useSyncRequestLogUser(): void {
  const profile = useMemberInfoQuery().data;
  useEffect(() => {
    if (!isDesktopShell()) return;
    const { userId, userLabel } = requestLogUserFromProfile(profile);
    // Not awaited; a failure is not handled here.
    void setRequestLogUser(userId, userLabel);
  }, [profile]);
}

export function usePollMyInvitations(): void {
  const client = useQueryClient();
  useEffect(() => {
    // The session is looked at only here: a later sign-in refetches the invitations itself.
    if (!hasStoredSession()) return;
    const refetch = () => void client.refetchQueries({ queryKey: myInvitationsQueryKey() });
    refetch();
    const timer = setInterval(refetch, invitationsPollIntervalMs);
    return () => clearInterval(timer);
  }, [client]);
}

export function MyInvitationsPoller() {
  usePollMyInvitations();
  return null;
}

export function RequestLogUserSync() {
  useSyncRequestLogUser();
  return null;
}

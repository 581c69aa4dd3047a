// The four onboarding flags in local storage ("1" when set), carried between the sign-in page,
// the referral page and the workspace page. The sign-in page owns the pending-referral one.
import { PENDING_REFERRAL_KEY } from '../../cloud/session/referralFlag';

export const REFERRAL_SKIPPED_KEY = 'kelu_referral_skipped';
export const PENDING_TOUR_KEY = 'kelu_pending_tour';
export const TOUR_COMPLETED_KEY = 'kelu_tour_completed';

function set(key: string): void {
  localStorage.setItem(key, '1');
}

function remove(key: string): void {
  localStorage.removeItem(key);
}

export function markReferralSkipped(): void {
  set(REFERRAL_SKIPPED_KEY);
  remove(PENDING_REFERRAL_KEY);
}

export function markReferralApplied(): void {
  remove(PENDING_REFERRAL_KEY);
}

export function markTourPending(): void {
  set(PENDING_TOUR_KEY);
}

export function clearTourPending(): void {
  remove(PENDING_TOUR_KEY);
}

export function isTourPending(): boolean {
  return localStorage.getItem(PENDING_TOUR_KEY) === '1';
}

export function markTourCompleted(): void {
  set(TOUR_COMPLETED_KEY);
  remove(PENDING_TOUR_KEY);
}

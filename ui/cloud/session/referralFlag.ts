// The flag that sends a new member to the referral page after sign-in ("1" in local storage). The
// sign-in page sets it; the onboarding clears it.
export const PENDING_REFERRAL_KEY = 'kelu_pending_referral';

export function markReferralPending(): void {
  try {
    localStorage.setItem(PENDING_REFERRAL_KEY, '1');
  } catch {
    // storage unavailable: the referral offer is optional
  }
}

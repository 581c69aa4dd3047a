// The onboarding flag that sends a new member to the referral page after sign-in.
export const PENDING_REFERRAL_KEY = 'kelu_pending_referral';

export function markReferralPending(): void {
  try {
    window.localStorage.setItem(PENDING_REFERRAL_KEY, '1');
  } catch {
    // storage unavailable: the referral offer is optional
  }
}

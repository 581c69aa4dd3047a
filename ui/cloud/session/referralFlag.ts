// The onboarding flag that sends a new member to the referral page after sign-in.
export { PENDING_REFERRAL_KEY, markReferralPending } from '../../shell/onboarding/onboardingFlags';

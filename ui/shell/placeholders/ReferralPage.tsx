import { PlaceholderScreen } from './PlaceholderScreen';

// Stand-in for the referral page shown after a first sign-in.
export function ReferralPage() {
  return (
    <PlaceholderScreen testId="referral-page" title="Referral">
      The referral page is mounted here.
    </PlaceholderScreen>
  );
}

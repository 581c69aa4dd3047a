import { Gift, SkipForward } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { useApplyReferralMutation } from '../../cloud/query/mutations';
import { useMemberInfoQuery } from '../../cloud/query/queries';
import { BrandLogo } from '../../base/common/Brand';
import { markReferralApplied, markReferralSkipped, markTourPending } from './onboardingFlags';
import './onboarding.css';

export const referralCodeExample = 'KELU2X7Q';

function failureMessage(e: unknown): string {
  if (e instanceof Error && e.message.trim() !== '') return e.message;
  if (typeof e === 'string' && e.trim() !== '') return e;
  return 'Could not apply referral code.';
}

export function ReferralPage() {
  const navigate = useNavigate();
  const member = useMemberInfoQuery();
  const applyReferral = useApplyReferralMutation();
  const [code, setCode] = useState('');
  const mobile = member.data?.mobile;

  const leave = () => {
    markTourPending();
    navigate('/', { replace: true });
  };

  const apply = async () => {
    const trimmed = code.trim();
    if (trimmed === '') {
      toast.error('Enter a referral code.');
      return;
    }
    if (!mobile) {
      toast.error('Could not read your mobile number. Try again from login.');
      return;
    }
    try {
      await applyReferral.mutateAsync({ mobile, referralCode: trimmed });
    } catch (e) {
      toast.error(failureMessage(e));
      return;
    }
    toast.success('Referral code applied.');
    markReferralApplied();
    leave();
  };

  const skip = () => {
    markReferralSkipped();
    leave();
  };

  return (
    <main className="pm-app pm-referral" data-testid="referral-page">
      <form
        className="pm-referral__card"
        onSubmit={(e) => {
          e.preventDefault();
          void apply();
        }}
      >
        <BrandLogo size={48} />
        <h1 className="pm-referral__title">Have a referral code?</h1>
        <p className="pm-referral__text">
          Enter a friend&apos;s code to link your account. You can skip this step anytime.
        </p>
        {mobile ? (
          <p className="pm-referral__account">
            Account: <span className="pm-referral__mobile">{mobile}</span>
          </p>
        ) : null}
        <label className="pm-referral__field">
          <span className="pm-referral__label">Referral code</span>
          <span className="pm-input pm-referral__input">
            <Gift size={16} className="pm-referral__gift" aria-hidden />
            <input
              aria-label="Referral code"
              placeholder={`e.g. ${referralCodeExample}`}
              value={code}
              autoComplete="off"
              spellCheck={false}
              onChange={(e) => setCode(e.target.value)}
            />
          </span>
        </label>
        <button
          type="submit"
          className="pm-btn pm-btn--primary pm-referral__button"
          disabled={applyReferral.isPending}
          aria-busy={applyReferral.isPending || undefined}
        >
          {applyReferral.isPending && <span className="pm-spinner" aria-hidden />}
          Apply code
        </button>
        <button type="button" className="pm-btn pm-referral__button" onClick={skip}>
          <SkipForward size={14} aria-hidden />
          Skip for now
        </button>
      </form>
    </main>
  );
}

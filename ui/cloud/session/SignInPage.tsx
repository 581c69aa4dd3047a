import { useQueryClient } from '@tanstack/react-query';
import { Loader2 } from 'lucide-react';
import { type FormEvent, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { BrandLogo } from '../../base/common/Brand';
import { usePageVisible } from '../../base/common/usePageVisible';
import { markNextPaintOnce } from '../../base/common/paintedMark';
import { ThemeToggle } from '../../base/theme/ThemeToggle';
import { myInvitationsQueryKey } from '../query/queryKeys';
import { hasStoredSession, resetSessionEnd } from './memberSession';
import { collectErrorTexts } from '../api/envelope';
import { markReferralPending } from './referralFlag';
import { useGlowPulse } from './glowPulse';
import { type LoginResult, sendLoginCode, signInErrorMessage, verifyLoginCode } from './signIn';
import './signIn.css';

const CODE_LENGTH = 6;
/** The first frame painted with the mobile number field: start-up's end for a signed-out start. */
export const SIGN_IN_READY_MARK = 'kelu-sign-in-ready';
export const RESEND_COUNTDOWN_SECONDS = 120;

export function formatCountdown(seconds: number): string {
  const m = Math.floor(seconds / 60);
  const s = seconds % 60;
  return `${m}:${String(s).padStart(2, '0')}`;
}

function Busy() {
  return <Loader2 className="pm-signin__spinner" size={16} aria-hidden="true" />;
}

function PhoneStep({
  phone,
  onPhoneChange,
  onSent,
}: {
  phone: string;
  onPhoneChange: (v: string) => void;
  onSent: () => void;
}) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | undefined>();
  useEffect(() => void markNextPaintOnce(SIGN_IN_READY_MARK), []);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (busy) return;
    setError(undefined);
    if (phone.trim().length < 10) return;
    setBusy(true);
    let result: LoginResult;
    try {
      result = await sendLoginCode(phone);
    } finally {
      setBusy(false);
    }
    if (result.status !== true) {
      toast.error(signInErrorMessage(result, 'We couldn’t send the verification code.'));
      const all = collectErrorTexts(result.errors);
      setError(result.fieldErrors?.mobile ?? (all.length > 0 ? all.join('\n') : undefined));
      return;
    }
    toast.success(
      typeof result.message === 'string' && result.message !== ''
        ? result.message
        : 'Check your phone for the verification code.',
    );
    onSent();
  };

  return (
    <form className="pm-signin__step" onSubmit={submit} noValidate>
      <input
        className="pm-input pm-signin__phone"
        type="tel"
        name="phone"
        placeholder="Phone number"
        autoComplete="tel"
        value={phone}
        disabled={busy}
        aria-invalid={error ? true : undefined}
        onChange={(e) => {
          setError(undefined);
          onPhoneChange(e.target.value);
        }}
      />
      {error && (
        <p className="pm-signin__error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="pm-btn pm-btn--primary pm-signin__submit" disabled={phone.length < 10 || busy}>
        {busy && <Busy />}
        Send verification code
      </button>
    </form>
  );
}

function CodeBoxes({
  code,
  onChange,
  invalid,
  disabled,
}: {
  code: string;
  onChange: (v: string) => void;
  invalid: boolean;
  disabled: boolean;
}) {
  const boxes = useRef<(HTMLInputElement | null)[]>([]);

  // The first box takes the focus a frame after the step shows, unless a box already has it: a key
  // typed before that frame (on a busy machine, or by autofill) must not be sent back to box 1.
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      if (!boxes.current.some((box) => box !== null && box === document.activeElement)) boxes.current[0]?.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, []);

  // The code is kept as a run of digits; a box edit replaces everything from that box on, and a
  // paste of several digits fills the following boxes.
  const setAt = (index: number, text: string) => {
    let digits = text.replace(/\D/g, '');
    if (digits.length > 1 && code[index] !== undefined && digits.startsWith(code[index])) digits = digits.slice(1);
    const next = (code.slice(0, index) + digits).slice(0, CODE_LENGTH);
    onChange(next);
    boxes.current[Math.min(next.length, CODE_LENGTH - 1)]?.focus();
  };

  return (
    <div className="pm-signin__code" role="group" aria-label="Verification code">
      {Array.from({ length: CODE_LENGTH }, (_, i) => (
        <input
          key={i}
          ref={(el) => {
            boxes.current[i] = el;
          }}
          className="pm-input pm-signin__digit"
          inputMode="numeric"
          autoComplete={i === 0 ? 'one-time-code' : 'off'}
          maxLength={CODE_LENGTH}
          aria-label={`Digit ${i + 1}`}
          aria-invalid={invalid ? true : undefined}
          disabled={disabled}
          value={code[i] ?? ''}
          onChange={(e) => setAt(i, e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Backspace' && !code[i] && i > 0) {
              e.preventDefault();
              onChange(code.slice(0, i - 1));
              boxes.current[i - 1]?.focus();
            }
          }}
        />
      ))}
    </div>
  );
}

function VerificationCodeStep({
  phone,
  code,
  onCodeChange,
  onBack,
  onVerified,
}: {
  phone: string;
  code: string;
  onCodeChange: (v: string) => void;
  onBack: () => void;
  onVerified: (result: LoginResult) => void;
}) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | undefined>();
  const [secondsLeft, setSecondsLeft] = useState(RESEND_COUNTDOWN_SECONDS);

  useEffect(() => {
    const timer = setInterval(() => setSecondsLeft((s) => (s > 0 ? s - 1 : 0)), 1000);
    return () => clearInterval(timer);
  }, []);

  const complete = /^\d{6}$/.test(code);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!complete || busy) return;
    setError(undefined);
    setBusy(true);
    let result: LoginResult;
    try {
      result = await verifyLoginCode(phone, code);
    } finally {
      setBusy(false);
    }
    if (result.status !== true) {
      const message = signInErrorMessage(result, 'Invalid or expired code.');
      setError(message);
      toast.error(message);
      return;
    }
    toast.success(typeof result.message === 'string' && result.message !== '' ? result.message : 'Welcome back.');
    onVerified(result);
  };

  return (
    <form className="pm-signin__step" onSubmit={submit} noValidate>
      <p className="pm-signin__hint">
        Enter the 6-digit code sent to
        <br />
        <strong>{phone}</strong>
      </p>
      <CodeBoxes
        code={code}
        onChange={(v) => {
          setError(undefined);
          onCodeChange(v);
        }}
        invalid={!!error}
        disabled={busy}
      />
      {error && (
        <p className="pm-signin__error pm-signin__error--center" role="alert">
          {error}
        </p>
      )}
      <div className="pm-signin__row">
        <button type="button" className="pm-btn pm-btn--ghost" disabled={secondsLeft > 0 || busy} onClick={onBack}>
          Edit number
        </button>
        {secondsLeft > 0 ? (
          <span className="pm-signin__countdown" aria-live="polite">
            {formatCountdown(secondsLeft)}
          </span>
        ) : (
          <button type="button" className="pm-btn pm-btn--ghost" disabled={busy} onClick={onBack}>
            Resend code
          </button>
        )}
      </div>
      <button type="submit" className="pm-btn pm-btn--primary pm-signin__submit" disabled={!complete || busy}>
        {busy && <Busy />}
        Verify &amp; continue
      </button>
    </form>
  );
}

/** The sign-in page at "/login": a mobile number, then the one-time code sent to it. */
export function SignInPage() {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [step, setStep] = useState<1 | 2>(1);
  const [phone, setPhone] = useState('');
  const [code, setCode] = useState('');
  const glows = useRef<(HTMLDivElement | null)[]>([]);
  useGlowPulse(glows, usePageVisible());

  useEffect(() => {
    resetSessionEnd();
    if (hasStoredSession()) navigate('/');
  }, [navigate]);

  const onVerified = (result: LoginResult) => {
    void queryClient.refetchQueries({ queryKey: myInvitationsQueryKey() });
    setStep(1);
    if (result.data?.is_new === true) {
      markReferralPending();
      navigate('/referral', { replace: true });
    } else {
      navigate('/');
    }
  };

  return (
    <div className="pm-signin">
      {(['a', 'b', 'c'] as const).map((name, i) => (
        <div
          key={name}
          ref={(el) => {
            glows.current[i] = el;
          }}
          className={`pm-signin__glow pm-signin__glow--${name}`}
          aria-hidden="true"
        />
      ))}
      <div className="pm-signin__theme">
        <ThemeToggle />
      </div>
      <main className="pm-signin__card">
        <div className="pm-signin__logo">
          <BrandLogo size={44} />
        </div>
        <h1 className="pm-signin__title">Kelu</h1>
        <p className="pm-signin__subtitle">Sign in to your account</p>
        {step === 1 ? (
          <PhoneStep phone={phone} onPhoneChange={setPhone} onSent={() => setStep(2)} />
        ) : (
          <VerificationCodeStep
            phone={phone}
            code={code}
            onCodeChange={setCode}
            onBack={() => setStep(1)}
            onVerified={onVerified}
          />
        )}
      </main>
    </div>
  );
}

export const LoginPage = SignInPage;

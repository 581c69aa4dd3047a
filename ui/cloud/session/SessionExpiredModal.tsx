import * as Dialog from '@radix-ui/react-dialog';
import { Clock, LogIn } from 'lucide-react';
import { useNavigate } from 'react-router';
import { resetSessionEnd } from './memberSession';
import { useSessionExpiredStore } from './sessionExpiredStore';
import './signIn.css';

/** Shown when the service rejects the token; the only way out is signing in again. */
export function SessionExpiredModal() {
  const isOpen = useSessionExpiredStore((s) => s.isOpen);
  const navigate = useNavigate();
  return (
    <Dialog.Root open={isOpen}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content
          className="pm-dialog pm-session-expired"
          onEscapeKeyDown={(e) => e.preventDefault()}
          onPointerDownOutside={(e) => e.preventDefault()}
          onInteractOutside={(e) => e.preventDefault()}
          aria-describedby={undefined}
        >
          <div className="pm-session-expired__header">
            <span className="pm-session-expired__chip">
              <Clock size={12} aria-hidden="true" />
              Session expired
            </span>
            <Dialog.Title className="pm-session-expired__title">Your session has ended</Dialog.Title>
          </div>
          <div className="pm-session-expired__body">
            <p>Your sign-in is no longer valid. Sign in again to keep working in Kelu.</p>
          </div>
          <div className="pm-session-expired__footer">
            <button
              type="button"
              className="pm-btn pm-btn--primary"
              onClick={() => {
                resetSessionEnd();
                navigate('/login', { replace: true });
              }}
            >
              <LogIn size={14} aria-hidden="true" />
              Sign in again
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

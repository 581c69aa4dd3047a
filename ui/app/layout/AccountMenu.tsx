import * as Popover from '@radix-ui/react-popover';
import { LogOut, Settings, User } from 'lucide-react';
import { useState } from 'react';
import { signOut } from '../../cloud/session/endSession';
import { useMemberInfoQuery, type MemberInfo } from '../../cloud/session/signIn';
import { dispatchAppEvent, OPEN_ONBOARDING_TOUR_EVENT } from '../../base/appEvents';
import { CheckForUpdatesButton } from '../../files/updates';
import { lazyDialog } from '../../base/common/lazyPart';

const SettingsModal = lazyDialog('isOpen', () => import('../settings/SettingsModal').then((m) => m.SettingsModal));

function nonBlank(text: string | undefined | null): string | null {
  const t = text?.trim();
  return t ? t : null;
}

function Profile({ member }: { member: MemberInfo }) {
  const name = nonBlank(member.name);
  const mobile = nonBlank(member.mobile);
  const email = nonBlank(member.email);
  return (
    <div className="pm-account__profile">
      <div className="pm-account__name">{name ?? mobile ?? 'Account'}</div>
      {name && mobile && <div className="pm-account__line">{mobile}</div>}
      {email && <div className="pm-account__line">{email}</div>}
    </div>
  );
}

/** The header's account button: profile, settings, update check and sign-out. */
export function AccountMenu({ triggerClassName }: { triggerClassName?: string }) {
  const [open, setOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const member = useMemberInfoQuery();

  return (
    <>
      <Popover.Root open={open} onOpenChange={setOpen}>
        <Popover.Trigger asChild>
          <button
            type="button"
            className={triggerClassName}
            aria-label="Account"
            title="Account"
            data-tour="account-menu"
          >
            <User size={16} aria-hidden />
          </button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content className="pm-account" side="bottom" align="end" sideOffset={6}>
            <section className="pm-account__section" aria-label="Account">
              <div className="pm-account__heading">Account</div>
              {member.isPending ? (
                <div className="pm-account__skeleton" aria-busy="true">
                  <span className="pm-sk pm-sk--bar" style={{ width: '70%' }} />
                  <span className="pm-sk pm-sk--bar" style={{ width: '45%' }} />
                </div>
              ) : member.isError ? (
                <div className="pm-account__error">
                  <span>
                    {member.error instanceof Error && member.error.message
                      ? member.error.message
                      : 'Could not load profile'}
                  </span>
                  <button type="button" className="pm-btn" onClick={() => void member.refetch()}>
                    Retry
                  </button>
                </div>
              ) : member.data ? (
                <Profile member={member.data} />
              ) : null}
            </section>
            <div className="pm-account__divider" role="separator" />
            <div className="pm-account__items">
              <button
                type="button"
                className="pm-account__item"
                onClick={() => {
                  setOpen(false);
                  setSettingsOpen(true);
                }}
              >
                <Settings size={14} aria-hidden />
                Settings
              </button>
              <CheckForUpdatesButton className="pm-account__item" onCheckStart={() => setOpen(false)} />
              <button type="button" className="pm-account__item pm-account__item--danger" onClick={() => signOut()}>
                <LogOut size={14} aria-hidden />
                Log out
              </button>
            </div>
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
      <SettingsModal
        isOpen={settingsOpen}
        onClose={() => setSettingsOpen(false)}
        onStartOnboarding={() => dispatchAppEvent(OPEN_ONBOARDING_TOUR_EVENT)}
      />
    </>
  );
}

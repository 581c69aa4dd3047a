// The owner's dialog: invite by mobile number, see who was invited, cancel or revoke.
import * as Dialog from '@radix-ui/react-dialog';
import { Phone, Trash2, UserPlus, Users, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import type { WorkspaceInvitation } from '../../cloud/api/endpoints';
import { useInviteMemberMutation, useRevokeInvitationMutation } from '../../cloud/query/mutations';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import type { RecordId } from '../../model/types';
import { formatInvitationDate, invitationTitle } from './formatInvitationDate';
import './invitations.css';

export type InviteMembersDialogProps = {
  isOpen: boolean;
  workspaceId: RecordId | null;
  workspaceName: string | null;
  invitations: WorkspaceInvitation[];
  invitationsLoading: boolean;
  onClose: () => void;
};

/** The confirmation texts of a removal, by the entry's status. */
export function removalTexts(status: unknown) {
  return status === 'accepted'
    ? {
        title: 'Revoke member access?',
        text: 'This user will immediately lose access to the workspace.',
        confirm: 'Revoke access',
        done: 'Access revoked',
      }
    : {
        title: 'Cancel this invitation?',
        text: 'They will lose access unless you send a new invite.',
        confirm: 'Cancel invitation',
        done: 'Invitation removed',
      };
}

const hasWorkspace = (id: RecordId | null): id is RecordId => id !== null && id !== '';

export function InviteMembersDialog({
  isOpen,
  workspaceId,
  workspaceName,
  invitations,
  invitationsLoading,
  onClose,
}: InviteMembersDialogProps) {
  const [mobile, setMobile] = useState('');
  const [removing, setRemoving] = useState<WorkspaceInvitation | null>(null);
  const invite = useInviteMemberMutation(workspaceId);
  const revoke = useRevokeInvitationMutation(workspaceId);

  const send = async (e?: FormEvent) => {
    e?.preventDefault();
    if (invite.isPending) return;
    const number = mobile.trim();
    if (number === '') {
      toast.error('Mobile number is required');
      return;
    }
    if (!hasWorkspace(workspaceId)) return;
    try {
      await invite.mutateAsync(number);
    } catch (err) {
      toast.error(apiErrorMessage(err));
      return;
    }
    toast.success('Invitation sent');
    setMobile('');
  };

  const confirmRemoval = async () => {
    if (!removing) return;
    const texts = removalTexts(removing.status);
    try {
      await revoke.mutateAsync(removing.id);
    } catch (err) {
      toast.error(apiErrorMessage(err));
      throw err;
    }
    toast.success(texts.done);
  };

  const removal = removing ? removalTexts(removing.status) : null;

  return (
    <Dialog.Root
      open={isOpen}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content className="pm-dialog kelu-invite" aria-describedby={undefined}>
          <header className="kelu-invite__head">
            <span className="kelu-invite__icon" aria-hidden>
              <UserPlus size={18} />
            </span>
            <div className="kelu-invite__titles">
              <Dialog.Title className="kelu-invite__title">Invite members</Dialog.Title>
              <p className="kelu-invite__subtitle">
                {'Workspace · '}
                {workspaceName || 'Current workspace'}
              </p>
            </div>
            <Dialog.Close className="kelu-inv-icon-btn" aria-label="Close" title="Close">
              <X size={16} aria-hidden />
            </Dialog.Close>
          </header>

          <section className="kelu-invite__section" aria-label="Send invitation">
            <h3 className="kelu-invite__section-title">Send invitation</h3>
            <form className="kelu-invite__form" onSubmit={(e) => void send(e)}>
              <label className="pm-input kelu-invite__field">
                <Phone size={14} className="kelu-invite__field-icon" aria-hidden />
                <input
                  type="tel"
                  inputMode="tel"
                  placeholder="09xxxxxxxxx"
                  aria-label="Mobile number"
                  value={mobile}
                  onChange={(e) => setMobile(e.target.value)}
                />
              </label>
              <button
                type="submit"
                className="pm-btn pm-btn--primary"
                disabled={invite.isPending || !hasWorkspace(workspaceId)}
                aria-busy={invite.isPending || undefined}
              >
                {invite.isPending && <span className="pm-spinner" aria-hidden />}
                Invite
              </button>
            </form>
          </section>

          <section className="kelu-invite__section" aria-label="Invitations sent">
            <h3 className="kelu-invite__section-title">
              Invitations sent
              {invitations.length > 0 && <span className="kelu-inv-count">{invitations.length}</span>}
            </h3>
            {invitationsLoading ? (
              <div className="kelu-invite__loading">
                <span className="pm-spinner" role="status" aria-label="Loading invitations" />
              </div>
            ) : invitations.length === 0 ? (
              <div className="kelu-invite__empty">
                <Users size={22} aria-hidden />
                <p className="kelu-invite__empty-title">No invitations yet</p>
                <p className="kelu-invite__empty-text">Invite teammates by their phone number to collaborate.</p>
              </div>
            ) : (
              <ul className="kelu-invite__list">
                {invitations.map((inv) => {
                  const accepted = inv.status === 'accepted';
                  const mobileText = typeof inv.user?.mobile === 'string' ? inv.user.mobile : '';
                  return (
                    <li key={String(inv.id)} className="kelu-invite__entry">
                      <div className="kelu-invite__who">
                        <span className="kelu-invite__name">{invitationTitle(inv.user)}</span>
                        <span className="kelu-invite__meta">
                          {mobileText}
                          {' · '}
                          {formatInvitationDate(inv.created_at)}
                        </span>
                      </div>
                      <span className={`kelu-inv-chip kelu-inv-chip--${accepted ? 'accepted' : 'pending'}`}>
                        {String(inv.status ?? '')}
                      </span>
                      <button
                        type="button"
                        className="kelu-inv-icon-btn kelu-inv-icon-btn--danger"
                        aria-label="Cancel invitation"
                        title={accepted ? 'Revoke access' : 'Cancel invitation'}
                        disabled={revoke.isPending}
                        onClick={() => setRemoving(inv)}
                      >
                        <Trash2 size={14} aria-hidden />
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </section>

          <footer className="pm-dialog__footer">
            <button type="button" className="pm-btn" onClick={onClose}>
              Close
            </button>
          </footer>
          {/* Inside the dialog's content, so that opening it does not count as leaving the dialog. */}
          <ConfirmDialog
            isOpen={removing !== null}
            title={removal?.title ?? ''}
            description={removal?.text}
            confirmLabel={removal?.confirm}
            cancelLabel="Keep"
            confirmColor="danger"
            isConfirmLoading={revoke.isPending}
            onOpenChange={(open) => {
              if (!open) setRemoving(null);
            }}
            onConfirm={confirmRemoval}
          />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

// The member's inbox in the header: the invitations addressed to them, with accept and reject.
import * as Popover from '@radix-ui/react-popover';
import { Bell, BellRing, Inbox, Mail, RefreshCw } from 'lucide-react';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import type { InboxInvitation } from '../../cloud/api/endpoints';
import { useRespondToInvitationMutation } from '../../cloud/query/mutations';
import { useMyInvitationsQuery } from '../../cloud/query/queries';
import { formatInvitationDate, pendingCount } from './formatInvitationDate';
import { useInboxRefreshLock } from './useInboxRefreshLock';
import './invitations.css';

type Answer = 'accepted' | 'rejected';

function StatusPill({ status }: { status: unknown }) {
  const text = String(status ?? '');
  return <span className={`kelu-inv-pill kelu-inv-pill--${status === 'accepted' ? 'success' : 'danger'}`}>{text}</span>;
}

export function InvitationsInbox({ triggerClassName }: { triggerClassName?: string }) {
  const query = useMyInvitationsQuery();
  const respond = useRespondToInvitationMutation();
  const { locked, press } = useInboxRefreshLock(query.refetch);
  const list: InboxInvitation[] = query.data ?? [];
  const pending = pendingCount(list);
  const fetching = query.isFetching;

  const answer = async (invitation: InboxInvitation, status: Answer) => {
    try {
      await respond.mutateAsync({ invitationId: invitation.id, status });
    } catch (e) {
      toast.error(apiErrorMessage(e));
      return;
    }
    toast.success(status === 'accepted' ? 'Invitation accepted' : 'Invitation rejected');
  };

  const body = () => {
    if (query.isPending && fetching) {
      return (
        <div className="kelu-inbox__state">
          <span className="pm-spinner" role="status" aria-label="Loading invitations" />
        </div>
      );
    }
    if (query.isError) {
      return (
        <div className="kelu-inbox__state">
          <p className="kelu-inbox__error">Could not load invitations</p>
          <button type="button" className="pm-btn" onClick={() => void query.refetch()}>
            Retry
          </button>
        </div>
      );
    }
    if (list.length === 0) {
      return (
        <div className="kelu-inbox__state">
          <Inbox size={22} className="kelu-inbox__state-icon" aria-hidden />
          <p className="kelu-inbox__empty-title">All caught up</p>
          <p className="kelu-inbox__empty-text">When someone invites you to a workspace it will show up here.</p>
        </div>
      );
    }
    return (
      <ul className="kelu-inbox__list">
        {list.map((inv) => {
          const name = typeof inv.workspace === 'string' && inv.workspace !== '' ? inv.workspace : 'a workspace';
          return (
            <li key={String(inv.id)} className="kelu-inbox__entry">
              <span className="kelu-inbox__entry-icon" aria-hidden>
                <Mail size={14} />
              </span>
              <div className="kelu-inbox__entry-body">
                <p className="kelu-inbox__entry-title">
                  Invitation to join <strong>{name}</strong>
                </p>
                <p className="kelu-inbox__entry-date">{formatInvitationDate(inv.created_at)}</p>
                {inv.status === 'pending' ? (
                  <div className="kelu-inbox__entry-actions">
                    <button
                      type="button"
                      className="pm-btn pm-btn--primary kelu-inbox__btn"
                      disabled={respond.isPending}
                      onClick={() => void answer(inv, 'accepted')}
                    >
                      Accept
                    </button>
                    <button
                      type="button"
                      className="pm-btn kelu-inbox__btn"
                      disabled={respond.isPending}
                      onClick={() => void answer(inv, 'rejected')}
                    >
                      Reject
                    </button>
                  </div>
                ) : (
                  <StatusPill status={inv.status} />
                )}
              </div>
            </li>
          );
        })}
      </ul>
    );
  };

  const Icon = pending > 0 ? BellRing : Bell;
  return (
    <Popover.Root>
      <Popover.Trigger asChild>
        <button
          type="button"
          className={['kelu-inbox-trigger', triggerClassName].filter(Boolean).join(' ')}
          aria-label="Invitations"
          title="Invitations"
        >
          <Icon size={16} className={pending > 0 ? 'kelu-inbox-trigger__icon--alert' : undefined} aria-hidden />
          {pending > 0 && (
            <span className="kelu-inbox-trigger__badge" data-testid="invitations-badge">
              {pending}
            </span>
          )}
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        {/* Dims the window behind the open inbox; a press on it closes the inbox like any outside press. */}
        <div className="kelu-inbox-backdrop" aria-hidden />
      </Popover.Portal>
      <Popover.Portal>
        <Popover.Content
          className="pm-popover kelu-inbox"
          side="bottom"
          align="end"
          sideOffset={10}
          aria-label="Notifications"
        >
          <header className="kelu-inbox__head">
            <div className="kelu-inbox__titles">
              <p className="kelu-inbox__title">Notifications</p>
              <p className="kelu-inbox__subtitle">Workspace invitations</p>
            </div>
            {pending > 0 && <span className="kelu-inv-count">{pending}</span>}
            <button
              type="button"
              className="kelu-inv-icon-btn"
              aria-label="Refresh notifications"
              title="Refresh notifications"
              disabled={locked || fetching}
              onClick={press}
            >
              <RefreshCw size={14} className={fetching ? 'kelu-inv-spin' : undefined} aria-hidden />
            </button>
          </header>
          <div className="kelu-inbox__body">{body()}</div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

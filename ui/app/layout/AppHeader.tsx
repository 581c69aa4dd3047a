import { UserPlus, Zap } from 'lucide-react';
import { memo, useState } from 'react';
import { useWorkspaceInvitationsQuery } from '../../cloud/query/queries';
import { BrandMark } from '../../base/common/Brand';
import { dispatchAppEvent, OPEN_AUTO_REQUEST_EVENT } from '../../base/appEvents';
import { InvitationsInbox } from '../../workspace/invitations/InvitationsInbox';
import { lazyDialog } from '../../base/common/lazyPart';
import { RealtimeStatusChip } from '../../cloud/live/RealtimeStatusChip';
import { ResponsePlacementToggle } from '../../workspace/response/ResponsePlacementToggle';
import { useActiveWorkspace } from '../../workspace/workspaces/useActiveWorkspace';
import { WorkspaceSwitcher } from '../../workspace/workspaces/WorkspaceSwitcher';
import { ThemeToggle } from '../../base/theme/ThemeToggle';
import { AccountMenu } from './AccountMenu';
import './layout.css';

const InviteMembersDialog = lazyDialog('isOpen', () =>
  import('../../workspace/invitations/InviteMembersDialog').then((m) => m.InviteMembersDialog),
);

const ICON_BUTTON = 'pm-header-btn';

function InviteDialogHost({
  isOpen,
  workspaceId,
  workspaceName,
  onClose,
}: {
  isOpen: boolean;
  workspaceId: number | null;
  workspaceName: string | null;
  onClose: () => void;
}) {
  // Fetched only while the dialog is open.
  const invitations = useWorkspaceInvitationsQuery(isOpen ? workspaceId : null);
  return (
    <InviteMembersDialog
      isOpen={isOpen}
      workspaceId={workspaceId}
      workspaceName={workspaceName}
      invitations={invitations.data ?? []}
      invitationsLoading={isOpen && invitations.isPending}
      onClose={onClose}
    />
  );
}

/** The top bar: brand, switcher, the invited-workspace pill and the round action buttons. */
export const AppHeader = memo(function AppHeader() {
  const { activeId, active } = useActiveWorkspace();
  const [inviteOpen, setInviteOpen] = useState(false);
  const isInvited = active?.isInvited === true;
  const noWorkspace = activeId == null;

  return (
    <header className="pm-header">
      <div className="pm-header__left">
        <BrandMark title="Kelu" subtitle="API Client · by Q-Forge" />
        <span className="pm-header__sep pm-header__narrow-hide" aria-hidden />
        <div className="pm-header__switcher pm-header__narrow-hide" data-tour="workspace-switcher">
          <WorkspaceSwitcher />
        </div>
      </div>
      <div className="pm-header__center">
        {isInvited && (
          <span className="pm-header__invited" title="Invited workspace member">
            <UserPlus size={12} aria-hidden />
            Invited
          </span>
        )}
      </div>
      <div className="pm-header__right pm-header-actions">
        <RealtimeStatusChip />
        <span className="pm-header__sep" aria-hidden />
        <button
          type="button"
          className={ICON_BUTTON}
          aria-label="Auto request all endpoints"
          title="Auto request all endpoints"
          data-tour="auto-request-btn"
          disabled={noWorkspace}
          onClick={() => dispatchAppEvent(OPEN_AUTO_REQUEST_EVENT)}
        >
          <Zap size={16} aria-hidden />
        </button>
        <button
          type="button"
          className={ICON_BUTTON}
          aria-label="Invite to workspace"
          title="Invite to workspace"
          disabled={noWorkspace || isInvited}
          onClick={() => setInviteOpen(true)}
        >
          <UserPlus size={16} aria-hidden />
        </button>
        <InvitationsInbox triggerClassName={ICON_BUTTON} />
        <ThemeToggle triggerClassName={ICON_BUTTON} />
        <ResponsePlacementToggle triggerClassName={ICON_BUTTON} />
        <AccountMenu triggerClassName={ICON_BUTTON} />
      </div>
      <InviteDialogHost
        isOpen={inviteOpen}
        workspaceId={activeId}
        workspaceName={active?.name ?? null}
        onClose={() => setInviteOpen(false)}
      />
    </header>
  );
});

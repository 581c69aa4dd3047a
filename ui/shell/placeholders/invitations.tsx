import type { RecordId } from '../../workspace/model/types';

// Stand-ins for the invitations of a workspace (later work).

export function InviteMembersDialog(_props: {
  isOpen: boolean;
  workspaceId: RecordId | null;
  workspaceName: string | null;
  invitations: unknown[];
  invitationsLoading: boolean;
  onClose: () => void;
}) {
  return null;
}

export function InvitationsInbox(_props: { triggerClassName?: string }) {
  return null;
}

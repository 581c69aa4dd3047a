import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ inviteMember: vi.fn(), deleteWorkspaceInvitation: vi.fn() }));
vi.mock('../../cloud/api/endpoints', () => api);
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast: toasts }));

import type { WorkspaceInvitation } from '../../cloud/api/endpoints';
import { ApiError } from '../../cloud/api/envelope';
import { workspaceInvitationsQueryKey } from '../../cloud/query/queryKeys';
import { formatInvitationDate, invitationTitle } from './formatInvitationDate';
import { InviteMembersDialog } from './InviteMembersDialog';

let client: QueryClient;
function mount(props: Partial<Parameters<typeof InviteMembersDialog>[0]> = {}) {
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  client.setQueryData(workspaceInvitationsQueryKey(3), []);
  const onClose = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <InviteMembersDialog
        isOpen
        workspaceId={3}
        workspaceName="Payments"
        invitations={[]}
        invitationsLoading={false}
        onClose={onClose}
        {...props}
      />
    </QueryClientProvider>,
  );
  return { onClose };
}
const field = () => screen.getByPlaceholderText('09xxxxxxxxx');
const inviteButton = () => screen.getByRole('button', { name: 'Invite' });
const failure = (message: string, errors?: Record<string, string[]>) =>
  new ApiError({ status: false, message, data: null, ...(errors ? { errors } : {}) }, 422);

beforeEach(() => {
  for (const fn of [...Object.values(api), ...Object.values(toasts)]) fn.mockReset();
});
afterEach(cleanup);

describe('inviting', () => {
  it.each([
    ['an empty field', ''],
    ['spaces only', '   '],
  ])('%s shows "Mobile number is required" and sends nothing', async (_name, typed) => {
    mount();
    if (typed) await userEvent.type(field(), typed);
    await userEvent.click(inviteButton());
    expect(toasts.error).toHaveBeenCalledWith('Mobile number is required');
    expect(api.inviteMember).not.toHaveBeenCalled();
  });

  it('Enter sends the trimmed number; success empties the field and reloads the list', async () => {
    api.inviteMember.mockResolvedValue(null);
    mount();
    await userEvent.type(field(), ' 09120000009 {Enter}');
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Invitation sent'));
    expect(api.inviteMember).toHaveBeenCalledWith(3, '09120000009');
    expect(field()).toHaveValue('');
    expect(client.getQueryState(workspaceInvitationsQueryKey(3))?.isInvalidated).toBe(true);
  });

  it('a refusal shows the server text and keeps the number', async () => {
    api.inviteMember.mockRejectedValue(
      failure('The mobile number is invalid.', { mobile: ['Enter 10 to 15 digits.'] }),
    );
    mount();
    await userEvent.type(field(), '12');
    await userEvent.click(inviteButton());
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Enter 10 to 15 digits.'));
    expect(field()).toHaveValue('12');
  });

  it('without a workspace the button rests and nothing is sent', async () => {
    mount({ workspaceId: null, workspaceName: null });
    expect(screen.getByText('Workspace · Current workspace')).toBeInTheDocument();
    expect(inviteButton()).toBeDisabled();
    await userEvent.type(field(), '09120000009{Enter}');
    expect(api.inviteMember).not.toHaveBeenCalled();
  });
});

describe('the sent list', () => {
  const list: WorkspaceInvitation[] = [
    { id: 1, status: 'pending', user: { name: '  Sara  ', mobile: '09120000001' }, created_at: 'yesterday' },
    { id: 2, status: 'accepted', user: { name: ' ', mobile: '09120000002' }, created_at: '2026-01-02T08:30:00Z' },
  ];

  it('shows titles, number and date lines, raw status chips and the count badge', () => {
    mount({ invitations: list });
    const section = screen.getByRole('region', { name: 'Invitations sent' });
    expect(within(section).getByRole('heading')).toHaveTextContent('Invitations sent2');
    const rows = within(section).getAllByRole('listitem');
    expect(rows[0]).toHaveTextContent('Sara09120000001 · yesterdaypending');
    expect(rows[1]).toHaveTextContent(
      `0912000000209120000002 · ${formatInvitationDate('2026-01-02T08:30:00Z')}accepted`,
    );
    const removes = within(section).getAllByRole('button', { name: 'Cancel invitation' });
    expect(removes.map((b) => b.getAttribute('title'))).toEqual(['Cancel invitation', 'Revoke access']);
  });

  it('shows the empty text and a spinner while loading', () => {
    mount();
    expect(screen.getByText('No invitations yet')).toBeInTheDocument();
    expect(screen.getByText('Invite teammates by their phone number to collaborate.')).toBeInTheDocument();
    cleanup();
    mount({ invitationsLoading: true });
    expect(screen.getByRole('status', { name: 'Loading invitations' })).toBeInTheDocument();
  });

  it.each([
    [
      0,
      'Cancel this invitation?',
      'They will lose access unless you send a new invite.',
      'Cancel invitation',
      'Invitation removed',
    ],
    [
      1,
      'Revoke member access?',
      'This user will immediately lose access to the workspace.',
      'Revoke access',
      'Access revoked',
    ],
  ])('entry %i asks "%s" and removes it on confirmation', async (index, title, text, confirm, done) => {
    api.deleteWorkspaceInvitation.mockResolvedValue(null);
    mount({ invitations: list });
    await userEvent.click(screen.getAllByRole('button', { name: 'Cancel invitation' })[index]);
    const dialog = screen.getByRole('dialog', { name: title });
    expect(dialog).toHaveTextContent(text);
    expect(within(dialog).getByRole('button', { name: 'Keep' })).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: confirm }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith(done));
    expect(api.deleteWorkspaceInvitation).toHaveBeenCalledWith(3, list[index].id);
    await waitFor(() => expect(screen.queryByRole('dialog', { name: title })).toBeNull());
    // The invite dialog itself stays open.
    expect(screen.getByRole('dialog', { name: 'Invite members' })).toBeInTheDocument();
  });

  it('a failed removal shows the error and leaves the confirmation open', async () => {
    let reject!: (e: unknown) => void;
    api.deleteWorkspaceInvitation.mockImplementation(() => new Promise((_r, j) => (reject = j)));
    mount({ invitations: list });
    await userEvent.click(screen.getAllByRole('button', { name: 'Cancel invitation' })[0]);
    const dialog = screen.getByRole('dialog', { name: 'Cancel this invitation?' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Cancel invitation' }));
    expect(within(dialog).getByRole('button', { name: 'Keep' })).toBeDisabled();
    await act(async () => reject(failure('Invitation not found.')));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Invitation not found.'));
    expect(screen.getByRole('dialog', { name: 'Cancel this invitation?' })).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Keep' })).toBeEnabled();
  });

  it('the Close icon and the footer button both close the dialog', async () => {
    const { onClose } = mount();
    const [icon, footer] = screen.getAllByRole('button', { name: 'Close' });
    await userEvent.click(footer);
    expect(onClose).toHaveBeenCalledTimes(1);
    await userEvent.click(icon);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('invitation texts', () => {
  it.each([
    [{ name: ' Ada ', mobile: '0912' }, 'Ada'],
    [{ name: '', mobile: '0912' }, '0912'],
    [{ name: null, mobile: '' }, 'Unknown'],
    [undefined, 'Unknown'],
  ])('the title of %j is %s', (user, title) => expect(invitationTitle(user)).toBe(title));

  it.each([['not a date'], [''], ['2026-13-45']])('an unreadable date %j is shown as received', (text) =>
    expect(formatInvitationDate(text)).toBe(text),
  );

  it('a readable date is formatted', () => {
    expect(formatInvitationDate('2026-01-02T08:30:00Z')).not.toBe('2026-01-02T08:30:00Z');
  });
});

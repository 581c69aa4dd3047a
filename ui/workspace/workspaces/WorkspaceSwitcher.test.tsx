import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { BrowserRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({
  fetchWorkspaces: vi.fn(),
  createWorkspace: vi.fn(),
  updateWorkspace: vi.fn(),
  deleteWorkspace: vi.fn(),
}));
vi.mock('../../cloud/api/endpoints', () => api);
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast: toasts }));

import { ApiError } from '../../cloud/api/envelope';
import { clearMemberSession, saveMemberToken } from '../../cloud/session/memberSession';
import { dispatchAppEvent, OPEN_CREATE_WORKSPACE_EVENT } from '../../base/appEvents';
import { WorkspaceSwitcher } from './WorkspaceSwitcher';

const ws = (id: number, name: string) => ({ id, slug: name.toLowerCase().replace(/ /g, '-'), name, created_at: '' });

let client: QueryClient;
function mount() {
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <BrowserRouter>
        <WorkspaceSwitcher />
      </BrowserRouter>
    </QueryClientProvider>,
  );
}

const param = () => new URLSearchParams(window.location.search).get('workspace');
const menu = () => screen.getByRole('dialog', { name: 'Workspaces' });

beforeEach(async () => {
  window.history.replaceState(null, '', '/?workspace=2');
  for (const fn of Object.values(api)) fn.mockReset();
  for (const fn of Object.values(toasts)) fn.mockReset();
  api.fetchWorkspaces.mockResolvedValue({
    workspaces: [ws(1, 'Payment gateway'), ws(2, 'Core')],
    invited_workspaces: [ws(9, 'Partner team')],
  });
  await saveMemberToken('tok');
});
afterEach(() => {
  cleanup();
  clearMemberSession();
});

describe('WorkspaceSwitcher', () => {
  it('shows the active workspace and a grouped menu; picking a row switches and reloads its tree', async () => {
    mount();
    const trigger = await screen.findByRole('button', { name: 'Workspaces' });
    await waitFor(() => expect(trigger).toHaveTextContent('CCore'));
    await userEvent.click(trigger);
    const list = menu();
    expect(within(list).getByText('Your workspaces')).toBeInTheDocument();
    expect(
      within(list)
        .getAllByText('Invited')
        .map((e) => e.className),
    ).toEqual(['kelu-ws-menu__group', 'kelu-ws-chip']);
    expect(within(list).getByText('payment-gateway')).toBeInTheDocument();
    expect(within(list).getByText('PG')).toBeInTheDocument();
    expect(within(list).getByRole('button', { name: 'Rename Core' })).toBeInTheDocument();
    expect(within(list).queryByRole('button', { name: 'Rename Partner team' })).toBeNull();

    // the active row only closes the menu
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await userEvent.click(within(list).getByText('Core'));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Workspaces' })).toBeNull());
    expect(invalidate).not.toHaveBeenCalled();

    await userEvent.click(trigger);
    await userEvent.click(within(menu()).getByText('Partner team'));
    await waitFor(() => expect(param()).toBe('9'));
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['workspace', 9] });
    expect(trigger).toHaveTextContent('Partner team');
  });

  it('the create event opens the menu and the prompt; a failure keeps the prompt and the typed name', async () => {
    mount();
    await screen.findByText('Core');
    act(() => dispatchAppEvent(OPEN_CREATE_WORKSPACE_EVENT));
    const prompt = await screen.findByRole('dialog', { name: 'Create workspace' });
    // the menu stays open behind the modal prompt (hidden from assistive technology meanwhile)
    expect(screen.getByRole('dialog', { name: 'Workspaces', hidden: true })).toBeInTheDocument();

    const field = within(prompt).getByPlaceholderText('Workspace name');
    await userEvent.type(field, '   ');
    await userEvent.click(within(prompt).getByRole('button', { name: 'Create' }));
    expect(toasts.error).toHaveBeenCalledWith('Name is required');
    expect(api.createWorkspace).not.toHaveBeenCalled();

    api.createWorkspace.mockRejectedValueOnce(
      new ApiError({ status: false, message: 'The name has already been taken.' }, 422),
    );
    await userEvent.clear(field);
    await userEvent.type(field, ' Team ');
    await userEvent.click(within(prompt).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('The name has already been taken.'));
    expect(api.createWorkspace).toHaveBeenCalledWith('Team');
    expect(screen.getByRole('dialog', { name: 'Create workspace' })).toBeInTheDocument();
    expect(field).toHaveValue(' Team ');

    api.createWorkspace.mockResolvedValueOnce(null);
    await userEvent.click(within(prompt).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Workspace created'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(param()).toBe('2');
  });

  it('renames with the current name filled in', async () => {
    mount();
    await userEvent.click(await screen.findByRole('button', { name: 'Workspaces' }));
    await userEvent.click(within(menu()).getByRole('button', { name: 'Rename Payment gateway' }));
    const prompt = await screen.findByRole('dialog', { name: 'Rename workspace' });
    const field = within(prompt).getByPlaceholderText('Workspace name');
    expect(field).toHaveValue('Payment gateway');
    api.updateWorkspace.mockResolvedValueOnce(null);
    await userEvent.clear(field);
    await userEvent.type(field, 'Payments');
    await userEvent.click(within(prompt).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Workspace renamed'));
    expect(api.updateWorkspace).toHaveBeenCalledWith(1, 'Payments');
  });

  it.each([
    { owned: [ws(1, 'One'), ws(2, 'Core')], next: '1' },
    { owned: [ws(2, 'Core')], next: null },
  ])('deleting the active workspace moves to another own one ($next)', async ({ owned, next }) => {
    api.fetchWorkspaces.mockResolvedValue({ workspaces: owned, invited_workspaces: [ws(9, 'Partner team')] });
    mount();
    await userEvent.click(await screen.findByRole('button', { name: 'Workspaces' }));
    await userEvent.click(within(menu()).getByRole('button', { name: 'Delete Core' }));
    const confirm = await screen.findByRole('dialog', { name: 'Delete workspace' });
    expect(confirm).toHaveTextContent('Delete workspace "Core"? This cannot be undone.');
    let finish: (v: unknown) => void = () => {};
    api.deleteWorkspace.mockReturnValueOnce(new Promise((r) => (finish = r)));
    api.fetchWorkspaces.mockResolvedValue({
      workspaces: owned.filter((w) => w.id !== 2),
      invited_workspaces: [ws(9, 'Partner team')],
    });
    await userEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    expect(within(confirm).getByRole('button', { name: 'Delete' })).toHaveAttribute('aria-busy', 'true');
    await act(async () => finish(null));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Workspace deleted'));
    expect(api.deleteWorkspace).toHaveBeenCalledWith(2);
    if (next) await waitFor(() => expect(param()).toBe(next));
    // with no own workspace left the parameter goes, then the invited one becomes active by the rule
    else await waitFor(() => expect(param()).toBe('9'));
  });

  it('with no workspace at all', async () => {
    api.fetchWorkspaces.mockResolvedValue({ workspaces: [], invited_workspaces: [] });
    mount();
    const trigger = await screen.findByRole('button', { name: 'Workspaces' });
    await waitFor(() => expect(trigger).toHaveTextContent('WWorkspaces'));
    await userEvent.click(trigger);
    expect(within(menu()).getByText('No workspaces yet.')).toBeInTheDocument();
    await userEvent.click(within(menu()).getByRole('button', { name: 'Create new workspace' }));
    expect(await screen.findByRole('dialog', { name: 'Create workspace' })).toBeInTheDocument();
  });
});

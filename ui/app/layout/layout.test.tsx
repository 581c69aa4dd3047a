import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { WorkspacePageModel } from '../../workspace/page/useWorkspacePageModel';

const env = vi.hoisted(() => ({
  active: null as null | { id: number; name: string; isInvited: boolean },
}));

vi.mock('../../workspace/workspaces/useActiveWorkspace', () => ({
  useActiveWorkspace: () => ({ activeId: env.active?.id ?? null, active: env.active }),
}));
vi.mock('../../workspace/workspaces/WorkspaceSwitcher', () => ({ WorkspaceSwitcher: () => <span>switcher</span> }));
vi.mock('../../workspace/response/ResponsePlacementToggle', () => ({ ResponsePlacementToggle: () => null }));
vi.mock('../../base/theme/ThemeToggle', () => ({ ThemeToggle: () => null }));
vi.mock('../settings/SettingsModal', () => ({ SettingsModal: () => null }));
vi.mock('../../files/updates', () => ({ CheckForUpdatesButton: () => null, InstalledVersionBadge: () => null }));
vi.mock('../../workspace/invitations/InvitationsInbox', () => ({ InvitationsInbox: () => null }));
vi.mock('../../workspace/invitations/InviteMembersDialog', () => ({ InviteMembersDialog: () => null }));
vi.mock('../../cloud/query/queries', () => ({
  useWorkspaceInvitationsQuery: () => ({ data: [], isPending: false }),
}));
vi.mock('../../cloud/session/signIn', () => ({
  useMemberInfoQuery: () => ({ isPending: false, isError: false, data: { name: 'Ada', mobile: '0912' } }),
  useIsSignedIn: () => true,
}));

import { AppHeader } from './AppHeader';
import { DeleteConfirmation, WorkspaceToolbar } from './AppLayout';

afterEach(() => {
  cleanup();
  env.active = null;
});

type ModelPart = Partial<Record<keyof WorkspacePageModel, unknown>>;
const model = (over: ModelPart) =>
  ({
    activeId: env.active?.id ?? null,
    activeWorkspaceMeta: env.active,
    workspace: null,
    envs: [],
    selection: null,
    navigate: vi.fn(),
    setImportOpen: vi.fn(),
    openEnvironmentsManager: vi.fn(),
    handleAddRequest: vi.fn(),
    ...over,
  }) as unknown as WorkspacePageModel;

const button = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });

describe('disabled states by workspace', () => {
  it.each([
    ['no workspace', null, { auto: true, invite: true, importBtn: true, envs: true, docs: true, pill: false }],
    [
      'an own workspace',
      { id: 3, name: 'Mine', isInvited: false },
      { auto: false, invite: false, importBtn: false, envs: false, docs: false, pill: false },
    ],
    [
      'an invited workspace',
      { id: 4, name: 'Shared', isInvited: true },
      { auto: false, invite: true, importBtn: false, envs: false, docs: true, pill: true },
    ],
  ] as const)('%s', (_name, active, disabled) => {
    env.active = active ? { ...active } : null;
    render(
      <>
        <AppHeader />
        <WorkspaceToolbar model={model({})} />
      </>,
    );
    expect(button('Auto request all endpoints')).toHaveProperty('disabled', disabled.auto);
    expect(button('Invite to workspace')).toHaveProperty('disabled', disabled.invite);
    expect(button('Import')).toHaveProperty('disabled', disabled.importBtn);
    expect(button('Environments')).toHaveProperty('disabled', disabled.envs);
    expect(button('Generate docs')).toHaveProperty('disabled', disabled.docs);
    const pill = screen.queryByTitle('Invited workspace member');
    if (disabled.pill) expect(pill).toHaveTextContent('Invited');
    else expect(pill).toBeNull();
  });

  it('offers "New request" only while a folder is selected, and counts active variables', async () => {
    env.active = { id: 3, name: 'Mine', isInvited: false };
    const handleAddRequest = vi.fn();
    const { rerender } = render(<WorkspaceToolbar model={model({ selection: { kind: 'project', projectId: 1 } })} />);
    expect(screen.queryByRole('button', { name: /New request/ })).toBeNull();
    rerender(
      <WorkspaceToolbar
        model={model({
          selection: { kind: 'folder', folderId: 8 },
          handleAddRequest,
          envs: [{ id: 1, name: 'a', value: '1' }],
        })}
      />,
    );
    await userEvent.click(button('New request'));
    expect(handleAddRequest).toHaveBeenCalledWith(8);
    expect(button('Environments')).toHaveTextContent('1');
  });

  it('keeps the workspace in the address when opening the docs', async () => {
    env.active = { id: 3, name: 'Mine', isInvited: false };
    const navigate = vi.fn();
    render(<WorkspaceToolbar model={model({ navigate })} />);
    await userEvent.click(button('Generate docs'));
    expect(navigate).toHaveBeenCalledWith('/export-docs?workspace=3');
  });
});

describe('delete confirmation', () => {
  const intent = { kind: 'request', folderId: 2, requestId: 5, name: 'List' };
  const pending = (deleting: boolean) => ({
    deleteProject: { isPending: false },
    deleteFolderM: { isPending: false },
    deleteChildM: { isPending: false },
    deleteRequestM: { isPending: deleting },
    deleteExampleM: { isPending: false },
  });

  it('deletes once on Enter and closes', async () => {
    const handleDeleteRequest = vi.fn(async () => {});
    const setTreeDeleteIntent = vi.fn();
    render(
      <DeleteConfirmation
        model={model({ treeDeleteIntent: intent, handleDeleteRequest, setTreeDeleteIntent, ...pending(false) })}
      />,
    );
    fireEvent.keyDown(document.body, { key: 'Enter', code: 'Enter' });
    await waitFor(() => expect(setTreeDeleteIntent).toHaveBeenCalledWith(null));
    expect(handleDeleteRequest).toHaveBeenCalledTimes(1);
    expect(handleDeleteRequest).toHaveBeenCalledWith(2, 5);
  });

  it('cannot send a second delete while the first one runs', async () => {
    const handleDeleteRequest = vi.fn(async () => {});
    render(<DeleteConfirmation model={model({ treeDeleteIntent: intent, handleDeleteRequest, ...pending(true) })} />);
    fireEvent.keyDown(document.body, { key: 'Enter', code: 'Enter' });
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(handleDeleteRequest).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
  });
});

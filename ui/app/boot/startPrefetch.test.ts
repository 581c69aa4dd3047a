import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ fetchWorkspaces: vi.fn(), fetchWorkspace: vi.fn() }));
vi.mock('../../cloud/api/endpoints', () => api);
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));

import { workspaceQueryKey, workspacesQueryKey } from '../../cloud/query/queryKeys';
import { clearMemberSession, saveMemberToken } from '../../cloud/session/memberSession';
import { runSessionTeardown } from '../../cloud/session/sessionTeardown';
import { START_WORKSPACE_KEY, prefetchWorkspacePage } from './startPrefetch';

const ws = (id: number) => ({ id, slug: `w-${id}`, name: `W${id}`, created_at: '' });
const tree = (id: number) => ({ id, name: `W${id}`, projects: [] });
const settle = async () => {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
};

let client: QueryClient;
beforeEach(() => {
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  api.fetchWorkspaces.mockResolvedValue({ workspaces: [ws(4), ws(9)], invited_workspaces: [ws(12)] });
  api.fetchWorkspace.mockImplementation(async (id: number) => tree(Number(id)));
  saveMemberToken('token');
  window.history.replaceState(null, '', '/');
  window.localStorage.clear();
});
afterEach(() => {
  clearMemberSession();
  vi.clearAllMocks();
});

describe('prefetchWorkspacePage', () => {
  it.each([
    ['the hint confirmed by the list', '/', '4', [4], 4],
    ['the address before the hint', '/?workspace=12', '9', [12], 12],
    ['a hint the list does not confirm, dropped', '/', '9', [9, 4], 4],
    ['a hint of no listed workspace, dropped', '/', '31', [31, 4], 4],
    ['no hint', '/', null, [4], 4],
    ['an address the list does not hold, dropped', '/?workspace=77', null, [77, 4], 4],
  ])('asks for the tree beside the list with %s', async (_, url, hint, asked, chosen) => {
    if (hint !== null) window.localStorage.setItem(START_WORKSPACE_KEY, hint);
    window.history.replaceState(null, '', url);
    prefetchWorkspacePage(client);
    // The guessed tree leaves before the list has answered.
    if (hint !== null || url.includes('workspace=')) expect(api.fetchWorkspace).toHaveBeenCalledTimes(1);
    await settle();
    expect(client.getQueryData(workspacesQueryKey())).toEqual({
      workspaces: [ws(4), ws(9)],
      invited_workspaces: [ws(12)],
    });
    expect(api.fetchWorkspace.mock.calls.map(([id]) => Number(id))).toEqual(asked);
    expect(client.getQueryData(workspaceQueryKey(chosen))).toEqual(tree(chosen));
    for (const id of asked) {
      if (id !== chosen) expect(client.getQueryData(workspaceQueryKey(id))).toBeUndefined();
    }
    expect(window.localStorage.getItem(START_WORKSPACE_KEY)).toBe(String(chosen));
  });

  it('forgets the hint when the session ends', () => {
    window.localStorage.setItem(START_WORKSPACE_KEY, '4');
    runSessionTeardown();
    expect(window.localStorage.getItem(START_WORKSPACE_KEY)).toBeNull();
  });

  it.each([
    ['without a stored session', '/', false],
    ['on another page', '/login', true],
  ])('asks for nothing %s', async (_, url, session) => {
    if (!session) clearMemberSession();
    window.history.replaceState(null, '', url);
    prefetchWorkspacePage(client);
    await settle();
    expect(api.fetchWorkspaces).not.toHaveBeenCalled();
    expect(api.fetchWorkspace).not.toHaveBeenCalled();
  });

  it('leaves a failing list to the page and asks for no tree', async () => {
    api.fetchWorkspaces.mockRejectedValue(new Error('offline'));
    prefetchWorkspacePage(client);
    await settle();
    expect(api.fetchWorkspaces).toHaveBeenCalled();
    expect(api.fetchWorkspace).not.toHaveBeenCalled();
  });

  it('asks for no tree when the member has no workspace', async () => {
    api.fetchWorkspaces.mockResolvedValue({ workspaces: [], invited_workspaces: [] });
    prefetchWorkspacePage(client);
    await settle();
    expect(api.fetchWorkspace).not.toHaveBeenCalled();
  });
});

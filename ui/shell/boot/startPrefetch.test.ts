import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ fetchWorkspaces: vi.fn(), fetchWorkspace: vi.fn() }));
vi.mock('../../cloud/api/endpoints', () => api);
vi.mock('../native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));

import { workspaceQueryKey, workspacesQueryKey } from '../../cloud/query/queryKeys';
import { clearMemberSession, saveMemberToken } from '../../cloud/session/memberSession';
import { prefetchWorkspacePage } from './startPrefetch';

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
});
afterEach(() => {
  clearMemberSession();
  vi.clearAllMocks();
});

describe('prefetchWorkspacePage', () => {
  it.each([
    ['the first listed workspace without a parameter', '/', 4],
    ['the workspace in the parameter when it is listed', '/?workspace=12', 12],
    ['the first listed one when the parameter is not listed', '/?workspace=77', 4],
  ])('fills the list and the tree of %s', async (_, url, expected) => {
    window.history.replaceState(null, '', url);
    prefetchWorkspacePage(client);
    await settle();
    expect(client.getQueryData(workspacesQueryKey())).toEqual({
      workspaces: [ws(4), ws(9)],
      invited_workspaces: [ws(12)],
    });
    expect(api.fetchWorkspace).toHaveBeenCalledTimes(1);
    expect(client.getQueryData(workspaceQueryKey(expected))).toEqual(tree(expected));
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

import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Workspace } from '../../model/types';

const env = vi.hoisted(() => ({
  activeId: 1 as number | null,
  fetches: new Map<string, { resolve: (tree: unknown) => void; reject: (e: unknown) => void }>(),
}));

vi.mock('../workspaces/useActiveWorkspace', () => ({
  useActiveWorkspace: () => ({ activeId: env.activeId, active: env.activeId ? { id: env.activeId, name: 'W' } : null }),
}));
vi.mock('../../base/theme/ThemeProvider', () => ({ useAppTheme: () => ({ resolvedTheme: 'dark' }) }));
vi.mock('../../cloud/session/signIn', async (original) => ({
  ...(await original<object>()),
  useIsSignedIn: () => true,
}));
vi.mock('../../cloud/session/memberSession', async (original) => ({
  ...(await original<object>()),
  hasStoredSession: () => true,
}));
vi.mock('../../cloud/api/endpoints', async (original) => ({
  ...(await original<object>()),
  fetchWorkspace: (id: number | string) =>
    String(id) === '3'
      ? Promise.reject(new Error('down'))
      : new Promise((resolve, reject) => env.fetches.set(String(id), { resolve, reject })),
}));

import { useWorkspacePageData } from './useWorkspacePageData';

const treeOf = (id: number, name: string): Workspace => ({ id, slug: name, name, environments: [], projects: [] });

function setup(client: QueryClient) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <MemoryRouter>{children}</MemoryRouter>
    </QueryClientProvider>
  );
  return renderHook(() => useWorkspacePageData(), { wrapper });
}

afterEach(() => {
  env.fetches.clear();
  env.activeId = 1;
});

describe('useWorkspacePageData', () => {
  it('never shows the previous tree while the next workspace loads', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    client.setQueryData(['workspace', 1], treeOf(1, 'First'));
    const { result, rerender } = setup(client);
    expect(result.current.workspace?.name).toBe('First');
    expect(result.current.isWorkspaceDetailLoading).toBe(false);

    env.activeId = 2;
    rerender();
    expect(result.current.workspace).toBeNull();
    expect(result.current.workspaceIdMatches).toBe(false);
    expect(result.current.isWorkspaceDetailLoading).toBe(true);

    await waitFor(() => expect(env.fetches.has('2')).toBe(true));
    act(() => env.fetches.get('2')!.resolve(treeOf(2, 'Second')));
    await waitFor(() => expect(result.current.workspace?.name).toBe('Second'));
    expect(result.current.isWorkspaceDetailLoading).toBe(false);
  });

  it('keeps a tree that answers for another id out of the page', () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    // The cache entry of workspace 1 holds the tree of workspace 7 (a stale or misrouted answer).
    client.setQueryData(['workspace', 1], treeOf(7, 'Other'));
    const { result } = setup(client);
    expect(result.current.workspace).toBeNull();
    expect(result.current.workspaceIdMatches).toBe(false);
  });

  it('compares ids as numbers', () => {
    const client = new QueryClient();
    client.setQueryData(['workspace', 1], { ...treeOf(1, 'Same'), id: '1' });
    const { result } = setup(client);
    expect(result.current.workspace?.name).toBe('Same');
  });

  it('reports a failing tree as an error, not as loading', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    env.activeId = 3; // every fetch of its tree fails, the retry too
    const { result } = setup(client);
    expect(result.current.isWorkspaceDetailLoading).toBe(true);
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.isWorkspaceDetailLoading).toBe(false);
    expect(result.current.workspace).toBeNull();
  });
});

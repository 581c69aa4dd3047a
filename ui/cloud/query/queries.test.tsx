import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ fetchWorkspaces: vi.fn(), fetchWorkspace: vi.fn() }));
vi.mock('../api/endpoints', () => api);
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));

import { clearMemberSession, saveMemberToken } from '../session/memberSession';
import { useWorkspaceQuery, useWorkspacesQuery } from './queries';

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={client}>{children}</QueryClientProvider>
);

beforeEach(() => {
  client = new QueryClient({ defaultOptions: { queries: { retryDelay: 0 } } });
  api.fetchWorkspaces.mockReset();
  api.fetchWorkspace.mockReset();
  clearMemberSession();
});
afterEach(cleanup);

describe('queries', () => {
  it('run only while a session is stored, and start when one is saved', async () => {
    api.fetchWorkspaces.mockResolvedValue(undefined);
    const { result } = renderHook(() => useWorkspacesQuery(), { wrapper });
    expect(result.current.fetchStatus).toBe('idle');
    expect(api.fetchWorkspaces).not.toHaveBeenCalled();
    await act(async () => {
      await saveMemberToken('tok');
    });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data).toEqual({ workspaces: [], invited_workspaces: [] });
  });

  it('retries a failed query once', async () => {
    await saveMemberToken('tok');
    api.fetchWorkspace.mockRejectedValue(new Error('down'));
    const { result } = renderHook(() => useWorkspaceQuery(7), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(api.fetchWorkspace).toHaveBeenCalledTimes(2);
    expect(api.fetchWorkspace).toHaveBeenCalledWith(7);
  });

  it('does not run the tree query without a workspace id', async () => {
    await saveMemberToken('tok');
    const { result } = renderHook(() => useWorkspaceQuery(null), { wrapper });
    expect(result.current.fetchStatus).toBe('idle');
    expect(api.fetchWorkspace).not.toHaveBeenCalled();
  });
});

import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cancelPendingReorder, shouldSkipReorderBroadcast } from '../../cloud/live/reorderGuard';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { fixtureTree } from '../../model/tree/treeFixture';
import { findFolder } from '../../model/tree/findInTree';
import type { Workspace } from '../../model/types';

const reorderFolderRequests = vi.fn<(folderId: unknown, order: number[]) => Promise<unknown>>();
vi.mock('../../cloud/api/endpoints', () => ({
  reorderFolderRequests: (folderId: unknown, order: number[]) => reorderFolderRequests(folderId, order),
}));
const toastError = vi.fn();
vi.mock('sonner', () => ({ toast: { error: (m: string) => toastError(m), success: vi.fn() } }));

const { useRequestReorder } = await import('./useRequestReorder');

function tree(): Workspace {
  const t = fixtureTree();
  const users = t.projects[0].folders[0];
  users.requests = [
    { id: 100, name: 'A', order: 0 },
    { id: 101, name: 'B', order: 1 },
    { id: 102, name: 'C', order: 2 },
  ];
  return t;
}

function setup() {
  const qc = new QueryClient();
  qc.setQueryData(workspaceQueryKey(1), tree());
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={qc}>{children}</QueryClientProvider>
  );
  const hook = renderHook(({ wid }) => useRequestReorder(wid), { wrapper, initialProps: { wid: 1 as number | null } });
  const order = (folderId = 10) =>
    (findFolder(qc.getQueryData<Workspace>(workspaceQueryKey(1)), folderId)?.requests ?? []).map((r) => Number(r.id));
  return { qc, hook, order };
}

beforeEach(() => {
  vi.useFakeTimers();
  reorderFolderRequests.mockReset();
  toastError.mockReset();
});
afterEach(() => vi.useRealTimers());

describe('useRequestReorder', () => {
  it('three quick drags send one PATCH with the last order; the cache shows each at once', async () => {
    reorderFolderRequests.mockResolvedValue({});
    const { hook, order } = setup();
    act(() => hook.result.current.reorderRequests(10, [101, 100, 102]));
    expect(order()).toEqual([101, 100, 102]);
    expect(hook.result.current.isSavingFolder(10)).toBe(true);
    expect(shouldSkipReorderBroadcast(10)).toBe(true);
    await act(async () => vi.advanceTimersByTime(200));
    act(() => hook.result.current.reorderRequests(10, [102, 101, 100]));
    await act(async () => vi.advanceTimersByTime(200));
    act(() => hook.result.current.reorderRequests(10, [100, 102, 101]));
    expect(order()).toEqual([100, 102, 101]);
    await act(async () => vi.advanceTimersByTime(299));
    expect(reorderFolderRequests).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(reorderFolderRequests).toHaveBeenCalledTimes(1);
    expect(reorderFolderRequests).toHaveBeenCalledWith(10, [100, 102, 101]);
    expect(hook.result.current.isSavingFolder(10)).toBe(false);
    expect(shouldSkipReorderBroadcast(10)).toBe(false);
  });

  it('a failed PATCH restores the order from before the first drag and shows the error', async () => {
    reorderFolderRequests.mockRejectedValue(new Error('Server error'));
    const { hook, order } = setup();
    act(() => hook.result.current.reorderRequests(10, [101, 100, 102]));
    act(() => hook.result.current.reorderRequests(10, [102, 101, 100]));
    await act(async () => vi.advanceTimersByTime(300));
    expect(order()).toEqual([100, 101, 102]);
    expect(toastError).toHaveBeenCalledWith('Server error');
  });

  it.each([
    ['one id', [100]],
    ['duplicate ids', [100, '100', 101]],
  ])('ignores a list with %s', async (_n, ids) => {
    const { hook, order } = setup();
    act(() => hook.result.current.reorderRequests(10, ids as number[]));
    await act(async () => vi.advanceTimersByTime(1000));
    expect(order()).toEqual([100, 101, 102]);
    expect(reorderFolderRequests).not.toHaveBeenCalled();
  });

  it('cancelPending through the guard restores the snapshot and sends nothing', async () => {
    const { hook, order } = setup();
    act(() => hook.result.current.reorderRequests(10, [102, 100, 101]));
    act(() => cancelPendingReorder(10));
    expect(order()).toEqual([100, 101, 102]);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(reorderFolderRequests).not.toHaveBeenCalled();
    expect(hook.result.current.isSavingFolder(10)).toBe(false);
  });

  it('a drag during the call keeps the folder saving until its own call ends', async () => {
    let finish: () => void = () => {};
    reorderFolderRequests.mockImplementationOnce(() => new Promise((r) => (finish = () => r({}))));
    reorderFolderRequests.mockResolvedValue({});
    const { hook } = setup();
    act(() => hook.result.current.reorderRequests(10, [101, 100, 102]));
    await act(async () => vi.advanceTimersByTime(300));
    act(() => hook.result.current.reorderRequests(10, [102, 101, 100]));
    await act(async () => finish());
    expect(hook.result.current.isSavingFolder(10)).toBe(true);
    await act(async () => vi.advanceTimersByTime(300));
    expect(reorderFolderRequests).toHaveBeenCalledTimes(2);
    expect(hook.result.current.isSavingFolder(10)).toBe(false);
  });

  it('switching the workspace within the wait sends nothing', async () => {
    const { hook } = setup();
    act(() => hook.result.current.reorderRequests(10, [101, 100, 102]));
    hook.rerender({ wid: 2 });
    await act(async () => vi.advanceTimersByTime(1000));
    expect(reorderFolderRequests).not.toHaveBeenCalled();
  });
});

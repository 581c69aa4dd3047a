import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { BrowserRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ fetchWorkspaces: vi.fn() }));
vi.mock('../../cloud/api/endpoints', () => api);
vi.mock('../../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));

import { clearMemberSession, saveMemberToken } from '../../cloud/session/memberSession';
import type { WorkspaceListEntry } from '../../cloud/api/endpoints';
import {
  chooseActiveId,
  type MergedWorkspace,
  mergeWorkspaceLists,
  parseWorkspaceId,
  useActiveWorkspace,
  workspaceInitials,
} from './useActiveWorkspace';

const ws = (id: number | string, name = `W${id}`) => ({ id, slug: `w-${id}`, name, created_at: '' });

describe('parseWorkspaceId', () => {
  it.each([
    [null, null],
    [undefined, null],
    ['', null],
    ['0', null],
    ['-3', null],
    ['abc', null],
    ['Infinity', null],
    ['7', 7],
    [' 12 ', 12],
    ['1e2', 100],
  ] as [string | null | undefined, number | null][])('%j gives %j', (text, expected) =>
    expect(parseWorkspaceId(text)).toBe(expected),
  );
});

describe('mergeWorkspaceLists', () => {
  it.each([
    { own: [], invited: [], ids: [] },
    { own: undefined, invited: undefined, ids: [] },
    { own: [ws(1), ws(2)], invited: [ws(3)], ids: ['1:own', '2:own', '3:inv'] },
    // an invited entry repeating an own id (also as text) is dropped
    { own: [ws(7)], invited: [ws('7'), ws(8)], ids: ['7:own', '8:inv'] },
    { own: [], invited: [ws(5), ws(4)], ids: ['5:inv', '4:inv'] },
  ] as { own?: WorkspaceListEntry[]; invited?: WorkspaceListEntry[]; ids: string[] }[])(
    '$ids',
    ({ own, invited, ids }) => {
      const merged = mergeWorkspaceLists(own, invited);
      expect(merged.map((w) => `${w.id}:${w.isInvited ? 'inv' : 'own'}`)).toEqual(ids);
    },
  );

  it('copies the entries', () => {
    const own = [ws(1)];
    mergeWorkspaceLists(own, [])[0].name = 'changed';
    expect(own[0].name).toBe('W1');
  });
});

describe('workspaceInitials and the active id', () => {
  it.each([
    ['payment gateway', 'PG'],
    ['api', 'A'],
    ['  many   words in it ', 'MW'],
    ['', ''],
  ] as [string, string][])('%j gives %j', (name, initials) => expect(workspaceInitials(name)).toBe(initials));

  const merged = mergeWorkspaceLists([ws(1), ws(2)], [ws(9)]);
  it.each([
    { url: 5, list: merged, answered: false, id: 5 },
    { url: null, list: merged, answered: false, id: null },
    { url: 2, list: merged, answered: true, id: 2 },
    { url: 9, list: merged, answered: true, id: 9 },
    { url: 5, list: merged, answered: true, id: 1 },
    { url: null, list: merged, answered: true, id: 1 },
    { url: 5, list: [], answered: true, id: null },
    { url: null, list: mergeWorkspaceLists([], [ws(9)]), answered: true, id: 9 },
  ] as { url: number | null; list: MergedWorkspace[]; answered: boolean; id: number | null }[])(
    'url $url, answered $answered gives $id',
    ({ url, list, answered, id }) => expect(chooseActiveId(url, list, answered)).toBe(id),
  );
});

describe('useActiveWorkspace', () => {
  let client: QueryClient;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <BrowserRouter>{children}</BrowserRouter>
    </QueryClientProvider>
  );

  beforeEach(async () => {
    client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    api.fetchWorkspaces.mockReset();
    await saveMemberToken('tok');
  });
  afterEach(() => {
    cleanup();
    clearMemberSession();
  });

  it.each<string>(['?workspace=0', '?workspace=-3', '?workspace=abc', '', '?workspace=44'])(
    'with %j: null while loading, then the first workspace, written with replace',
    async (search) => {
      window.history.replaceState(null, '', `/${search}${search ? '&' : '?'}tab=x`);
      const before = window.history.length;
      let answer: (v: unknown) => void = () => {};
      api.fetchWorkspaces.mockReturnValue(new Promise((r) => (answer = r)));
      const { result } = renderHook(() => useActiveWorkspace(), { wrapper });
      expect(result.current.activeId).toBe(search === '?workspace=44' ? 44 : null);
      expect(result.current.isPending).toBe(true);
      await act(async () => answer({ workspaces: [ws(3), ws(4)], invited_workspaces: [ws(8)] }));
      await waitFor(() => expect(result.current.activeId).toBe(3));
      expect(result.current.active?.name).toBe('W3');
      await waitFor(() => expect(new URLSearchParams(window.location.search).get('workspace')).toBe('3'));
      expect(new URLSearchParams(window.location.search).get('tab')).toBe('x');
      expect(window.history.length).toBe(before);
    },
  );

  it('keeps an invited workspace named by the URL; setActiveId switches; an empty list removes the parameter', async () => {
    window.history.replaceState(null, '', '/?workspace=8');
    api.fetchWorkspaces.mockResolvedValue({ workspaces: [ws(3)], invited_workspaces: [ws(8)] });
    const { result } = renderHook(() => useActiveWorkspace(), { wrapper });
    await waitFor(() => expect(result.current.active?.isInvited).toBe(true));
    expect(result.current.activeId).toBe(8);
    expect(result.current.invitedWorkspaces).toEqual([ws(8)]);

    act(() => result.current.setActiveId(3));
    await waitFor(() => expect(result.current.activeId).toBe(3));
    expect(window.location.search).toBe('?workspace=3');

    api.fetchWorkspaces.mockResolvedValue({ workspaces: [], invited_workspaces: [] });
    await act(async () => {
      await result.current.refetch();
    });
    await waitFor(() => expect(result.current.activeId).toBeNull());
    await waitFor(() => expect(window.location.search).toBe(''));
  });
});

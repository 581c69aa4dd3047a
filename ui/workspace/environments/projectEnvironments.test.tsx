import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Workspace } from '../../model/types';
import {
  DISABLED_ENVIRONMENTS_KEY,
  disabledIdsFor,
  readDisabledEnvironmentMap,
  toggleDisabled,
} from './disabledEnvironments';
import { useActiveEnvironments, useAllEnvironments, useEnvironmentProjectId } from './EnvironmentProvider';
import { useProjectEnvironments, type ProjectEnvironmentsInput } from './useProjectEnvironments';

describe('the disabled-variable map', () => {
  it.each([
    [null, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['null', {}],
    ['{"3":{"12":[40]}}', { 3: { 12: [40] } }],
  ])('reads %j as %j', (text, map) => {
    const storage = { getItem: () => text };
    expect(readDisabledEnvironmentMap(storage)).toEqual(map);
  });

  it('switches one variable off and on again, keeping an empty list, other projects untouched', () => {
    let map = toggleDisabled({ 3: { 13: [40] }, 4: { 12: [40] } }, 3, '12', 40, false);
    map = toggleDisabled(map, 3, 12, '41', false);
    expect(map).toEqual({ 3: { 12: [40, 41], 13: [40] }, 4: { 12: [40] } });
    map = toggleDisabled(map, '3', 12, 40, true);
    map = toggleDisabled(map, 3, 12, 41, true);
    expect(map).toEqual({ 3: { 12: [], 13: [40] }, 4: { 12: [40] } });
  });

  it.each([
    [null, 12],
    [3, null],
    ['', 12],
  ])('ignores a toggle without a workspace or project (%j, %j)', (w, p) => {
    const map = { 3: { 12: [1] } };
    expect(toggleDisabled(map, w, p, 5, false)).toBe(map);
    expect(disabledIdsFor(map, w, p)).toEqual([]);
  });
});

const workspace = {
  id: 3,
  projects: [
    {
      id: 12,
      name: 'P',
      environments: [
        { id: 41, name: 'b', value: '2' },
        { id: 40, name: 'a', value: '1' },
      ],
      folders: [],
    },
    { id: 13, name: 'Q', environments: [{ id: 40, name: 'a', value: 'other' }], folders: [] },
  ],
} as unknown as Workspace;

const input = (patch: Partial<ProjectEnvironmentsInput> = {}): ProjectEnvironmentsInput => ({
  activeId: 3,
  workspace,
  workspaceIdMatches: true,
  dataUpdatedAt: 100,
  currentProjectIdForEnvironments: '12',
  ...patch,
});

describe('useProjectEnvironments', () => {
  beforeEach(() => localStorage.clear());

  it('keeps every variable active with nothing stored, and switches one off for this project only', () => {
    const { result, rerender } = renderHook((props: ProjectEnvironmentsInput) => useProjectEnvironments(props), {
      initialProps: input(),
    });
    expect(result.current.envs.map((v) => v.id)).toEqual([41, 40]);
    expect(result.current.environmentsPayload).toBe(
      '[{"id":40,"name":"a","value":"1"},{"id":41,"name":"b","value":"2"}]',
    );
    act(() => result.current.handleToggleEnvironmentActive(40, false));
    expect(result.current.envs.map((v) => v.id)).toEqual([41]);
    expect(result.current.isEnvironmentActive('40')).toBe(false);
    expect(JSON.parse(localStorage.getItem(DISABLED_ENVIRONMENTS_KEY)!)).toEqual({ 3: { 12: [40] } });
    rerender(input({ currentProjectIdForEnvironments: 13 }));
    expect(result.current.envs.map((v) => v.value)).toEqual(['other']);
  });

  it('has no variables without a current project, and no payload for a tree of another workspace', () => {
    const { result, rerender } = renderHook((props: ProjectEnvironmentsInput) => useProjectEnvironments(props), {
      initialProps: input({ currentProjectIdForEnvironments: null }),
    });
    expect(result.current.envs).toEqual([]);
    expect(result.current.environmentsPayload).toBe('[]');
    rerender(input({ workspaceIdMatches: false, dataUpdatedAt: 200 }));
    expect(result.current.environmentsPayload).toBe('');
    expect(result.current.environmentsRevision).toBe(200);
  });

  it('asks before closing the tab with unsaved edits', () => {
    const { result } = renderHook(() => useProjectEnvironments(input()));
    act(() => result.current.openEnvironmentsManager());
    expect([result.current.environmentsOpen, result.current.environmentsTabActive]).toEqual([true, true]);
    act(() => result.current.setEnvDirty(true));
    act(() => result.current.requestCloseEnvironmentsManager());
    expect(result.current.environmentsOpen).toBe(true);
    expect(result.current.pendingCloseEnv).toBe(true);
    act(() => result.current.setEnvDirty(false));
    act(() => result.current.requestCloseEnvironmentsManager());
    expect(result.current.environmentsOpen).toBe(false);
  });
});

describe('the lists outside a provider', () => {
  const wrap =
    (client: QueryClient | null) =>
    ({ children }: { children: ReactNode }) =>
      client ? <QueryClientProvider client={client}>{children}</QueryClientProvider> : <>{children}</>;

  it.each([
    ['the first project of the active workspace', workspace, [41, 40]],
    [
      'the workspace list when it has no project',
      { id: 3, environments: [{ id: 7, name: 'w', value: '' }], projects: [] },
      [7],
    ],
    ['nothing before the tree is loaded', undefined, []],
  ])('reads %s', (_, tree, ids) => {
    window.history.replaceState(null, '', '/?workspace=3');
    const client = new QueryClient();
    if (tree) client.setQueryData(['workspace', 3], tree);
    const { result } = renderHook(() => [useActiveEnvironments(), useAllEnvironments(), useEnvironmentProjectId()], {
      wrapper: wrap(client),
    });
    expect(result.current[0]).toEqual(result.current[1]);
    expect((result.current[0] as { id: number }[]).map((v) => v.id)).toEqual(ids);
    expect(result.current[2]).toBeNull();
    window.history.replaceState(null, '', '/');
  });

  it('follows a tree that arrives later, and needs no cloud client at all', () => {
    window.history.replaceState(null, '', '/?workspace=3');
    const client = new QueryClient();
    const { result } = renderHook(() => useActiveEnvironments(), { wrapper: wrap(client) });
    expect(result.current).toEqual([]);
    act(() => client.setQueryData(['workspace', 3], workspace));
    expect(result.current.map((v) => v.id)).toEqual([41, 40]);
    expect(renderHook(() => useActiveEnvironments(), { wrapper: wrap(null) }).result.current).toEqual([]);
    window.history.replaceState(null, '', '/');
  });
});

// The variables of the current project for every variable-aware field below the workspace page,
// without passing them down through each editor.

import { QueryClientContext } from '@tanstack/react-query';
import { createContext, useCallback, useContext, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import type { EnvironmentVariable, Workspace } from '../../model/types';
import { workspaceIdFromUrl } from '../workspaces/useActiveWorkspace';

interface EnvironmentContextValue {
  environments: EnvironmentVariable[];
  allEnvironments: EnvironmentVariable[];
  projectId: number | string | null;
}

const EnvironmentContext = createContext<EnvironmentContextValue | null>(null);

export function EnvironmentProvider({
  environments,
  allEnvironments,
  projectId,
  children,
}: {
  environments: EnvironmentVariable[];
  allEnvironments?: EnvironmentVariable[];
  projectId: number | string | null;
  children: ReactNode;
}) {
  const value = useMemo(
    () => ({ environments, allEnvironments: allEnvironments ?? environments, projectId }),
    [environments, allEnvironments, projectId],
  );
  return <EnvironmentContext.Provider value={value}>{children}</EnvironmentContext.Provider>;
}

const none: EnvironmentVariable[] = [];

/**
 * Outside a provider: the first project's variables of the active workspace, else its own. Read
 * straight from the query cache, so the many fields inside a provider pay nothing for it and a
 * field rendered without any cloud client still works.
 */
function useFallbackEnvironments(enabled: boolean): EnvironmentVariable[] {
  const client = useContext(QueryClientContext);
  const subscribe = useCallback(
    (onChange: () => void) => (enabled && client ? client.getQueryCache().subscribe(onChange) : () => {}),
    [enabled, client],
  );
  const read = useCallback((): EnvironmentVariable[] => {
    const id = enabled && client ? workspaceIdFromUrl() : null;
    if (id === null) return none;
    const workspace = client!.getQueryData<Workspace>(workspaceQueryKey(id));
    if (!workspace) return none;
    const first = workspace.projects?.[0];
    if (first) return first.environments ?? none;
    return workspace.environments ?? none;
  }, [enabled, client]);
  return useSyncExternalStore(subscribe, read, read);
}

export function useActiveEnvironments(): EnvironmentVariable[] {
  return useEnvironmentLists().environments;
}

export function useAllEnvironments(): EnvironmentVariable[] {
  return useEnvironmentLists().allEnvironments;
}

export function useEnvironmentProjectId(): number | string | null {
  return useContext(EnvironmentContext)?.projectId ?? null;
}

/** Both lists and the project at once: one fallback subscription for fields that need both. */
export function useEnvironmentLists(): EnvironmentContextValue {
  const context = useContext(EnvironmentContext);
  const fallback = useFallbackEnvironments(context === null);
  return useMemo(
    () => context ?? { environments: fallback, allEnvironments: fallback, projectId: null },
    [context, fallback],
  );
}

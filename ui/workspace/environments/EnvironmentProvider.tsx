// The variables of the current project for every variable-aware field below the workspace page,
// without passing them down through each editor.

import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { useWorkspaceQuery } from '../../cloud/query/queries';
import type { EnvironmentVariable, Workspace } from '../model/types';
import { useActiveWorkspace } from '../workspaces/useActiveWorkspace';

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

/** Outside a provider: the first project's variables of the active workspace, else its own. */
function useFallbackEnvironments(enabled: boolean): EnvironmentVariable[] {
  const { activeId } = useActiveWorkspace();
  const query = useWorkspaceQuery(enabled ? activeId : null);
  const workspace = query.data as Workspace | undefined;
  if (!enabled || !workspace) return none;
  const first = workspace.projects?.[0];
  if (first) return first.environments ?? none;
  return workspace.environments ?? none;
}

export function useActiveEnvironments(): EnvironmentVariable[] {
  const context = useContext(EnvironmentContext);
  const fallback = useFallbackEnvironments(context === null);
  return context ? context.environments : fallback;
}

export function useAllEnvironments(): EnvironmentVariable[] {
  const context = useContext(EnvironmentContext);
  const fallback = useFallbackEnvironments(context === null);
  return context ? context.allEnvironments : fallback;
}

export function useEnvironmentProjectId(): number | string | null {
  return useContext(EnvironmentContext)?.projectId ?? null;
}

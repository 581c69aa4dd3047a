import { useWorkspacesQuery } from '../../cloud/query/queries';
import type { WorkspaceListEntry } from '../../cloud/api/endpoints';

// Stand-ins for the active workspace and the header switcher until their own module lands: the
// active workspace is the URL's "workspace" parameter when it names a listed one, else the first.
export type MergedWorkspaceEntry = WorkspaceListEntry & { isInvited: boolean };

function parseWorkspaceId(text: string | null): number | null {
  if (!text) return null;
  const n = Number(text);
  return Number.isFinite(n) && n > 0 ? n : null;
}

export function useActiveWorkspace() {
  const list = useWorkspacesQuery();
  const own = list.data?.workspaces ?? [];
  const invited = list.data?.invited_workspaces ?? [];
  const ownIds = new Set(own.map((w) => Number(w.id)));
  const workspaces: MergedWorkspaceEntry[] = [
    ...own.map((w) => ({ ...w, isInvited: false })),
    ...invited.filter((w) => !ownIds.has(Number(w.id))).map((w) => ({ ...w, isInvited: true })),
  ];
  const fromUrl = parseWorkspaceId(
    typeof window === 'undefined' ? null : new URLSearchParams(window.location.search).get('workspace'),
  );
  let activeId: number | null;
  if (!list.isFetched) activeId = fromUrl;
  else if (workspaces.length === 0) activeId = null;
  else activeId = workspaces.some((w) => Number(w.id) === fromUrl) ? fromUrl : Number(workspaces[0].id);
  const active = workspaces.find((w) => Number(w.id) === activeId) ?? null;
  return {
    activeId,
    active,
    setActiveId: (_id: number | null) => {},
    workspaces,
    invitedWorkspaces: invited,
    isPending: list.isPending,
    isError: list.isError,
    refetch: list.refetch,
  };
}

export function WorkspaceSwitcher() {
  const { active } = useActiveWorkspace();
  return (
    <button type="button" className="pm-btn pm-btn--ghost" data-testid="workspace-switcher-placeholder">
      {active?.name ?? 'Select workspace'}
    </button>
  );
}

import { useMemo } from 'react';
import { useSearchParams } from 'react-router';
import { useWorkspacesQuery } from '../../cloud/query/queries';
import {
  chooseActiveId,
  mergeWorkspaceLists,
  parseWorkspaceId,
  WORKSPACE_PARAM,
} from '../../workspace/workspaces/useActiveWorkspace';
import { installLiveProbe } from '../../cloud/live/liveProbe';
import { useRealtimeConnection } from '../../cloud/live/useRealtimeConnection';

installLiveProbe();

/** The active workspace by the page's rules, read only: the shell host never writes the address. */
function useActiveWorkspaceId(): number | null {
  const list = useWorkspacesQuery();
  const [searchParams] = useSearchParams();
  const own = list.data?.workspaces;
  const invited = list.data?.invited_workspaces;
  const merged = useMemo(() => mergeWorkspaceLists(own, invited), [own, invited]);
  return chooseActiveId(parseWorkspaceId(searchParams.get(WORKSPACE_PARAM)), merged, list.data !== undefined);
}

/** Mounted once by the shell: keeps the live connection of the session. */
export function RealtimeConnectionHost() {
  useRealtimeConnection(useActiveWorkspaceId());
  return null;
}

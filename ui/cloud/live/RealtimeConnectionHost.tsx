import { useActiveWorkspace } from '../../workspace/workspaces/useActiveWorkspace';
import { useRealtimeConnection } from './useRealtimeConnection';

/** Mounted once by the shell: keeps the live connection of the session. */
export function RealtimeConnectionHost() {
  const { activeId } = useActiveWorkspace();
  useRealtimeConnection(activeId);
  return null;
}

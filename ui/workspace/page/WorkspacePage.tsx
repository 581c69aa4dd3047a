import { useEffect } from 'react';
import { AppLayout } from '../../shell/layout/AppLayout';
import { useWorkspacePageModel } from './useWorkspacePageModel';

export const WORKSPACE_READY_MARK = 'kelu-workspace-ready';
let readyMarked = false;

/** The main page at "/": the window drawn from one page model. */
export function WorkspacePage({ isBootstrapping = false }: { isBootstrapping?: boolean }) {
  const model = useWorkspacePageModel(isBootstrapping);
  const loaded = !isBootstrapping && model.workspace != null;
  // Once per page load, the first frame painted with a loaded workspace gets a performance mark:
  // the end of start-up as the app benchmark measures it.
  useEffect(() => {
    if (!loaded || readyMarked) return;
    readyMarked = true;
    requestAnimationFrame(() => setTimeout(() => performance.mark?.(WORKSPACE_READY_MARK), 0));
  }, [loaded]);
  return <AppLayout model={model} />;
}

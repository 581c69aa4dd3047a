import { useEffect } from 'react';
import { preloadLazyParts } from '../../base/common/lazyPart';
import { markNextPaintOnce } from '../../base/common/paintedMark';
import { AppLayout } from './AppLayout';
import { useWorkspacePageModel } from '../../workspace/page/useWorkspacePageModel';

export const WORKSPACE_READY_MARK = 'kelu-workspace-ready';
/** After the first screen, the chunks of the parts it does not show are loaded in the background. */
export const PRELOAD_AFTER_MS = 1000;

/** The main page at "/": the window drawn from one page model. */
export function WorkspacePage({ isBootstrapping = false }: { isBootstrapping?: boolean }) {
  const model = useWorkspacePageModel(isBootstrapping);
  const loaded = !isBootstrapping && model.workspace != null;
  // Once per page load, the first frame painted with a loaded workspace gets a performance mark:
  // the end of start-up as the app benchmark measures it.
  useEffect(() => {
    if (loaded && markNextPaintOnce(WORKSPACE_READY_MARK)) setTimeout(preloadLazyParts, PRELOAD_AFTER_MS);
  }, [loaded]);
  return <AppLayout model={model} />;
}

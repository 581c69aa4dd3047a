import { AppLayout } from '../../shell/layout/AppLayout';
import { useWorkspacePageModel } from './useWorkspacePageModel';

/** The main page at "/": the window drawn from one page model. */
export function WorkspacePage({ isBootstrapping = false }: { isBootstrapping?: boolean }) {
  const model = useWorkspacePageModel(isBootstrapping);
  return <AppLayout model={model} />;
}

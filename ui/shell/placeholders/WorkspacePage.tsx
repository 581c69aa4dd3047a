import { PlaceholderScreen } from './PlaceholderScreen';
import { SendWorkbench } from './SendWorkbench';

// Stand-in for the workspace page (tree, tabs, editor and response panel).
export function WorkspacePage({ isBootstrapping }: { isBootstrapping: boolean }) {
  if (!isBootstrapping) return <SendWorkbench />;
  return (
    <PlaceholderScreen testId="workspace-page" title="Workspace">
      Loading your workspaces…
    </PlaceholderScreen>
  );
}

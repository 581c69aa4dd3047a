import { PlaceholderScreen } from './PlaceholderScreen';

// Stand-in for the workspace page (tree, tabs, editor and response panel).
export function WorkspacePage({ isBootstrapping }: { isBootstrapping: boolean }) {
  return (
    <PlaceholderScreen testId="workspace-page" title="Workspace">
      {isBootstrapping ? 'Loading your workspaces…' : 'The workspace page is mounted here.'}
    </PlaceholderScreen>
  );
}

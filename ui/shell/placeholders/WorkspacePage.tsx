import { useState } from 'react';
import { dispatchAppEvent, OPEN_ONBOARDING_TOUR_EVENT } from '../appEvents';
import { SettingsModal } from '../settings/SettingsModal';
import { PlaceholderScreen } from './PlaceholderScreen';

// Stand-in for the workspace page (tree, tabs, editor and response panel). Until the real header
// lands it carries the two tour targets at its corners and opens Settings from its account button.
export function WorkspacePage({ isBootstrapping }: { isBootstrapping: boolean }) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  return (
    <PlaceholderScreen testId="workspace-page" title="Workspace">
      {isBootstrapping ? 'Loading your workspaces…' : 'The workspace page is mounted here.'}
      <br />
      <button type="button" className="pm-btn" data-tour="workspace-switcher">
        Workspace
      </button>{' '}
      <button type="button" className="pm-btn" data-tour="account-menu" onClick={() => setSettingsOpen(true)}>
        Settings
      </button>
      <SettingsModal
        isOpen={settingsOpen}
        onClose={() => setSettingsOpen(false)}
        onStartOnboarding={() => dispatchAppEvent(OPEN_ONBOARDING_TOUR_EVENT)}
      />
    </PlaceholderScreen>
  );
}

import type { ReactNode } from 'react';

// Stand-ins for the update flow: the provider of the self-update and server version check state,
// and the host of their two dialogs (software update and installer download).
export function AppUpdaterProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function UpdateDialogsHost() {
  return null;
}

// Stand-ins for the update controls of the account menu and the toolbar.
export function CheckForUpdatesButton(_props: { className?: string; onCheckStart?: () => void }) {
  return null;
}

export function InstalledVersionBadge() {
  return null;
}

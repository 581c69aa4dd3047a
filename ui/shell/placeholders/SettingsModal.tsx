// Stand-in for the settings dialog opened from the account menu.
export function SettingsModal(_props: { isOpen: boolean; onClose: () => void; onStartOnboarding: () => void }) {
  return null;
}

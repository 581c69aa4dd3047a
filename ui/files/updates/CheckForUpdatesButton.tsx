import { Download } from 'lucide-react';
import { useRef } from 'react';
import { isDesktopShell } from '../../base/native';
import { useApiAppVersionCheck } from './apiVersionCheckState';
import { useAppUpdater } from './selfUpdateState';
import './updates.css';

export const checkUpdatesButtonClass = 'kelu-check-updates';

export type CheckForUpdatesButtonProps = {
  className?: string;
  onCheckStart?: () => void;
};

export function CheckForUpdatesButton({
  className = checkUpdatesButtonClass,
  onCheckStart,
}: CheckForUpdatesButtonProps) {
  const selfUpdate = useAppUpdater();
  const releaseList = useApiAppVersionCheck();
  // The continuation reads the latest states even after the menu (and this button) is gone.
  const latest = useRef({ selfUpdate, releaseList });
  latest.current = { selfUpdate, releaseList };
  if (!isDesktopShell()) return null;

  const checking = releaseList.phase === 'checking';
  const version = releaseList.currentVersion;
  const press = () => {
    onCheckStart?.();
    const { selfUpdate: signed, releaseList: list } = latest.current;
    void (async () => {
      const outcome = await signed.checkForUpdate({ deferError: true });
      if (outcome?.kind === 'available') return;
      // No signed update (or the signed check failed): the release list may still offer one.
      const offered = await list.checkForUpdate();
      if (outcome?.kind === 'error' && !offered && !outcome.notPublished) signed.showError(outcome.message);
    })();
  };

  return (
    <button type="button" className={className} disabled={checking} onClick={press}>
      {checking ? <span className="pm-spinner" aria-hidden /> : <Download size={14} aria-hidden />}
      {checking ? 'Checking for updates…' : `Check for updates${version ? ` (v${version})` : ''}`}
    </button>
  );
}

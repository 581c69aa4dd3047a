import { useInstalledVersion } from '../../base/installedVersion';
import './updates.css';

export function InstalledVersionBadge() {
  const version = useInstalledVersion();
  if (!version) return null;
  return (
    <span className="kelu-version-badge" title="Installed app version">
      v{version}
    </span>
  );
}

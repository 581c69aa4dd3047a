// The start of the interface. The imports run in this order on purpose: the settings store reads
// its record, the query cache is created and the cloud client picks its transport before anything
// else; the rest runs in startInterface.
import { getAppSettings } from '../settings/appSettingsStore';
import { queryClient } from '../../cloud/query/queryClient';
import '../../cloud/api/apiClient';
import buildSettings from 'virtual:kelu-build-config';
import { installAutomationProbe } from '../../cloud/query/automationProbe';
import { getMemberToken, loadMemberSession } from '../../cloud/session/memberSession';
import { CREDENTIAL_READ_TIMEOUT_MS } from '../credentials';
import { installDesktopGuards } from '../guards/desktopGuards';
import { prefetchWorkspacePage } from './startPrefetch';
import { isDesktopShell } from '../native';
import { hydrateResponseDisplayStore } from '../placeholders/stores';
import { loadCustomProxyPassword } from '../settings/proxyPassword';
import { applyStoredTheme } from '../theme/themePreference';
import { installRejectionFilter, startCrashReporting } from './crashReporting';

function currentSecrets(): string[] {
  const secrets = [getAppSettings().customProxyPassword];
  const token = getMemberToken();
  if (token) secrets.push(token);
  return secrets.filter((s) => s !== '');
}

/** The window opens on "index.html"; the router knows that page as "/". */
function normaliseStartPath(): void {
  if (window.location.pathname === '/index.html') {
    window.history.replaceState(window.history.state, '', `/${window.location.search}${window.location.hash}`);
  }
}

/** Runs the boot steps up to the first render; resolves when the interface may be drawn. */
export async function startInterface(): Promise<void> {
  normaliseStartPath();
  if (isDesktopShell()) hydrateResponseDisplayStore();
  startCrashReporting({ dsn: buildSettings.sentryDsn, release: buildSettings.appVersion, secrets: currentSecrets });
  applyStoredTheme();
  installDesktopGuards();
  installRejectionFilter();
  installAutomationProbe();
  if (isDesktopShell()) {
    // Both loaders absorb a failing or silent credential store themselves; the race only makes
    // sure that no loader can hold the first render back for longer than a store read may take.
    // The workspace page's requests leave as soon as the session is read, beside the first render.
    const session = loadMemberSession()
      .catch(() => {})
      .then(() => void prefetchWorkspacePage(queryClient).catch(() => {}));
    const loaders = Promise.all([session, loadCustomProxyPassword()]);
    await Promise.race([loaders, new Promise((resolve) => setTimeout(resolve, CREDENTIAL_READ_TIMEOUT_MS + 500))]);
  }
}

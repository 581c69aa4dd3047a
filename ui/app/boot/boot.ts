// The start of the interface. The imports run in this order on purpose: the settings store reads
// its record, the query cache is created and the cloud client picks its transport before anything
// else; the rest runs in startInterface.
import { getAppSettings } from '../../base/settings/appSettingsStore';
import { queryClient } from '../../cloud/query/queryClient';
import '../../cloud/api/apiClient';
import buildSettings from 'virtual:kelu-build-config';
import { installAutomationProbe } from '../../cloud/query/automationProbe';
import { getMemberToken, loadMemberSession } from '../../cloud/session/memberSession';
import { beginStartRecording, endStartRecording } from '../../cloud/api/startRequests';
import { CREDENTIAL_READ_TIMEOUT_MS } from '../../base/credentials';
import { installDesktopGuards } from '../../base/guards/desktopGuards';
import { prefetchWorkspacePage } from './startPrefetch';
import { isDesktopShell } from '../../base/native';
import { hydrateResponseDisplayStore } from '../../workspace/response/useResponseDisplayStore';
import { loadCustomProxyPassword } from '../settings/proxyPassword';
import { applyStoredTheme } from '../../base/theme/themePreference';
import { installRejectionFilter, startCrashReporting } from './crashReporting';
import { LazyWorkspacePage } from './lazyWorkspacePage';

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

/**
 * How long the first render waits for the workspace page's data: enough for a near server, short
 * enough that a far one still gets the loading screen at once.
 */
export const FIRST_RENDER_HOLD_MS = 400;

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Readies the type faces while the first render waits. The interface's own faces swap in when
 * loaded ("font-display: swap"), which would lay out and paint the first frame twice.
 * public/start-faces.js has begun loading them and has read the system's font list (read on the
 * first text in any face) while the script was still arriving.
 */
function prepareFaces(): Promise<void> {
  try {
    // Asking the font set again costs about 5 ms of the main thread even for loaded faces.
    const started = (window as { __keluStartFaces?: Promise<unknown> }).__keluStartFaces;
    if (started) return started.then(() => {});
    const fonts = document.fonts;
    if (!fonts) return Promise.resolve();
    return Promise.all([400, 500, 600, 700].map((weight) => fonts.load(`${weight} 13px PlusJakartaSans`))).then(
      () => {},
      () => {},
    );
  } catch {
    return Promise.resolve();
  }
}

/**
 * Signed out in the shell, the first render draws the sign-in page itself rather than the home
 * page that would send there at once.
 */
export function openSignInWhenSignedOut(): void {
  if (isDesktopShell() && !getMemberToken() && window.location.pathname === '/') {
    window.history.replaceState(null, '', '/login');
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
    const faces = prepareFaces();
    // Signed in, the first render also waits for the workspace page's chunk (on its way since
    // the script began when the last start showed that page: earlyChunks.ts).
    let workspacePage: Promise<unknown> = Promise.resolve();
    beginStartRecording();
    // Both loaders absorb a failing or silent credential store themselves; the race only makes
    // sure that no loader can hold the first render back for longer than a store read may take.
    // The workspace page's requests leave as soon as the session is read.
    let prefetched: Promise<void> = Promise.resolve();
    const session = loadMemberSession()
      .catch(() => {})
      .then(() => {
        prefetched = prefetchWorkspacePage(queryClient).catch(() => {});
        if (getMemberToken()) workspacePage = LazyWorkspacePage.load().catch(() => {});
      });
    const loaders = Promise.all([session, loadCustomProxyPassword()]);
    await Promise.race([loaders, delay(CREDENTIAL_READ_TIMEOUT_MS + 500)]);
    // A workspace that arrives within the hold is drawn in the first render, which then costs
    // one mount instead of the loading screen's and the workspace's one after the other.
    await Promise.race([Promise.all([prefetched, faces, workspacePage]), delay(FIRST_RENDER_HOLD_MS)]);
    // What the first render waited for is sent early at the next start.
    endStartRecording();
  }
}

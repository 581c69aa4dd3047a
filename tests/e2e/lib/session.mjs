// The set-up most end-to-end files share: localcloud on the port the app was built for, a member,
// the app launched and signed in before the tests; everything stopped after them.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { launchApp } from './app.mjs';
import { startLocalCloud } from './localcloud.mjs';
import { signIn } from './workbench.mjs';

const config = JSON.parse(readFileSync(join(resolve(import.meta.dirname, '../../..'), 'config/app.json'), 'utf8'));

/** The cloud address the app under test talks to (the build's, unless the run names another). */
export const apiBase = new URL(process.env.KELU_API_BASE_URL || config.build.apiBaseUrl);

/**
 * Registers the file's (or the describe block's) `before` and `after` hooks and gives an object
 * they fill in: `cloud`, `member` ({ user, token }), `app`, and `workspaceId` (the member's first
 * workspace, once signed in). Hooks the caller registers afterwards run after these.
 *
 * @param {{ mobile?: string, profile?: object, cloud?: object, launch?: object,
 *   beforeLaunch?: (s: object) => Promise<void> | void, window?: object, dark?: boolean, signIn?: false | object }} [options]
 *   `beforeLaunch` runs once the member exists and before the app starts; `dark` starts in the dark theme;
 *   `signIn: false` leaves the app on the sign-in page, an object is passed on to `signIn`.
 */
export function useSignedInApp(options = {}) {
  const stops = [];
  const s = {
    cloud: null,
    member: null,
    app: null,
    workspaceId: null,
    /** Stops `thing` (anything with `stop()`) after the tests, before the app and the cloud; gives it back. */
    own(thing) {
      stops.push(() => thing?.stop());
      return thing;
    },
  };
  before(async () => {
    s.cloud = await startLocalCloud({ port: Number(apiBase.port), ...options.cloud });
    if (options.mobile) s.member = await s.cloud.createMember(options.mobile, options.profile);
    await options.beforeLaunch?.(s);
    s.app = await launchApp(options.launch);
    if (options.window) await s.app.setWindowRect(options.window);
    if (options.dark) await s.app.exec("localStorage.setItem('kelu-theme', 'dark'); location.reload();");
    if (!options.mobile || options.signIn === false) return;
    await signIn(s.app, s.cloud, options.mobile, options.signIn);
    const list = await s.app.waitFor(() => s.app.exec("return window.__keluCloud.data(['workspaces']) ?? null"), {
      message: 'the workspace list',
    });
    s.workspaceId = list.workspaces[0].id;
  });
  after(async () => {
    // The Secret Service is shared by every file of the run: the next one starts signed out.
    for (const name of ['memberSession', 'customProxyPassword']) {
      await s.app?.invoke('delete_credential_cmd', { name }).catch(() => {});
    }
    await s.app?.quit();
    for (const stop of stops.reverse()) await stop();
    await s.cloud?.stop();
  });
  return s;
}

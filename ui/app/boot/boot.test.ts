import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const env = vi.hoisted(() => ({
  desktop: true,
  token: null as string | null,
  order: [] as string[],
  memberLoad: () => Promise.resolve(),
  passwordLoad: () => Promise.resolve(),
  pageData: (): unknown => undefined,
  prefetch: (): Promise<unknown> => Promise.resolve(env.pageData()),
}));

vi.mock('../../base/native', () => ({ isDesktopShell: () => env.desktop, invoke: vi.fn() }));
vi.mock('virtual:kelu-build-config', () => ({ default: { sentryDsn: '', appVersion: '1.0.7' } }));
vi.mock('../../cloud/api/apiClient', () => ({}));
vi.mock('../../cloud/session/memberSession', () => ({
  getMemberToken: () => env.token,
  loadMemberSession: () => (env.order.push('member token'), env.memberLoad()),
}));
vi.mock('../settings/proxyPassword', () => ({
  loadCustomProxyPassword: () => (env.order.push('proxy password'), env.passwordLoad()),
}));
vi.mock('../../workspace/response/useResponseDisplayStore', () => ({
  hydrateResponseDisplayStore: () => env.order.push('display store'),
}));
vi.mock('./crashReporting', () => ({
  startCrashReporting: () => env.order.push('crash reporting'),
  installRejectionFilter: () => env.order.push('rejection filter'),
}));
vi.mock('../../base/theme/themePreference', () => ({ applyStoredTheme: () => env.order.push('theme') }));
vi.mock('../../base/guards/desktopGuards', () => ({ installDesktopGuards: () => env.order.push('guards') }));
vi.mock('./startPrefetch', () => ({
  prefetchWorkspacePage: () => (env.order.push('prefetch'), env.prefetch()),
}));
vi.mock('../../cloud/query/automationProbe', () => ({ installAutomationProbe: () => env.order.push('probe') }));

import { FIRST_RENDER_HOLD_MS, openSignInWhenSignedOut, startInterface } from './boot';

beforeEach(() => {
  env.desktop = true;
  env.token = null;
  env.order = [];
  env.memberLoad = () => Promise.resolve();
  env.passwordLoad = () => Promise.resolve();
  env.pageData = () => undefined;
  env.prefetch = () => Promise.resolve(env.pageData());
  window.history.replaceState(null, '', '/');
});
afterEach(() => vi.useRealTimers());

describe('startInterface', () => {
  it('runs the boot steps in order and waits for both secrets', async () => {
    let release!: () => void;
    env.memberLoad = () => new Promise<void>((r) => (release = r));
    let done = false;
    const boot = startInterface().then(() => (done = true));
    await Promise.resolve();
    expect(env.order).toEqual([
      'display store',
      'crash reporting',
      'theme',
      'guards',
      'rejection filter',
      'probe',
      'member token',
      'proxy password',
    ]);
    await new Promise((r) => setTimeout(r, 0));
    expect(done).toBe(false);
    release();
    await boot;
    expect(done).toBe(true);
    // The page's requests leave once the session is read.
    expect(env.order.at(-1)).toBe('prefetch');
  });

  it('does not let a silent credential store hold the first render back', async () => {
    vi.useFakeTimers();
    env.memberLoad = () => new Promise<void>(() => {});
    let done = false;
    void startInterface().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(3000);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(500);
    expect(done).toBe(true);
  });

  it.each([
    ['arrives within the hold', 150, 150],
    ['is slower than the hold', 5000, FIRST_RENDER_HOLD_MS],
    ['fails', -1, 0],
  ])('first render when the workspace page data %s', async (_, arrivesMs, renderedMs) => {
    vi.useFakeTimers();
    env.prefetch = () =>
      arrivesMs < 0 ? Promise.reject(new Error('offline')) : new Promise((resolve) => setTimeout(resolve, arrivesMs));
    let done = false;
    void startInterface().then(() => (done = true));
    if (renderedMs > 0) {
      await vi.advanceTimersByTimeAsync(renderedMs - 1);
      expect(done).toBe(false);
    }
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it('a failing session load still renders', async () => {
    env.memberLoad = () => Promise.reject(new Error('store failed'));
    await expect(startInterface()).resolves.toBeUndefined();
  });

  it('outside the desktop shell skips the display store and the secrets', async () => {
    env.desktop = false;
    await startInterface();
    expect(env.order).toEqual(['crash reporting', 'theme', 'guards', 'rejection filter', 'probe']);
  });

  it('opens the start page "index.html" as "/"', async () => {
    window.history.replaceState(null, '', '/index.html?x=1#h');
    await startInterface();
    expect(window.location.pathname + window.location.search + window.location.hash).toBe('/?x=1#h');
  });
});

describe('openSignInWhenSignedOut', () => {
  it('starts a signed-out shell on the sign-in page, and leaves a session or another page be', () => {
    openSignInWhenSignedOut();
    expect(window.location.pathname).toBe('/login');

    window.history.replaceState(null, '', '/');
    env.token = 'member-token';
    openSignInWhenSignedOut();
    expect(window.location.pathname).toBe('/');

    env.token = null;
    window.history.replaceState(null, '', '/export-docs');
    openSignInWhenSignedOut();
    expect(window.location.pathname).toBe('/export-docs');

    window.history.replaceState(null, '', '/');
    env.desktop = false;
    openSignInWhenSignedOut();
    expect(window.location.pathname).toBe('/');
  });
});

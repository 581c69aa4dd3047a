import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// A credential store behind the mocked bridge: entries by name, or a failure mode.
const host = vi.hoisted(() => ({
  desktop: true,
  entries: new Map<string, string>(),
  mode: 'ok' as 'ok' | 'fail' | 'hang' | 'fail-writes',
  calls: [] as { cmd: string; args: Record<string, unknown> }[],
}));

vi.mock('../../base/native', () => ({
  isDesktopShell: () => host.desktop,
  invoke: (cmd: string, args: Record<string, unknown> = {}) => {
    host.calls.push({ cmd, args });
    if (host.mode === 'hang') return new Promise(() => {});
    if (host.mode === 'fail') return Promise.reject('No credential store');
    const name = String(args.name);
    switch (cmd) {
      case 'read_credential_cmd':
        return Promise.resolve(host.entries.get(name) ?? null);
      case 'write_credential_cmd':
        if (host.mode === 'fail-writes') return Promise.reject('Cannot store the credential');
        host.entries.set(name, String(args.secret));
        return Promise.resolve(null);
      case 'delete_credential_cmd':
        host.entries.delete(name);
        return Promise.resolve(null);
    }
    return Promise.reject(`Command ${cmd} not found`);
  },
}));

const KEY = 'kelu-app-settings';
const ENTRY = 'customProxyPassword';

async function boot(record?: object) {
  if (record) localStorage.setItem(KEY, JSON.stringify(record));
  vi.resetModules();
  const store = await import('../../base/settings/appSettingsStore');
  const { loadCustomProxyPassword } = await import('./proxyPassword');
  return { ...store, loadCustomProxyPassword };
}

const flush = () => new Promise((r) => setTimeout(r, 0));
const recordText = () => localStorage.getItem(KEY) ?? '';

beforeEach(() => {
  localStorage.clear();
  host.desktop = true;
  host.entries.clear();
  host.mode = 'ok';
  host.calls = [];
});
afterEach(() => vi.useRealTimers());

describe('custom proxy password', () => {
  it('is loaded from the credential store before the first render', async () => {
    host.entries.set(ENTRY, 'from-store');
    const s = await boot({ state: { customProxyUrl: 'http://p:1' }, version: 4 });
    await s.loadCustomProxyPassword();
    expect(s.getAppSettings().customProxyPassword).toBe('from-store');
  });

  const legacy = (version: number) => ({
    state: { customProxyUrl: 'http://p:1', customProxyPassword: 'old-pw' },
    version,
  });

  it.each([3, 4])(
    'moves a version-%i record password into an empty store and rewrites the record without it',
    async (version) => {
      const s = await boot(legacy(version));
      expect(recordText()).not.toContain('old-pw');
      expect(s.getAppSettings().customProxyPassword).toBe('old-pw');
      await s.loadCustomProxyPassword();
      await flush();
      expect(host.entries.get(ENTRY)).toBe('old-pw');
      expect(s.getAppSettings().customProxyPassword).toBe('old-pw');
      expect(JSON.parse(recordText()).state.customProxyUrl).toBe('http://p:1');
    },
  );

  it('keeps the password the store already holds over a legacy one', async () => {
    host.entries.set(ENTRY, 'newer');
    const s = await boot(legacy(4));
    await s.loadCustomProxyPassword();
    await flush();
    expect(host.entries.get(ENTRY)).toBe('newer');
    expect(s.getAppSettings().customProxyPassword).toBe('newer');
  });

  it('a failing store gives an empty password', async () => {
    host.mode = 'fail';
    const s = await boot({ state: {}, version: 4 });
    await s.loadCustomProxyPassword();
    expect(s.getAppSettings().customProxyPassword).toBe('');
  });

  it('a store that does not answer counts as failed after about 3 seconds', async () => {
    vi.useFakeTimers();
    host.mode = 'hang';
    const s = await boot({ state: {}, version: 4 });
    let done = false;
    void s.loadCustomProxyPassword().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(2999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
    expect(s.getAppSettings().customProxyPassword).toBe('');
  });

  it('a legacy password that cannot be moved stays in memory and never returns to local storage', async () => {
    host.mode = 'fail-writes';
    const s = await boot(legacy(3));
    await s.loadCustomProxyPassword();
    await flush();
    expect(s.getAppSettings().customProxyPassword).toBe('old-pw');
    expect(host.entries.has(ENTRY)).toBe(false);
    s.useAppSettingsStore.getState().setMcpEnabled(true);
    expect(recordText()).not.toContain('old-pw');
  });

  it('is written on every change and removed when cleared', async () => {
    const s = await boot();
    await s.loadCustomProxyPassword();
    const apply = s.useAppSettingsStore.getState().applyCustomProxy;
    apply({ url: 'http://p:1', username: 'u', password: 'pw1' });
    await flush();
    expect(host.entries.get(ENTRY)).toBe('pw1');
    expect(recordText()).not.toContain('pw1');
    apply({ url: 'http://p:1', username: 'u', password: 'pw1' }); // unchanged: no write
    apply({ url: '', username: '', password: '' });
    await flush();
    expect(host.entries.has(ENTRY)).toBe(false);
    expect(host.calls.filter((c) => c.cmd !== 'read_credential_cmd').map((c) => c.cmd)).toEqual([
      'write_credential_cmd',
      'delete_credential_cmd',
    ]);
  });

  it('does nothing outside the desktop shell', async () => {
    host.desktop = false;
    const s = await boot();
    await s.loadCustomProxyPassword();
    expect(host.calls).toEqual([]);
  });
});

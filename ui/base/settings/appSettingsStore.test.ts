import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  desktop: true,
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));

vi.mock('../native', () => ({
  isDesktopShell: () => native.desktop,
  invoke: native.invoke,
}));

const KEY = 'kelu-app-settings';

const DEFAULTS = {
  useSystemProxyForRequests: false,
  useSystemProxyForApp: false,
  customProxyUrl: '',
  customProxyUsername: '',
  customProxyPassword: '',
  logTimezone: 'UTC',
  mcpEnabled: false,
};

async function loadStore() {
  vi.resetModules();
  return import('./appSettingsStore');
}

function storedRecord(): unknown {
  const text = localStorage.getItem(KEY);
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

beforeEach(() => {
  localStorage.clear();
  native.desktop = true;
  native.invoke.mockReset();
});

describe('settings record at start-up', () => {
  const proxy = { customProxyUrl: 'http://127.0.0.1:3128', customProxyUsername: 'bob' };
  const cases: {
    name: string;
    stored: string | null;
    settings: Partial<typeof DEFAULTS>;
    written: unknown;
    colorThemeRemoved?: boolean;
  }[] = [
    { name: 'nothing stored', stored: null, settings: {}, written: null },
    { name: 'text that is not JSON', stored: '{oops', settings: {}, written: '{oops' },
    { name: 'JSON that is not a record', stored: '[1,2]', settings: {}, written: [1, 2] },
    {
      name: 'version 1 with only useSystemProxy',
      stored: JSON.stringify({ state: { useSystemProxy: true }, version: 1 }),
      settings: { useSystemProxyForRequests: true },
      written: { state: { ...withoutPassword(DEFAULTS), useSystemProxyForRequests: true }, version: 4 },
      colorThemeRemoved: true,
    },
    {
      name: 'version 1 where the new field wins over useSystemProxy',
      stored: JSON.stringify({ state: { useSystemProxy: true, useSystemProxyForRequests: false }, version: 1 }),
      settings: {},
      written: { state: withoutPassword(DEFAULTS), version: 4 },
      colorThemeRemoved: true,
    },
    {
      name: 'version 3 with MCP on and a custom proxy',
      stored: JSON.stringify({
        state: { ...proxy, mcpEnabled: true, logTimezone: '', useSystemProxyForApp: true },
        version: 3,
      }),
      settings: { ...proxy, logTimezone: '', useSystemProxyForApp: true },
      written: {
        state: { ...withoutPassword(DEFAULTS), ...proxy, logTimezone: '', useSystemProxyForApp: true },
        version: 4,
      },
      colorThemeRemoved: false,
    },
    {
      name: 'version 3 whose state is junk',
      stored: JSON.stringify({ state: 'junk', version: 3 }),
      settings: {},
      written: { state: withoutPassword(DEFAULTS), version: 4 },
    },
    {
      name: 'version 4 without logTimezone',
      stored: JSON.stringify({ state: { mcpEnabled: true, customProxyUrl: 'socks5://h:1' }, version: 4 }),
      settings: { mcpEnabled: true, customProxyUrl: 'socks5://h:1' },
      written: { state: { mcpEnabled: true, customProxyUrl: 'socks5://h:1' }, version: 4 },
    },
    {
      name: 'version 4 with ill-typed members',
      stored: JSON.stringify({ state: { mcpEnabled: 'yes', logTimezone: 7, useSystemProxyForApp: true }, version: 4 }),
      settings: { useSystemProxyForApp: true },
      written: { state: { mcpEnabled: 'yes', logTimezone: 7, useSystemProxyForApp: true }, version: 4 },
    },
    {
      name: 'no numeric version',
      stored: JSON.stringify({ state: { logTimezone: 'Asia/Tokyo' } }),
      settings: { logTimezone: 'Asia/Tokyo' },
      written: { state: { logTimezone: 'Asia/Tokyo' } },
    },
  ];

  it.each(cases)('$name', async ({ stored, settings, written, colorThemeRemoved }) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    localStorage.setItem('kelu-color-theme', 'dark');
    const { getAppSettings } = await loadStore();
    expect(getAppSettings()).toEqual({ ...DEFAULTS, ...settings });
    expect(storedRecord() ?? null).toEqual(written);
    if (colorThemeRemoved !== undefined) {
      expect(localStorage.getItem('kelu-color-theme')).toBe(colorThemeRemoved ? null : 'dark');
    }
  });
});

function withoutPassword(s: typeof DEFAULTS) {
  const { customProxyPassword: _dropped, ...rest } = s;
  void _dropped;
  return rest;
}

describe('actions', () => {
  it('persist the whole record at once, never the password', async () => {
    const { useAppSettingsStore, getAppSettings } = await loadStore();
    const s = useAppSettingsStore.getState();
    s.applyCustomProxy({ url: 'http://p:8080', username: 'u', password: 'secret' });
    s.setUseSystemProxyForApp(true);
    s.setLogTimezone('Europe/London');
    expect(storedRecord()).toEqual({
      state: {
        ...withoutPassword(DEFAULTS),
        customProxyUrl: 'http://p:8080',
        customProxyUsername: 'u',
        useSystemProxyForApp: true,
        logTimezone: 'Europe/London',
      },
      version: 4,
    });
    expect(localStorage.getItem(KEY)).not.toContain('secret');
    expect(getAppSettings().customProxyPassword).toBe('secret');
  });

  it('getAppSettings is a plain copy of the seven fields', async () => {
    const { useAppSettingsStore, getAppSettings } = await loadStore();
    const copy = getAppSettings();
    expect(Object.keys(copy).sort()).toEqual(Object.keys(DEFAULTS).sort());
    copy.mcpEnabled = true;
    expect(useAppSettingsStore.getState().mcpEnabled).toBe(false);
  });

  it('keep working when local storage throws', async () => {
    const get = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const set = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    try {
      const { useAppSettingsStore, getAppSettings } = await loadStore();
      useAppSettingsStore.getState().setMcpEnabled(true);
      expect(getAppSettings().mcpEnabled).toBe(true);
    } finally {
      get.mockRestore();
      set.mockRestore();
    }
  });
});

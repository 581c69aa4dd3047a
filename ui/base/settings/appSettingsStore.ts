// The user's settings: one small store persisted in local storage under "kelu-app-settings".
// The custom proxy password never goes into that record; inside the desktop shell it lives in the
// operating system's credential store (see proxyPassword.ts), outside it cannot be set at all.
import { create } from 'zustand';
import { persist, type PersistStorage, type StorageValue } from 'zustand/middleware';
import { isPlainObject as isRecord } from '../values';

export const APP_SETTINGS_STORAGE_KEY = 'kelu-app-settings';
export const APP_SETTINGS_VERSION = 4;
/** Removed by the migration of records older than version 2. */
export const LEGACY_COLOR_THEME_KEY = 'kelu-color-theme';

export type AppSettings = {
  useSystemProxyForRequests: boolean;
  useSystemProxyForApp: boolean;
  customProxyUrl: string;
  customProxyUsername: string;
  customProxyPassword: string;
  logTimezone: string;
  mcpEnabled: boolean;
};

export type CustomProxyInput = { url: string; username: string; password: string };

export type AppSettingsActions = {
  setUseSystemProxyForRequests: (value: boolean) => void;
  setUseSystemProxyForApp: (value: boolean) => void;
  applyCustomProxy: (proxy: CustomProxyInput) => void;
  setLogTimezone: (zone: string) => void;
  setMcpEnabled: (value: boolean) => void;
};

export type AppSettingsState = AppSettings & AppSettingsActions;

export const DEFAULT_APP_SETTINGS: Readonly<AppSettings> = Object.freeze({
  useSystemProxyForRequests: false,
  useSystemProxyForApp: false,
  customProxyUrl: '',
  customProxyUsername: '',
  customProxyPassword: '',
  logTimezone: 'UTC',
  mcpEnabled: false,
});

const SETTING_KEYS = Object.keys(DEFAULT_APP_SETTINGS) as (keyof AppSettings)[];

type Persisted = Omit<AppSettings, 'customProxyPassword'>;

/** A stored member of the right type, else the fallback: readers never fail on odd shapes. */
function pick<K extends keyof AppSettings>(
  stored: Record<string, unknown>,
  key: K,
  fallback: AppSettings[K],
): AppSettings[K] {
  const value = stored[key];
  return typeof value === typeof DEFAULT_APP_SETTINGS[key] ? (value as AppSettings[K]) : fallback;
}

// A password found in a record written before it moved to the credential store. It is held here
// (and in the state) until the boot has moved it; the record itself is rewritten without it.
let legacyPassword = '';

export function takeLegacyProxyPassword(): string {
  const value = legacyPassword;
  legacyPassword = '';
  return value;
}

function noteLegacyPassword(stored: Record<string, unknown>): void {
  const value = stored.customProxyPassword;
  if (typeof value === 'string' && value !== '') legacyPassword = value;
}

/** The migration of a record of another version (pure apart from the legacy-key removal). */
export function migrateAppSettings(persisted: unknown, version: number): Partial<AppSettings> {
  const stored = isRecord(persisted) ? persisted : {};
  if (version < 2) {
    try {
      localStorage.removeItem(LEGACY_COLOR_THEME_KEY);
    } catch {
      // Storage that cannot be written keeps the old key; it is never read.
    }
  }
  noteLegacyPassword(stored);
  const d = DEFAULT_APP_SETTINGS;
  const legacyProxy = typeof stored.useSystemProxy === 'boolean' ? stored.useSystemProxy : d.useSystemProxyForRequests;
  return {
    ...d,
    useSystemProxyForRequests: pick(stored, 'useSystemProxyForRequests', legacyProxy),
    useSystemProxyForApp: pick(stored, 'useSystemProxyForApp', d.useSystemProxyForApp),
    customProxyUrl: pick(stored, 'customProxyUrl', d.customProxyUrl),
    customProxyUsername: pick(stored, 'customProxyUsername', d.customProxyUsername),
    customProxyPassword: pick(stored, 'customProxyPassword', d.customProxyPassword),
    logTimezone: pick(stored, 'logTimezone', d.logTimezone),
    // The MCP switch is not carried over from older records.
    mcpEnabled: d.mcpEnabled,
  };
}

/** Stored members laid over the current state, one by one; missing or ill-typed ones keep theirs. */
export function mergeAppSettings(persisted: unknown, current: AppSettingsState): AppSettingsState {
  if (!isRecord(persisted)) return current;
  noteLegacyPassword(persisted);
  const next = { ...current };
  for (const key of SETTING_KEYS) {
    (next as Record<string, unknown>)[key] = pick(persisted, key, current[key]);
  }
  return next;
}

export function persistedAppSettings(state: AppSettings): Persisted {
  return {
    useSystemProxyForRequests: state.useSystemProxyForRequests,
    useSystemProxyForApp: state.useSystemProxyForApp,
    customProxyUrl: state.customProxyUrl,
    customProxyUsername: state.customProxyUsername,
    logTimezone: state.logTimezone,
    mcpEnabled: state.mcpEnabled,
  };
}

// Local storage that cannot be read or written must never stop the interface: unreadable or
// non-JSON text reads as nothing stored, and a failed write keeps the value in memory only.
const safeLocalStorage: PersistStorage<Persisted> = {
  getItem(name) {
    let text: string | null;
    try {
      text = localStorage.getItem(name);
    } catch {
      return null;
    }
    if (text === null) return null;
    try {
      const value: unknown = JSON.parse(text);
      return isRecord(value) ? (value as unknown as StorageValue<Persisted>) : null;
    } catch {
      return null;
    }
  },
  setItem(name, value) {
    try {
      localStorage.setItem(name, JSON.stringify(value));
    } catch {
      // Kept in memory for this run.
    }
  },
  removeItem(name) {
    try {
      localStorage.removeItem(name);
    } catch {
      // Nothing to do.
    }
  },
};

function createAppSettingsStore() {
  const store = create<AppSettingsState>()(
    persist(
      (set) => ({
        ...DEFAULT_APP_SETTINGS,
        setUseSystemProxyForRequests: (value) => set({ useSystemProxyForRequests: value }),
        setUseSystemProxyForApp: (value) => set({ useSystemProxyForApp: value }),
        applyCustomProxy: ({ url, username, password }) =>
          set({ customProxyUrl: url, customProxyUsername: username, customProxyPassword: password }),
        setLogTimezone: (zone) => set({ logTimezone: zone }),
        setMcpEnabled: (value) => set({ mcpEnabled: value }),
      }),
      {
        name: APP_SETTINGS_STORAGE_KEY,
        version: APP_SETTINGS_VERSION,
        storage: safeLocalStorage,
        partialize: (state) => persistedAppSettings(state),
        migrate: (persisted, version) => migrateAppSettings(persisted, version) as AppSettingsState,
        merge: (persisted, current) => mergeAppSettings(persisted, current),
      },
    ),
  );
  // A version-4 record that still carries a password (written before the password rule) is
  // rewritten at once without it; the migration path has already rewritten its record.
  if (legacyPassword !== '') store.setState({});
  return store;
}

/** The settings store, created (and read from local storage) when this module loads. */
export const useAppSettingsStore = createAppSettingsStore();

/** A plain copy of the seven settings now, for code that runs outside a render. */
export function getAppSettings(): AppSettings {
  const state = useAppSettingsStore.getState();
  const copy = {} as Record<string, unknown>;
  for (const key of SETTING_KEYS) copy[key] = state[key];
  return copy as AppSettings;
}

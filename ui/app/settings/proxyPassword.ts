// The custom proxy password inside the desktop shell: loaded from the credential store before the
// first render, written back whenever the settings store's password changes.
import { deleteCredential, PROXY_PASSWORD_CREDENTIAL, readCredential, writeCredential } from '../../base/credentials';
import { isDesktopShell } from '../../base/native';
import { takeLegacyProxyPassword, useAppSettingsStore } from '../../base/settings/appSettingsStore';

let syncing = false;

function storePassword(password: string): void {
  const write =
    password === ''
      ? deleteCredential(PROXY_PASSWORD_CREDENTIAL)
      : writeCredential(PROXY_PASSWORD_CREDENTIAL, password);
  // A failed write keeps the password in memory for this run; it never falls back to local storage.
  write.catch(() => {});
}

/**
 * Loads the password from the credential store into the settings store and moves a password left
 * by an older settings record there. Never rejects: a failing or silent store gives an empty
 * password (or the legacy one, which stays in memory for the run when it cannot be moved).
 */
export async function loadCustomProxyPassword(): Promise<void> {
  if (!isDesktopShell()) return;
  const legacy = takeLegacyProxyPassword();
  let stored: string | null;
  try {
    stored = await readCredential(PROXY_PASSWORD_CREDENTIAL);
  } catch {
    stored = null;
  }
  let password = stored ?? '';
  if (password === '' && legacy !== '') {
    password = legacy;
    storePassword(legacy);
  }
  useAppSettingsStore.setState({ customProxyPassword: password });
  startPasswordSync();
}

function startPasswordSync(): void {
  if (syncing) return;
  syncing = true;
  useAppSettingsStore.subscribe((state, previous) => {
    if (state.customProxyPassword !== previous.customProxyPassword) storePassword(state.customProxyPassword);
  });
}

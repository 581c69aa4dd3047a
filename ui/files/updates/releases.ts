import type { AppVersionEntry } from '../../cloud/api/endpoints';
import { apiBaseUrl } from '../../cloud/api/apiBaseUrl';

export type { AppVersionEntry };
export type Platform = 'windows' | 'mac' | 'linux';

/** Local-storage key of the last version the user was told about. */
export const knownAppVersionKey = 'kelu-known-app-version';
export const silentVersionCheckDelayMs = 4000;
/** Used when the configured REST base cannot be parsed. */
export const apiOriginFallback = 'https://api.kelu.app';
const fallbackInstallerName = 'kelu-setup';

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

type Semver = { core: number[]; pre: string[] };

function parseSemver(raw: string): Semver | null {
  let v = raw.trim();
  if (/^v/i.test(v)) v = v.slice(1);
  const plus = v.indexOf('+');
  if (plus >= 0) v = v.slice(0, plus);
  const dash = v.indexOf('-');
  const core = dash >= 0 ? v.slice(0, dash) : v;
  const pre = dash >= 0 ? v.slice(dash + 1) : '';
  if (dash >= 0 && pre === '') return null;
  const parts = core.split('.');
  if (parts.length > 4 || parts.some((p) => !/^\d{1,15}$/.test(p))) return null;
  const ids = pre === '' ? [] : pre.split('.');
  if (ids.some((id) => id === '')) return null;
  return { core: parts.map(Number), pre: ids };
}

const collator = () => new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/**
 * Orders two version texts as semantic versions ("1.0.7-beta" before "1.0.7", "v1.0.0" before
 * "2.0.0", "1.0.10" after "1.0.9"); texts that are no version fall back to a numeric collation.
 */
export function compareVersions(a: string, b: string): number {
  const x = parseSemver(a);
  const y = parseSemver(b);
  if (!x || !y) return Math.sign(collator().compare(a, b));
  for (let i = 0; i < Math.max(x.core.length, y.core.length); i++) {
    const d = (x.core[i] ?? 0) - (y.core[i] ?? 0);
    if (d !== 0) return Math.sign(d);
  }
  if ((x.pre.length === 0) !== (y.pre.length === 0)) return x.pre.length === 0 ? 1 : -1;
  for (let i = 0; i < Math.min(x.pre.length, y.pre.length); i++) {
    const l = x.pre[i];
    const r = y.pre[i];
    const ln = /^\d+$/.test(l);
    const rn = /^\d+$/.test(r);
    if (ln && rn && Number(l) !== Number(r)) return Math.sign(Number(l) - Number(r));
    if (ln !== rn) return ln ? -1 : 1;
    if (!ln && l !== r) return l < r ? -1 : 1;
  }
  return Math.sign(x.pre.length - y.pre.length);
}

/** The first entry marked exactly "latest", else the one with the highest version (first wins). */
export function pickCandidateRelease(list: readonly AppVersionEntry[]): AppVersionEntry | null {
  if (list.length === 0) return null;
  const latest = list.find((e) => e.status === 'latest');
  if (latest) return latest;
  let best: AppVersionEntry | null = null;
  for (const entry of list) {
    const version = text(entry.version);
    // Entries without a version rank below every entry that has one.
    if (
      best === null ||
      (version !== '' && (text(best.version) === '' || compareVersions(version, text(best.version)) > 0))
    ) {
      best = entry;
    }
  }
  return best;
}

export function isNewerVersion(candidate: string | null | undefined, installed: string | null | undefined): boolean {
  if (!candidate || candidate.trim() === '') return false;
  if (!installed || installed.trim() === '') return true;
  return compareVersions(candidate, installed) > 0;
}

export function detectPlatform(): Platform {
  if (typeof navigator === 'undefined') return 'linux';
  const ua = (navigator.userAgent ?? '').toLowerCase();
  const platform = (navigator.platform ?? '').toLowerCase();
  if (ua.includes('win') || platform.includes('win')) return 'windows';
  if (ua.includes('mac') || platform.includes('mac')) return 'mac';
  return 'linux';
}

const platformMembers: Record<Platform, string[]> = {
  windows: ['windows_url', 'windowsUrl'],
  mac: ['mac_url', 'macos_url', 'macUrl'],
  linux: ['linux_url', 'linuxUrl'],
};

export function apiOrigin(): string {
  try {
    return new URL(apiBaseUrl.replace(/\/$/, '')).origin;
  } catch {
    return apiOriginFallback;
  }
}

export function downloadUrlForPlatform(entry: AppVersionEntry | null | undefined, platform: Platform): string {
  if (!entry) return '';
  const member = platformMembers[platform].map((m) => text(entry[m])).find((v) => v !== '') ?? '';
  const address = member.trim();
  if (address === '') return '';
  if (/^https?:\/\//i.test(address)) return address;
  return `${apiOrigin()}${address.startsWith('/') ? '' : '/'}${address}`;
}

/** The installer's file name from its address: a plain name, else "kelu-setup". */
export function installerFileName(address: string): string {
  let name: string;
  try {
    const path = new URL(address).pathname;
    name = decodeURIComponent(path.slice(path.lastIndexOf('/') + 1));
  } catch {
    return fallbackInstallerName;
  }
  name = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
  if (name === '' || name === '.' || name === '..' || name.includes(':')) return fallbackInstallerName;
  return name;
}

export function fileNameOfPath(path: string | null | undefined): string {
  if (!path) return '';
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? '';
}

export function readKnownAppVersion(): string | null {
  try {
    return window.localStorage.getItem(knownAppVersionKey);
  } catch {
    return null;
  }
}

export function saveKnownAppVersion(version: string): void {
  try {
    window.localStorage.setItem(knownAppVersionKey, version);
  } catch {
    // Without storage the version is simply offered again next time.
  }
}

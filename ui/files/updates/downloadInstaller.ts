import { Channel, invoke, isDesktopShell } from '../../base/native';
import { installerFileName } from './releases';

export type DownloadProgress = { loaded: number; total: number; percent: number };
export type ProgressCallback = (progress: DownloadProgress) => void;

// The shell's folder number of the user's Downloads folder.
const downloadsDirectory = 7;

function failureText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** Saves the installer: into Downloads inside the shell (its path), as a browser download (null). */
export async function downloadInstaller(address: string, onProgress: ProgressCallback): Promise<string | null> {
  if (!address || address.trim() === '') throw new Error('No download URL');
  if (isDesktopShell()) {
    try {
      return await downloadInstallerToDownloads(address, onProgress);
    } catch (e) {
      const t = failureText(e);
      throw new Error(t.includes('Download failed') ? t : `Could not download from update server. ${t}`, { cause: e });
    }
  }
  await downloadInstallerInBrowser(address, onProgress);
  return null;
}

/** "setup.exe", then "setup (1).exe", "setup (2).exe", ... */
export function numberedFileName(name: string, n: number): string {
  if (n === 0) return name;
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

const maxNameAttempts = 50;
const takenSuffix = 'already exists in the Downloads folder';

export async function downloadInstallerToDownloads(address: string, onProgress: ProgressCallback): Promise<string> {
  const name = installerFileName(address);
  const folder = await invoke<string>('plugin:path|resolve_directory', { directory: downloadsDirectory });
  // The native side never replaces a file the user has; it refuses before fetching anything.
  for (let n = 0; ; n++) {
    const path = await invoke<string>('plugin:path|join', { paths: [folder, numberedFileName(name, n)] });
    const channel = new Channel<DownloadProgress>((m) =>
      onProgress({ loaded: m.loaded, total: m.total, percent: m.percent }),
    );
    try {
      await invoke<number>('download_release', { url: address, destPath: path, onProgress: channel });
      return path;
    } catch (e) {
      const taken = typeof e === 'string' && e.endsWith(takenSuffix);
      if (!taken || n + 1 >= maxNameAttempts) throw e;
    } finally {
      channel.close();
    }
  }
}

function percentOf(loaded: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((loaded / total) * 100)) : 0;
}

function saveBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.rel = 'noopener';
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function downloadInstallerInBrowser(address: string, onProgress: ProgressCallback): Promise<void> {
  onProgress({ loaded: 0, total: 0, percent: 0 });
  const res = await fetch(address);
  if (!res.ok) throw new Error(`Download failed (${res.status})`);
  const total = Number(res.headers.get('Content-Length') ?? 0) || 0;
  const name = installerFileName(address);
  const reader = res.body?.getReader();
  if (!reader) {
    // No stream: read the body whole, so the file is still saved before "complete" is shown.
    const blob = await res.blob();
    saveBlob(blob, name);
    onProgress({ loaded: blob.size, total: blob.size, percent: 100 });
    return;
  }
  const chunks: BlobPart[] = [];
  let loaded = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (!value || value.length === 0) continue;
    chunks.push(value);
    loaded += value.length;
    onProgress({ loaded, total, percent: percentOf(loaded, total) });
  }
  saveBlob(new Blob(chunks), name);
  onProgress({ loaded, total: loaded, percent: 100 });
}

/** Shows a saved installer in the file manager; the dialog stays open. */
export async function revealSavedInstaller(path: string | null | undefined): Promise<void> {
  if (!path) return;
  await invoke('plugin:opener|reveal_item_in_dir', { path, paths: [path] });
}

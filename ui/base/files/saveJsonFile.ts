// Saving a JSON value into a file the user chooses: the save dialog and file write of the desktop
// shell, or a browser download outside it.
import { invoke, isDesktopShell } from '../native';

export type SaveFileResult = { status: 'saved'; path: string } | { status: 'cancelled' };

/** Two-space JSON, members in the value's own order, no final line break. */
export function jsonFileText(value: unknown): string {
  return JSON.stringify(value, null, 2) ?? 'null';
}

export function downloadJsonBlob(fileName: string, value: unknown): void {
  const blob = new Blob([jsonFileText(value)], { type: 'application/json' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(url);
  }
}

export async function saveJsonFile(fileName: string, value: unknown): Promise<SaveFileResult> {
  if (!isDesktopShell()) {
    downloadJsonBlob(fileName, value);
    return { status: 'saved', path: fileName };
  }
  const defaultPath = fileName.endsWith('.json') ? fileName : `${fileName}.json`;
  const path = await invoke<string | null>('plugin:dialog|save', {
    options: { defaultPath, filters: [{ name: 'JSON', extensions: ['json'] }] },
  });
  if (!path) return { status: 'cancelled' };
  await invoke('plugin:fs|write_text_file', { path, contents: jsonFileText(value) });
  return { status: 'saved', path };
}

// Local paths of multipart file rows. The cloud keeps only a file's name, so a path picked once is
// remembered per request and field for as long as the interface runs.

import { invoke, isDesktopShell } from '../../base/native';
import type { BodyFieldRow } from '../../model';

const rememberedPaths = new Map<string, string>();

function pathKey(requestId: string, key: string): string {
  return `${requestId}::${key.trim()}`;
}

function isBlankText(text: string | undefined): boolean {
  return text === undefined || text.trim() === '';
}

/** The file name of a path: the part after the last slash or backslash, else the text, else "file". */
export function multipartFileName(path: string): string {
  const tail = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  if (tail !== '') return tail;
  return path !== '' ? path : 'file';
}

export interface PickedFile {
  path: string;
  fileName: string;
}

/** Opens the shell's file dialog for one file; none when cancelled or outside the desktop shell. */
export async function pickMultipartFile(): Promise<PickedFile | undefined> {
  if (!isDesktopShell()) return undefined;
  const answer = await invoke<unknown>('plugin:dialog|open', { options: { multiple: false } });
  if (typeof answer !== 'string' || answer === '') return undefined;
  return { path: answer, fileName: multipartFileName(answer) };
}

export function rememberMultipartPath(requestId: string, row: Pick<BodyFieldRow, 'key'>, path: string): void {
  const trimmedPath = path.trim();
  if (trimmedPath === '' || row.key.trim() === '') return;
  rememberedPaths.set(pathKey(requestId, row.key), trimmedPath);
}

function withPath(row: BodyFieldRow, path: string): BodyFieldRow {
  return { ...row, filePath: path, value: isBlankText(row.value) ? multipartFileName(path) : row.value };
}

/** File rows without a path of their own take the one remembered for the request and key. */
export function attachRememberedFilePaths(
  requestId: string | null | undefined,
  rows: readonly BodyFieldRow[],
): BodyFieldRow[] {
  return rows.map((row) => {
    if (row.fieldType !== 'file') return row;
    if (!isBlankText(row.filePath)) return withPath(row, row.filePath as string);
    if (!requestId || row.key.trim() === '') return row;
    const remembered = rememberedPaths.get(pathKey(requestId, row.key));
    return remembered !== undefined ? withPath(row, remembered) : row;
  });
}

/** New file rows without a path take the path of an old file row with the same key. */
export function carryFilePaths(oldRows: readonly BodyFieldRow[], newRows: readonly BodyFieldRow[]): BodyFieldRow[] {
  const paths = new Map<string, string>();
  for (const row of oldRows) {
    if (row.fieldType !== 'file' || isBlankText(row.filePath) || row.key.trim() === '') continue;
    paths.set(row.key.trim(), (row.filePath as string).trim());
  }
  return newRows.map((row) => {
    if (row.fieldType !== 'file' || !isBlankText(row.filePath)) return row;
    const path = paths.get(row.key.trim());
    return path !== undefined ? withPath(row, path) : row;
  });
}

/** Why the rows cannot be sent: an enabled, keyed file row without a local path. */
export function missingFileMessage(rows: readonly BodyFieldRow[]): string | undefined {
  const row = rows.find((r) => r.enabled && r.key.trim() !== '' && r.fieldType === 'file' && isBlankText(r.filePath));
  if (!row) return undefined;
  const label = row.value.trim() || row.key.trim() || 'file';
  return `Cannot send file "${label}": click Browse and select the file on your computer (only the file name is stored on the server).`;
}

/** For tests: forget every remembered path. */
export function clearRememberedPaths(): void {
  rememberedPaths.clear();
}

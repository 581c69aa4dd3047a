// The rows of the environments editor and the save-all run: edits are kept locally and sent one
// after another, so the order in the cloud is the order on screen and a failure stops the run.

import { apiErrorMessage } from '../../cloud/api/envelope';
import { extractServerRecord } from '../../cloud/query/records';
import { toNumericId } from '../../model/ids';
import type { DeferredEnvSave } from './VariableInput';

export interface EnvironmentRow {
  /** Server id, or a negative temporary id for a row not saved yet. */
  id: number;
  name: string;
  value: string;
  origName: string;
  origValue: string;
}

export const rowChanged = (r: EnvironmentRow) => r.name !== r.origName || r.value !== r.origValue;

let lastTemporaryId = 0;
/** Minus the time in ms, kept unique when two come in the same millisecond. */
export function temporaryId(): number {
  lastTemporaryId = Math.min(-Date.now(), lastTemporaryId - 1);
  return lastTemporaryId;
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** Rows of the stored variables: the payload's records by ascending id; anything else gives none. */
export function rowsFromPayload(payload: string): EnvironmentRow[] {
  if (payload.trim() === '') return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(payload);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const rows: EnvironmentRow[] = [];
  for (const item of parsed) {
    if (typeof item !== 'object' || item === null) continue;
    const r = item as Record<string, unknown>;
    const id = toNumericId(r.id);
    if (id === undefined) continue;
    rows.push({ id, name: text(r.name), value: text(r.value), origName: text(r.name), origValue: text(r.value) });
  }
  return rows.sort((a, b) => a.id - b.id);
}

/**
 * The stored rows laid over the rows on screen. Clean rows take the stored values; a row with
 * unsaved edits keeps them (its originals move to the stored ones), and rows not saved yet stay at
 * the end. A stored variable that is gone takes its row with it; a created row still waiting under a
 * temporary id gives way to its stored record.
 */
export function mergeStoredRows(
  current: readonly EnvironmentRow[],
  stored: readonly EnvironmentRow[],
): EnvironmentRow[] {
  const edited = new Map(current.filter(rowChanged).map((r) => [r.id, r]));
  const merged = stored.map((s) => {
    const mine = edited.get(s.id);
    return mine ? { ...mine, origName: s.origName, origValue: s.origValue } : s;
  });
  return [...merged, ...current.filter((r) => r.id < 0 && rowChanged(r))];
}

/** A value field's deferred create or update, applied to the rows. */
export function applyDeferredSave(rows: readonly EnvironmentRow[], event: DeferredEnvSave): EnvironmentRow[] {
  if (event.kind === 'update') {
    const id = Number(event.envId);
    return rows.map((r) => (r.id === id || r.name === event.name ? { ...r, value: event.value } : r));
  }
  const name = event.name.trim();
  if (name === '') return [...rows];
  if (rows.some((r) => r.name === name)) return rows.map((r) => (r.name === name ? { ...r, value: event.value } : r));
  return [...rows, { id: temporaryId(), name, value: event.value, origName: '', origValue: '' }];
}

export interface EnvironmentClient {
  create: (name: string, value: string) => Promise<unknown>;
  update: (id: number, name: string, value: string) => Promise<unknown>;
}

export interface SaveNotify {
  success: (text: string) => void;
  error: (text: string) => void;
}

export interface SaveAllInput {
  hasProject: boolean;
  rows: readonly EnvironmentRow[];
  /** The new row when adding is on. */
  newRow: { name: string; value: string } | null;
  client: EnvironmentClient;
  notify: SaveNotify;
  /** A row as it was when the run started, and as it is stored now. */
  onRowSaved: (before: EnvironmentRow, saved: EnvironmentRow) => void;
  onNewRowSaved: (saved: EnvironmentRow) => void;
}

const createdId = (answer: unknown) => toNumericId(extractServerRecord(answer)?.id);

/** Saves the changed rows in order, then the new row; true when everything went through. */
export async function saveAllRows(input: SaveAllInput): Promise<boolean> {
  const { client, notify } = input;
  if (!input.hasProject) {
    notify.error('No active project');
    return false;
  }
  const changed = input.rows.filter(rowChanged);
  const newReady = input.newRow !== null && input.newRow.name.trim() !== '';
  if (changed.length === 0 && !newReady) return false;
  try {
    for (const row of changed) {
      const name = row.name.trim();
      if (name === '') {
        notify.error('Variable name is required');
        continue;
      }
      if (row.id < 0) {
        const id = createdId(await client.create(name, row.value)) ?? row.id;
        input.onRowSaved(row, { id, name, value: row.value, origName: name, origValue: row.value });
      } else {
        await client.update(row.id, name, row.value);
        input.onRowSaved(row, { ...row, name, origName: name, origValue: row.value });
      }
    }
    if (newReady) {
      const name = input.newRow!.name.trim();
      const value = input.newRow!.value;
      const id = createdId(await client.create(name, value)) ?? temporaryId();
      input.onNewRowSaved({ id, name, value, origName: name, origValue: value });
    }
  } catch (error) {
    notify.error(apiErrorMessage(error));
    return false;
  }
  notify.success('Variables saved');
  return true;
}

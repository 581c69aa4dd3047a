import { describe, expect, it } from 'vitest';
import { ApiError } from '../../cloud/api/envelope';
import {
  applyDeferredSave,
  mergeStoredRows,
  rowChanged,
  rowsFromPayload,
  saveAllRows,
  type EnvironmentRow,
} from './environmentRows';

const row = (id: number, name: string, value: string, origName = name, origValue = value): EnvironmentRow => ({
  id,
  name,
  value,
  origName,
  origValue,
});

/** A cloud that records every call and fails the calls named in `failOn`. */
function fakeCloud(failOn: string[] = []) {
  const calls: string[] = [];
  let next = 100;
  const run = async (call: string, answer: unknown) => {
    calls.push(call);
    if (failOn.includes(call)) throw new Error(`refused ${call}`);
    return answer;
  };
  return {
    calls,
    client: {
      create: (name: string, value: string) => run(`POST ${name}=${value}`, { data: { id: next++, name, value } }),
      update: (id: number, name: string, value: string) => run(`PATCH ${id} ${name}=${value}`, { data: null }),
    },
  };
}

function saveRun(rows: EnvironmentRow[], newRow: { name: string; value: string } | null, failOn: string[] = []) {
  const cloud = fakeCloud(failOn);
  const toasts: string[] = [];
  let current = [...rows];
  const input = {
    hasProject: true,
    rows,
    newRow,
    client: cloud.client,
    notify: { success: (t: string) => toasts.push(`ok: ${t}`), error: (t: string) => toasts.push(`error: ${t}`) },
    onRowSaved: (before: EnvironmentRow, saved: EnvironmentRow) => {
      current = current.map((r) => (r.id === before.id ? saved : r));
    },
    onNewRowSaved: (saved: EnvironmentRow) => {
      current = [...current, saved];
    },
  };
  return { cloud, toasts, input, rows: () => current };
}

describe('save all', () => {
  it('sends changed rows in row order, then the new row, and says so', async () => {
    const rows = [row(3, 'A', 'a2', 'A', 'a'), row(5, 'B', 'b'), row(7, ' C ', 'c', 'C'), row(-9, 'NEW1', 'x', '', '')];
    const run = saveRun(rows, { name: ' API_KEY ', value: '' });
    expect(await saveAllRows(run.input)).toBe(true);
    expect(run.cloud.calls).toEqual(['PATCH 3 A=a2', 'PATCH 7 C=c', 'POST NEW1=x', 'POST API_KEY=']);
    expect(run.toasts).toEqual(['ok: Variables saved']);
    expect(run.rows().map((r) => [r.id, r.name, rowChanged(r)])).toEqual([
      [3, 'A', false],
      [5, 'B', false],
      [7, 'C', false],
      [100, 'NEW1', false],
      [101, 'API_KEY', false],
    ]);
  });

  it('stops at the first failure: earlier rows stay saved, the rest stay changed', async () => {
    const rows = [row(1, 'A', '1', 'A', '0'), row(2, 'B', '2', 'B', '0'), row(3, 'C', '3', 'C', '0')];
    const run = saveRun(rows, { name: 'D', value: '4' }, ['PATCH 2 B=2']);
    expect(await saveAllRows(run.input)).toBe(false);
    expect(run.cloud.calls).toEqual(['PATCH 1 A=1', 'PATCH 2 B=2']);
    expect(run.toasts).toEqual(['error: refused PATCH 2 B=2']);
    expect(run.rows().map(rowChanged)).toEqual([false, true, true]);
  });

  it('shows the service message of a refused call', async () => {
    const run = saveRun([row(1, 'A', '1', 'A', '0')], null);
    run.input.client.update = async () => {
      throw new ApiError({ success: false, message: 'Variable not found.', data: null, errors: null } as never, 404);
    };
    expect(await saveAllRows(run.input)).toBe(false);
    expect(run.toasts).toEqual(['error: Variable not found.']);
  });

  it('skips a changed row with a blank name and saves the others', async () => {
    const run = saveRun([row(1, '  ', 'v', 'A'), row(2, 'B', 'w', 'B', '')], null);
    expect(await saveAllRows(run.input)).toBe(true);
    expect(run.cloud.calls).toEqual(['PATCH 2 B=w']);
    expect(run.toasts).toEqual(['error: Variable name is required', 'ok: Variables saved']);
  });

  it.each([
    ['without a project', false, [row(1, 'A', '1', 'A', '0')], null, ['error: No active project']],
    ['with nothing to save', true, [row(1, 'A', '1')], null, []],
    ['with a blank new row only', true, [], { name: ' ', value: 'x' }, []],
  ])('does nothing %s', async (_, hasProject, rows, newRow, toasts) => {
    const run = saveRun(rows, newRow);
    run.input.hasProject = hasProject;
    expect(await saveAllRows(run.input)).toBe(false);
    expect(run.cloud.calls).toEqual([]);
    expect(run.toasts).toEqual(toasts);
  });

  it('keeps the temporary id when the reply names no record', async () => {
    const run = saveRun([row(-5, 'N', 'v', '', '')], null);
    run.input.client.create = async () => ({ data: null });
    expect(await saveAllRows(run.input)).toBe(true);
    expect(run.rows()).toEqual([row(-5, 'N', 'v')]);
  });
});

describe('rows', () => {
  it.each([
    ['', []],
    ['  ', []],
    ['not json', []],
    ['{"id":1}', []],
    [
      '[{"id":"9","name":"B","value":"2"},{"id":2,"name":"A","value":null},{"name":"x"}]',
      [row(2, 'A', ''), row(9, 'B', '2')],
    ],
  ])('from the payload %j', (payload, rows) => {
    expect(rowsFromPayload(payload)).toEqual(rows);
  });

  it('a refresh keeps unsaved edits and new rows, takes stored values for clean rows', () => {
    const current = [
      row(1, 'A', 'typed', 'A', 'old'),
      row(2, 'B', 'b'),
      row(3, 'GONE', 'x', 'GONE', 'y'),
      row(-4, 'N', 'n', '', ''),
    ];
    const stored = [row(1, 'A', 'theirs'), row(2, 'B', 'b2'), row(5, 'E', 'e')];
    expect(mergeStoredRows(current, stored)).toEqual([
      row(1, 'A', 'typed', 'A', 'theirs'),
      row(2, 'B', 'b2'),
      row(5, 'E', 'e'),
      row(-4, 'N', 'n', '', ''),
    ]);
    // A created row left under its temporary id gives way to the stored record.
    expect(mergeStoredRows([row(-4, 'N', 'n')], [row(8, 'N', 'n')])).toEqual([row(8, 'N', 'n')]);
  });

  it.each([
    ['update by id', { kind: 'update' as const, envId: '2', name: 'zzz', value: 'V' }, ['A=a', 'B=V']],
    ['update by name', { kind: 'update' as const, envId: 99, name: 'A', value: 'V' }, ['A=V', 'B=b']],
    ['create of an existing name', { kind: 'create' as const, name: ' B ', value: 'V' }, ['A=a', 'B=V']],
    ['create of a new name', { kind: 'create' as const, name: ' C ', value: 'V' }, ['A=a', 'B=b', 'C=V*']],
    ['create without a name', { kind: 'create' as const, name: '  ', value: 'V' }, ['A=a', 'B=b']],
  ])('a deferred %s', (_, event, out) => {
    const rows = applyDeferredSave([row(1, 'A', 'a'), row(2, 'B', 'b')], event);
    expect(rows.map((r) => `${r.name}=${r.value}${r.id < 0 ? '*' : ''}`)).toEqual(out);
  });
});

// The Environments tab: the current project's variables as an editable table. Renames and values
// are collected and sent together by Save; the on/off switch (local to this machine) and deletions
// apply at once. The page learns the unsaved state so that closing the tab can ask first.

import { Check, Layers, Plus, Save, Trash2, X } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import {
  useCreateEnvironmentMutation,
  useDeleteEnvironmentMutation,
  useUpdateEnvironmentMutation,
} from '../../cloud/query/mutations';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { isEnterKey } from '../../base/common/keyboard';
import type { RecordId } from '../../model/types';
import {
  applyDeferredSave,
  mergeStoredRows,
  rowChanged,
  rowsFromPayload,
  saveAllRows,
  type EnvironmentClient,
  type EnvironmentRow,
} from './environmentRows';
import { VariableInput, type DeferredEnvSave } from './VariableInput';
import './environmentsEditor.css';

export interface EnvironmentsEditorProps {
  workspaceId: RecordId | null;
  projectId: RecordId | null;
  projectName?: string | null;
  isWorkspaceLoading?: boolean;
  environmentsRevision: number;
  environmentsPayload: string;
  isEnvironmentActive: (id: RecordId) => boolean;
  onToggleEnvironmentActive: (id: RecordId, active: boolean) => void;
  compactHeader?: boolean;
  onRegisterSaveShortcut: (fn: (() => Promise<boolean>) | null) => void;
  onDirtyChange: (dirty: boolean) => void;
  onSavingChange: (saving: boolean) => void;
  onRegisterDiscard: (fn: (() => void) | null) => void;
}

const notify = { success: (t: string) => void toast.success(t), error: (t: string) => void toast.error(t) };

export function EnvironmentsEditor({
  workspaceId,
  projectId,
  projectName = null,
  isWorkspaceLoading = false,
  environmentsRevision,
  environmentsPayload,
  isEnvironmentActive,
  onToggleEnvironmentActive,
  compactHeader = false,
  onRegisterSaveShortcut,
  onDirtyChange,
  onSavingChange,
  onRegisterDiscard,
}: EnvironmentsEditorProps) {
  const [rows, setRows] = useState<EnvironmentRow[]>([]);
  const [adding, setAdding] = useState(false);
  const [newName, setNewName] = useState('');
  const [newValue, setNewValue] = useState('');
  const [pendingDelete, setPendingDelete] = useState<{ id: number; name: string } | null>(null);
  const [inFlight, setInFlight] = useState(0);
  const nameRefs = useRef<(HTMLInputElement | null)[]>([]);

  const create = useCreateEnvironmentMutation(workspaceId, projectId);
  const update = useUpdateEnvironmentMutation(workspaceId, projectId);
  const remove = useDeleteEnvironmentMutation(workspaceId, projectId);

  const hasProject = projectId !== null && projectId !== undefined;
  const ready = workspaceId !== null && hasProject && !isWorkspaceLoading;

  // The stored rows, again after every refresh. Edits in progress survive it; another project
  // starts from its own rows.
  const shownProject = useRef<string | null>(null);
  useEffect(() => {
    if (!ready) return;
    const key = `${String(workspaceId)}:${String(projectId)}`;
    const stored = rowsFromPayload(environmentsPayload);
    const same = shownProject.current === key;
    shownProject.current = key;
    setRows((current) => (same ? mergeStoredRows(current, stored) : stored));
  }, [ready, workspaceId, projectId, environmentsRevision, environmentsPayload]);

  const changedRows = rows.filter(rowChanged);
  const newReady = adding && newName.trim() !== '';
  const dirty = changedRows.length > 0 || newReady;
  const saving = inFlight > 0;
  const canSave = hasProject && dirty && !saving;

  const overrides = useMemo(() => rows.map(({ id, name, value }) => ({ id, name, value })), [rows]);

  useEffect(() => onDirtyChange(dirty), [dirty, onDirtyChange]);
  useEffect(() => onSavingChange(saving), [saving, onSavingChange]);
  // Edits live only while the editor is shown, so a hidden editor has nothing unsaved.
  useEffect(
    () => () => {
      onDirtyChange(false);
      onSavingChange(false);
    },
    [onDirtyChange, onSavingChange],
  );

  const counted = useCallback(<T,>(call: () => Promise<T>) => {
    setInFlight((n) => n + 1);
    return call().finally(() => setInFlight((n) => n - 1));
  }, []);

  const client: EnvironmentClient = {
    create: (name, value) => counted(() => create.mutateAsync({ name, value })),
    update: (id, name, value) => counted(() => update.mutateAsync({ environmentId: id, name, value })),
  };

  const clearNewRow = () => {
    setAdding(false);
    setNewName('');
    setNewValue('');
  };

  const saveAll = async (): Promise<boolean> => {
    const newRow = adding ? { name: newName, value: newValue } : null;
    return saveAllRows({
      hasProject,
      rows,
      newRow,
      client,
      notify,
      onRowSaved: (before, saved) =>
        setRows((current) =>
          current.map((r) =>
            r.id === before.id
              ? {
                  ...r,
                  id: saved.id,
                  name: r.name === before.name ? saved.name : r.name,
                  origName: saved.origName,
                  origValue: saved.origValue,
                }
              : r,
          ),
        ),
      onNewRowSaved: (saved) => {
        setRows((current) => (current.some((r) => r.id === saved.id) ? current : [...current, saved]));
        clearNewRow();
      },
    });
  };

  const discard = () => {
    setRows(workspaceId !== null && hasProject ? rowsFromPayload(environmentsPayload) : []);
    clearNewRow();
  };

  const latest = useRef({ saveAll, discard, canSave });
  useLayoutEffect(() => {
    latest.current = { saveAll, discard, canSave };
  });
  useEffect(() => {
    onRegisterSaveShortcut(() => (latest.current.canSave ? latest.current.saveAll() : Promise.resolve(false)));
    onRegisterDiscard(() => latest.current.discard());
    return () => {
      onRegisterSaveShortcut(null);
      onRegisterDiscard(null);
    };
  }, [onRegisterSaveShortcut, onRegisterDiscard]);

  const patchRow = (id: number, patch: Partial<EnvironmentRow>) =>
    setRows((current) => current.map((r) => (r.id === id ? { ...r, ...patch } : r)));

  const onDeferred = useCallback(
    (event: DeferredEnvSave) => setRows((current) => applyDeferredSave(current, event)),
    [],
  );

  const saveFromNewRow = () => {
    if (adding && newName.trim() === '' && changedRows.length === 0) {
      notify.error('Variable name is required');
      return;
    }
    void saveAll();
  };

  const onNameKey = (index: number) => (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      const next = nameRefs.current[index + (e.key === 'ArrowDown' ? 1 : -1)];
      if (next) {
        e.preventDefault();
        next.focus();
      }
    }
  };

  const confirmDelete = async () => {
    const target = pendingDelete;
    if (!target) return;
    // A row never saved names nothing in the cloud: it goes locally.
    if (target.id < 0) {
      setRows((current) => current.filter((r) => r.id !== target.id));
      return;
    }
    try {
      await remove.mutateAsync(target.id);
      toast.success('Variable deleted');
    } catch (error) {
      toast.error(apiErrorMessage(error));
      throw error;
    }
  };

  const count = rows.length;
  const header = (
    <div className={`pm-envs__header${compactHeader ? ' pm-envs__header--compact' : ''}`}>
      <div className="pm-envs__title">
        <Layers size={18} className="pm-envs__icon" aria-hidden />
        <div className="pm-envs__titles">
          <h2>Environments</h2>
          {hasProject ? (
            <div className="pm-envs__subtitle">
              {projectName || 'Project'}
              {count > 0 ? (
                <span className="pm-envs__count">{` · ${count} ${count === 1 ? 'variable' : 'variables'}`}</span>
              ) : null}
            </div>
          ) : null}
        </div>
      </div>
      <button
        type="button"
        className="pm-bar-btn pm-bar-btn--accent pm-envs__save"
        disabled={!canSave}
        onClick={() => void saveAll()}
      >
        {saving ? <span className="pm-spinner" aria-hidden /> : <Save size={14} aria-hidden />}
        Save
      </button>
    </div>
  );

  if (!hasProject && !isWorkspaceLoading) {
    return (
      <section className="pm-envs" aria-label="Environments">
        {header}
        <div className="pm-envs__none">Open a request or select a project to manage environment variables.</div>
      </section>
    );
  }

  const startAdding = () => setAdding(true);

  return (
    <section className="pm-envs" aria-label="Environments">
      {header}
      <div className="pm-envs__table" role="table" aria-label="Environment variables">
        <div className="pm-envs__row pm-envs__row--head" role="row">
          <span role="columnheader" />
          <span role="columnheader">Variable</span>
          <span role="columnheader">Current Value</span>
          <span role="columnheader" />
        </div>
        {workspaceId !== null && isWorkspaceLoading ? (
          <div className="pm-envs__loading">
            <span className="pm-spinner" aria-label="Loading" />
          </div>
        ) : rows.length === 0 && !adding ? (
          <div className="pm-envs__empty">
            <Layers size={28} aria-hidden />
            <div>No variables yet</div>
            <button type="button" className="pm-btn" onClick={startAdding}>
              <Plus size={14} aria-hidden />
              Add variable
            </button>
          </div>
        ) : (
          <>
            {rows.map((row, index) => {
              const on = isEnvironmentActive(row.id);
              const changed = rowChanged(row);
              return (
                <div
                  key={row.id}
                  role="row"
                  data-env-row-id={row.id}
                  className={`pm-envs__row${on ? '' : ' pm-envs__row--off'}${changed ? ' pm-envs__row--changed' : ''}`}
                >
                  <span role="cell" className="pm-envs__cell pm-envs__cell--dot">
                    <button
                      type="button"
                      className={`pm-envs__dot${on ? ' pm-envs__dot--on' : ''}`}
                      aria-label={on ? 'Disable variable' : 'Enable variable'}
                      title={on ? 'Active — click to disable' : 'Disabled — click to enable'}
                      onClick={() => onToggleEnvironmentActive(row.id, !on)}
                    />
                  </span>
                  <span role="cell" className="pm-envs__cell">
                    <input
                      ref={(el) => {
                        nameRefs.current[index] = el;
                      }}
                      className="pm-envs__name"
                      value={row.name}
                      placeholder="VARIABLE_NAME"
                      aria-label="Variable"
                      spellCheck={false}
                      autoComplete="off"
                      onChange={(e) => patchRow(row.id, { name: e.target.value })}
                      onKeyDown={onNameKey(index)}
                    />
                  </span>
                  <span role="cell" className="pm-envs__cell">
                    <VariableInput
                      value={row.value}
                      onChange={(value) => patchRow(row.id, { value })}
                      placeholder="(empty)"
                      aria-label="Current Value"
                      inputClassName={`pm-envs__value${row.value.trim() === '' ? ' pm-envs__value--blank' : ''}`}
                      deferBackendSync
                      onDeferredEnvSave={onDeferred}
                      environmentOverrides={overrides}
                      openPopoverOnFocus={false}
                    />
                  </span>
                  <span role="cell" className="pm-envs__cell pm-envs__cell--actions">
                    {changed ? <span className="pm-envs__unsaved" title="Unsaved" /> : null}
                    <button
                      type="button"
                      className="pm-envs__icon-btn pm-envs__delete"
                      aria-label="Delete variable"
                      title="Delete variable"
                      onClick={() => setPendingDelete({ id: row.id, name: row.name })}
                    >
                      <Trash2 size={14} aria-hidden />
                    </button>
                  </span>
                </div>
              );
            })}
            {adding ? (
              <div className="pm-envs__row pm-envs__row--new" role="row">
                <span role="cell" />
                <span role="cell" className="pm-envs__cell">
                  <input
                    autoFocus
                    className="pm-envs__name"
                    value={newName}
                    placeholder="VARIABLE_NAME"
                    aria-label="New variable name"
                    spellCheck={false}
                    autoComplete="off"
                    onChange={(e) => setNewName(e.target.value)}
                    onKeyDown={(e) => {
                      if (isEnterKey(e)) {
                        e.preventDefault();
                        saveFromNewRow();
                      } else if (e.key === 'Escape') {
                        e.preventDefault();
                        clearNewRow();
                      }
                    }}
                  />
                </span>
                <span role="cell" className="pm-envs__cell">
                  <VariableInput
                    value={newValue}
                    onChange={setNewValue}
                    onEnter={saveFromNewRow}
                    placeholder="(empty)"
                    aria-label="New variable value"
                    inputClassName={`pm-envs__value${newValue.trim() === '' ? ' pm-envs__value--blank' : ''}`}
                    deferBackendSync
                    onDeferredEnvSave={onDeferred}
                    environmentOverrides={overrides}
                    openPopoverOnFocus={false}
                  />
                </span>
                <span role="cell" className="pm-envs__cell pm-envs__cell--actions pm-envs__cell--shown">
                  <button
                    type="button"
                    className="pm-envs__icon-btn pm-envs__icon-btn--accent"
                    aria-label="Save variable"
                    title="Save variable"
                    disabled={!canSave}
                    aria-busy={saving}
                    onClick={saveFromNewRow}
                  >
                    {saving ? <span className="pm-spinner" aria-hidden /> : <Check size={14} aria-hidden />}
                  </button>
                  <button
                    type="button"
                    className="pm-envs__icon-btn"
                    aria-label="Cancel"
                    title="Cancel"
                    onClick={clearNewRow}
                  >
                    <X size={14} aria-hidden />
                  </button>
                </span>
              </div>
            ) : (
              <button type="button" className="pm-envs__add" onClick={startAdding}>
                <Plus size={14} aria-hidden />
                Add variable
              </button>
            )}
          </>
        )}
      </div>
      <ConfirmDialog
        isOpen={pendingDelete !== null}
        title="Delete variable"
        description={`Remove variable "${pendingDelete?.name ?? ''}" from project ${
          projectName ? `"${projectName}"` : 'this project'
        }? This cannot be undone.`}
        confirmLabel="Delete"
        cancelLabel="Cancel"
        confirmColor="danger"
        isConfirmLoading={remove.isPending}
        onOpenChange={(open) => {
          if (!open) setPendingDelete(null);
        }}
        onConfirm={confirmDelete}
      />
    </section>
  );
}

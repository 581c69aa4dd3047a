// The layer a variable field opens above everything: the suggestion list with its "Add new
// variable" section, or the popover of one reference. Mounted only while shown, so the cloud
// mutations it needs cost nothing in the many idle fields of an editor.

import { forwardRef, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import { useCreateEnvironmentMutation, useUpdateEnvironmentMutation } from '../../cloud/query/mutations';
import { isEnterKey } from '../../base/common/keyboard';
import { workspaceIdFromUrl } from '../workspaces/useActiveWorkspace';
import { useEnvironmentProjectId } from './EnvironmentProvider';
import type { DeferredEnvSave, VariableOverride } from './variableEdits';
import type { VariableRef } from './variableText';

export interface DropdownPosition {
  top: number;
  left: number;
  width: number;
}

export type DropdownContent =
  | {
      mode: 'suggest';
      suggestions: VariableOverride[];
      highlightIndex: number;
      partialName: string;
      canAdd: boolean;
    }
  | { mode: 'popover'; chosen: VariableRef<VariableOverride> };

interface Props {
  content: DropdownContent;
  display: 'absent' | 'entering' | 'open' | 'leaving';
  position: DropdownPosition;
  deferred: boolean;
  addFieldRef: RefObject<HTMLInputElement | null>;
  onDeferredEnvSave?: (event: DeferredEnvSave) => void;
  onHighlight: (index: number) => void;
  onPick: (name: string) => void;
  onCloseAndFocus: () => void;
  onMouseEnter: () => void;
  onMouseLeave: (e: MouseEvent<HTMLDivElement>) => void;
  onFocusInside: () => void;
  onBlurInside: (e: React.FocusEvent<HTMLElement>) => void;
}

const blank = (v: string | undefined) => (v ?? '').trim() === '';

export const VariableDropdown = forwardRef<HTMLDivElement, Props>(function VariableDropdown(p, ref) {
  const workspaceId = workspaceIdFromUrl();
  const projectId = useEnvironmentProjectId();
  const create = useCreateEnvironmentMutation(workspaceId, projectId);
  const update = useUpdateEnvironmentMutation(workspaceId, projectId);
  const pending = create.isPending || update.isPending;
  const stateClass =
    p.display === 'open' ? ' pm-env-dropdown--open' : p.display === 'leaving' ? ' pm-env-dropdown--out' : '';

  return createPortal(
    <div
      ref={ref}
      className={`pm-env-dropdown${stateClass}`}
      style={{ top: p.position.top, left: p.position.left, width: p.position.width }}
      onContextMenu={(e) => e.preventDefault()}
      onMouseEnter={p.onMouseEnter}
      onMouseLeave={p.onMouseLeave}
      onFocus={p.onFocusInside}
      onBlur={p.onBlurInside}
      // Events of a portal bubble through the field's React parents; they stop here.
      onKeyDown={(e) => e.stopPropagation()}
    >
      {p.content.mode === 'suggest' ? (
        <Suggestions {...p} content={p.content} create={create} />
      ) : (
        <Popover
          {...p}
          content={p.content}
          pending={pending}
          workspaceActive={workspaceId !== null}
          create={create}
          update={update}
        />
      )}
    </div>,
    document.body,
  );
});

type CreateMutation = ReturnType<typeof useCreateEnvironmentMutation>;
type UpdateMutation = ReturnType<typeof useUpdateEnvironmentMutation>;

function Suggestions(p: Props & { content: Extract<DropdownContent, { mode: 'suggest' }>; create: CreateMutation }) {
  const { suggestions, highlightIndex, partialName, canAdd } = p.content;
  const listRef = useRef<HTMLDivElement>(null);
  const [newValue, setNewValue] = useState('');

  useEffect(() => {
    listRef.current?.querySelector('[aria-selected="true"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [highlightIndex]);

  const save = async () => {
    const name = partialName;
    if (p.deferred) {
      p.onDeferredEnvSave?.({ kind: 'create', name, value: newValue });
      p.onPick(name);
      setNewValue('');
      return;
    }
    try {
      await p.create.mutateAsync({ name, value: newValue });
      toast.success(`Variable "${name}" added`);
      setNewValue('');
      p.onPick(name);
    } catch (error) {
      toast.error(apiErrorMessage(error));
    }
  };

  const onAddKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      setNewValue('');
      p.onCloseAndFocus();
    } else if (isEnterKey(e)) e.preventDefault();
  };

  return (
    <>
      {suggestions.length > 0 ? (
        <>
          <div className="pm-env-dropdown__head">
            <span>Variable</span>
            <span>Value</span>
          </div>
          <div ref={listRef} className="pm-env-dropdown__list" role="listbox" aria-label="Variables">
            {suggestions.map((v, i) => (
              <div
                key={`${String(v.id)}:${v.name}`}
                role="option"
                aria-selected={i === highlightIndex}
                className={`pm-env-dropdown__item${i === highlightIndex ? ' pm-env-dropdown__item--active' : ''}`}
                onMouseDown={(e) => {
                  e.preventDefault();
                  p.onPick(v.name);
                }}
                onMouseEnter={() => p.onHighlight(i)}
              >
                <span className="pm-env-badge">E</span>
                <span className={`pm-env-dropdown__name${blank(v.value) ? ' pm-env-dropdown__name--empty' : ''}`}>
                  {v.name}
                </span>
                <span className={`pm-env-dropdown__value${blank(v.value) ? ' pm-env-dropdown__value--empty' : ''}`}>
                  {blank(v.value) ? '(empty)' : v.value}
                </span>
              </div>
            ))}
          </div>
        </>
      ) : null}
      {canAdd ? (
        <div className="pm-env-dropdown__add">
          <div className="pm-env-dropdown__add-title">Add new variable</div>
          <div className="pm-env-dropdown__add-row">
            <span className="pm-env-dropdown__add-name">{partialName}</span>
            <input
              ref={p.addFieldRef}
              className="pm-input pm-env-dropdown__field"
              value={newValue}
              placeholder="(empty)"
              aria-label="New variable value"
              spellCheck={false}
              autoComplete="off"
              onChange={(e) => setNewValue(e.target.value)}
              onKeyDown={onAddKey}
            />
            <button
              type="button"
              className="pm-btn pm-btn--primary pm-env-dropdown__save"
              disabled={!p.deferred && p.create.isPending}
              onClick={() => void save()}
            >
              Save
            </button>
          </div>
        </div>
      ) : null}
    </>
  );
}

function Popover(
  p: Props & {
    content: Extract<DropdownContent, { mode: 'popover' }>;
    pending: boolean;
    workspaceActive: boolean;
    create: CreateMutation;
    update: UpdateMutation;
  },
) {
  const { chosen } = p.content;
  const env = chosen.env;
  const stored = env?.value ?? '';
  const key = `${chosen.name}:${chosen.start}:${chosen.end}`;
  const [edit, setEdit] = useState(stored);
  const fieldRef = useRef<HTMLInputElement>(null);

  useEffect(() => setEdit(stored), [key, stored]);
  useEffect(() => {
    fieldRef.current?.focus({ preventScroll: true });
  }, [key]);

  const enabled = (!env || edit !== stored) && (p.deferred || !p.pending);

  const save = async () => {
    if (!enabled) return;
    if (p.deferred) {
      p.onDeferredEnvSave?.(
        env
          ? { kind: 'update', envId: env.id, name: env.name, value: edit }
          : { kind: 'create', name: chosen.name, value: edit },
      );
      p.onCloseAndFocus();
      return;
    }
    if (env) {
      try {
        await p.update.mutateAsync({ environmentId: env.id, name: env.name, value: edit });
        toast.success('Variable saved');
      } catch (error) {
        toast.error(apiErrorMessage(error));
      }
      p.onCloseAndFocus();
      return;
    }
    if (!p.workspaceActive) return;
    try {
      await p.create.mutateAsync({ name: chosen.name, value: edit });
      toast.success(`Variable "${chosen.name}" added`);
      p.onCloseAndFocus();
    } catch (error) {
      toast.error(apiErrorMessage(error));
    }
  };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (isEnterKey(e)) {
      e.preventDefault();
      void save();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setEdit(stored);
      p.onCloseAndFocus();
    }
  };

  const note = !env ? '(not defined)' : blank(stored) ? '(empty)' : null;
  return (
    <div className="pm-env-pop" role="dialog" aria-label={`Variable ${chosen.name}`}>
      <input
        ref={fieldRef}
        className={`pm-input pm-env-pop__field${env ? '' : ' pm-env-pop__field--missing'}`}
        value={edit}
        placeholder={env ? 'Enter value' : 'Enter value to create variable'}
        aria-label="Variable value"
        spellCheck={false}
        autoComplete="off"
        onChange={(e) => setEdit(e.target.value)}
        onKeyDown={onKey}
      />
      <div className="pm-env-pop__foot">
        <span className="pm-env-badge">E</span>
        <span className="pm-env-pop__label">Environment</span>
        <span className={`pm-env-pop__ref${blank(stored) ? ' pm-env-pop__ref--bad' : ''}`}>
          {`{{${chosen.name}}}`}
          {note ? <span className="pm-env-pop__note">{note}</span> : null}
        </span>
        <button
          type="button"
          className="pm-btn pm-btn--primary pm-env-pop__save"
          disabled={!enabled}
          onClick={() => void save()}
        >
          {env ? 'Save' : 'Add'}
        </button>
      </div>
    </div>
  );
}

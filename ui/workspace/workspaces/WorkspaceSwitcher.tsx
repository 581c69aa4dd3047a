// The header's workspace menu: switch, create, rename and delete workspaces.
import * as Popover from '@radix-ui/react-popover';
import { useQueryClient } from '@tanstack/react-query';
import { Check, ChevronDown, Pencil, Plus, Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage } from '../../cloud/api/envelope';
import {
  useCreateWorkspaceMutation,
  useDeleteWorkspaceMutation,
  useUpdateWorkspaceMutation,
} from '../../cloud/query/mutations';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { OPEN_CREATE_WORKSPACE_EVENT, onAppEvent } from '../../base/appEvents';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { NamePromptDialog } from '../../base/common/NamePromptDialog';
import { type MergedWorkspace, useActiveWorkspace, workspaceInitials } from './useActiveWorkspace';
import './workspaceSwitcher.css';

type Chosen = { id: number; name: string };

export function WorkspaceSwitcher() {
  const { activeId, active, setActiveId, workspaces, isPending } = useActiveWorkspace();
  const queryClient = useQueryClient();
  const createMutation = useCreateWorkspaceMutation();
  const updateMutation = useUpdateWorkspaceMutation();
  const deleteMutation = useDeleteWorkspaceMutation();

  const [menuOpen, setMenuOpen] = useState(false);
  const [createOpen, setCreateOpen] = useState(false);
  const [renaming, setRenaming] = useState<Chosen | null>(null);
  const [deleting, setDeleting] = useState<Chosen | null>(null);

  useEffect(
    () =>
      onAppEvent(OPEN_CREATE_WORKSPACE_EVENT, () => {
        setMenuOpen(true);
        setCreateOpen(true);
      }),
    [],
  );

  const own = workspaces.filter((w) => !w.isInvited);
  const invited = workspaces.filter((w) => w.isInvited);
  const grouped = own.length > 0 && invited.length > 0;
  const dialogOpen = createOpen || renaming !== null || deleting !== null;

  const pick = (w: MergedWorkspace) => {
    const id = Number(w.id);
    if (id !== activeId) {
      setActiveId(id);
      void queryClient.invalidateQueries({ queryKey: workspaceQueryKey(id) });
    }
    setMenuOpen(false);
  };

  const create = async (name: string) => {
    try {
      await createMutation.mutateAsync(name);
    } catch (e) {
      toast.error(apiErrorMessage(e));
      throw e;
    }
    toast.success('Workspace created');
    setMenuOpen(false);
  };

  const rename = async (name: string) => {
    if (!renaming) return;
    const { id } = renaming;
    try {
      await updateMutation.mutateAsync({ id, name });
    } catch (e) {
      toast.error(apiErrorMessage(e));
      throw e;
    }
    toast.success('Workspace renamed');
    if (id === activeId) void queryClient.invalidateQueries({ queryKey: workspaceQueryKey(id) });
  };

  const remove = async () => {
    if (!deleting) return;
    const { id } = deleting;
    try {
      await deleteMutation.mutateAsync(id);
    } catch (e) {
      toast.error(apiErrorMessage(e));
      throw e;
    }
    toast.success('Workspace deleted');
    if (id === activeId) {
      const next = own.find((w) => Number(w.id) !== id);
      setActiveId(next ? Number(next.id) : null);
    }
    setMenuOpen(false);
  };

  const row = (w: MergedWorkspace) => {
    const id = Number(w.id);
    const isActive = id === activeId;
    const avatarKind = isActive ? 'active' : w.isInvited ? 'invited' : 'plain';
    return (
      <li key={`${w.isInvited ? 'i' : 'o'}${id}`} className="kelu-ws-row" data-active={isActive || undefined}>
        <button
          type="button"
          className="kelu-ws-row__main"
          onClick={() => pick(w)}
          aria-current={isActive || undefined}
        >
          <span className={`kelu-ws-avatar kelu-ws-avatar--${avatarKind}`} aria-hidden>
            {workspaceInitials(w.name) || 'W'}
          </span>
          <span className="kelu-ws-row__text">
            <span className="kelu-ws-row__name">
              <span className="kelu-ws-row__title">{w.name}</span>
              {w.isInvited && <span className="kelu-ws-chip">Invited</span>}
            </span>
            <span className="kelu-ws-row__slug">{w.slug}</span>
          </span>
          {isActive && <Check className="kelu-ws-row__check" size={16} aria-hidden />}
        </button>
        {!w.isInvited && (
          <span className="kelu-ws-row__actions">
            <button
              type="button"
              className="kelu-ws-icon-btn"
              aria-label={`Rename ${w.name}`}
              title="Rename"
              onClick={() => {
                setMenuOpen(false);
                setRenaming({ id, name: w.name });
              }}
            >
              <Pencil size={14} aria-hidden />
            </button>
            <button
              type="button"
              className="kelu-ws-icon-btn kelu-ws-icon-btn--danger"
              aria-label={`Delete ${w.name}`}
              title="Delete"
              onClick={() => {
                setMenuOpen(false);
                setDeleting({ id, name: w.name });
              }}
            >
              <Trash2 size={14} aria-hidden />
            </button>
          </span>
        )}
      </li>
    );
  };

  return (
    <>
      <Popover.Root open={menuOpen} onOpenChange={setMenuOpen}>
        <Popover.Trigger asChild>
          <button type="button" className="kelu-ws-trigger" aria-label="Workspaces">
            <span className="kelu-ws-avatar kelu-ws-avatar--active" aria-hidden>
              {(active && workspaceInitials(active.name)) || 'W'}
            </span>
            {isPending ? (
              <span className="kelu-ws-trigger__skeleton pm-skeleton__bar" aria-hidden />
            ) : (
              <span className="kelu-ws-trigger__name">{active?.name ?? 'Workspaces'}</span>
            )}
            <ChevronDown size={14} className="kelu-ws-trigger__chevron" aria-hidden />
          </button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content
            className="pm-popover kelu-ws-menu"
            side="bottom"
            align="start"
            sideOffset={8}
            aria-label="Workspaces"
            // A dialog opened from the menu must not close it behind the user's back.
            onInteractOutside={(e) => {
              if (dialogOpen) e.preventDefault();
            }}
            onFocusOutside={(e) => {
              if (dialogOpen) e.preventDefault();
            }}
          >
            <div className="kelu-ws-menu__list">
              {workspaces.length === 0 ? (
                <p className="kelu-ws-menu__empty">No workspaces yet.</p>
              ) : grouped ? (
                <>
                  <p className="kelu-ws-menu__group">Your workspaces</p>
                  <ul>{own.map(row)}</ul>
                  <p className="kelu-ws-menu__group">Invited</p>
                  <ul>{invited.map(row)}</ul>
                </>
              ) : (
                <ul>{workspaces.map(row)}</ul>
              )}
            </div>
            <div className="kelu-ws-menu__footer">
              <button
                type="button"
                className="kelu-ws-menu__create"
                onClick={() => {
                  setMenuOpen(false);
                  setCreateOpen(true);
                }}
              >
                <Plus size={15} aria-hidden />
                Create new workspace
              </button>
            </div>
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>

      <NamePromptDialog
        isOpen={createOpen}
        title="Create workspace"
        placeholder="Workspace name"
        submitLabel="Create"
        initialValue=""
        isSubmitting={createMutation.isPending}
        onOpenChange={setCreateOpen}
        onSubmit={create}
      />
      <NamePromptDialog
        isOpen={renaming !== null}
        title="Rename workspace"
        placeholder="Workspace name"
        submitLabel="Save"
        initialValue={renaming?.name ?? ''}
        isSubmitting={updateMutation.isPending}
        onOpenChange={(open) => {
          if (!open) setRenaming(null);
        }}
        onSubmit={rename}
      />
      <ConfirmDialog
        isOpen={deleting !== null}
        title="Delete workspace"
        description={deleting ? `Delete workspace "${deleting.name}"? This cannot be undone.` : undefined}
        confirmLabel="Delete"
        confirmColor="danger"
        isConfirmLoading={deleteMutation.isPending}
        onOpenChange={(open) => {
          if (!open) setDeleting(null);
        }}
        onConfirm={remove}
      />
    </>
  );
}

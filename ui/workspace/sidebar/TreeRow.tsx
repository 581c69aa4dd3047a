import { Folder as FolderIcon, FolderOpen, Layers, Loader2 } from 'lucide-react';
import { memo, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from 'react';
import { HttpStatusChip } from '../response/HttpStatusChip';
import { exampleStatusCode } from '../../model/storedResponse';
import type { RecordId } from '../../model/types';
import type { TreeActionTarget, TreeDragItem, TreeDropTarget, TreeSelection } from '../../model/tree/types';
import { rowHeight, type FlatRow } from './flattenTree';
import type { SidebarTreeProps } from './sidebarTreeProps';
import { treeBaseIndent, treeIndentStep, type TreeDragDrop } from './treeDragDrop';
import { openContextMenuAt, useAppContextMenu } from '../../base/common/AppContextMenu';
import { treeMenuItems } from './treeActionTable';
import { TreeMoreActionsButton } from './treeMenus';
import { InlineRenameField, MethodLabel, RowName, TreeChevron, TreeDragHandle, TreeIndentGuides } from './treeRowParts';

/** Clicks on these belong to the control, not to the row. */
export function isRowControlTarget(target: EventTarget | null): boolean {
  return (
    target instanceof Element &&
    target.closest('.pm-tree-drag-handle, .pm-tree-row__toolbar, .pm-tree-chevron, input, textarea, a') !== null
  );
}

/** The tree's handlers the rows call. */
export type RowHandlers = Pick<
  SidebarTreeProps,
  | 'onToggle'
  | 'onSelectProject'
  | 'onSelectFolder'
  | 'onSelectRequest'
  | 'onOpenExample'
  | 'onRenameProject'
  | 'onRenameFolder'
  | 'onRenameRequest'
  | 'onRenameExample'
  | 'onTreeAction'
>;

/** What every row shares; it changes seldom, so a row renders again only when its own data does. */
export type RowContext = {
  on: RowHandlers;
  canPaste: boolean;
  isSavingFolderOrder: (folderId: RecordId) => boolean;
  dnd: TreeDragDrop;
  searching: boolean;
  setRenamingKey: (key: string | null) => void;
};

/** Whether the row is the selected item. */
export function isRowSelected(row: FlatRow, selection: TreeSelection): boolean {
  switch (row.type) {
    case 'project':
      return selection?.kind === 'project' && Number(selection.projectId) === Number(row.project.id);
    case 'folder':
      return selection?.kind === 'folder' && Number(selection.folderId) === Number(row.folder.id);
    case 'request':
      return selection?.kind === 'request' && Number(selection.requestId) === Number(row.request.id);
    case 'example':
      return selection?.kind === 'example' && Number(selection.exampleId) === Number(row.example.id);
    default:
      return false;
  }
}

export function renameKeyOf(row: FlatRow): string | null {
  switch (row.type) {
    case 'project':
      return `project:${row.project.id}`;
    case 'folder':
      return `folder:${row.folder.id}`;
    case 'request':
      return `request:${row.request.id}`;
    case 'example':
      return `example:${row.example.id}`;
    default:
      return null;
  }
}

function sameDrag(a: TreeDragItem | null, row: FlatRow): boolean {
  if (!a) return false;
  if (a.kind === 'folder') return row.type === 'folder' && Number(row.folder.id) === Number(a.folderId);
  if (a.kind === 'request') return row.type === 'request' && Number(row.request.id) === Number(a.requestId);
  return row.type === 'example' && Number(row.example.id) === Number(a.exampleId);
}

const rowStyle = (row: FlatRow) => ({
  paddingLeft: treeBaseIndent + row.depth * treeIndentStep,
  height: rowHeight(row),
});

type ItemRow = Exclude<FlatRow, { type: 'placeholder' }>;

/**
 * What every kind of row shares: its context menu, the row element with its indent, guides,
 * drag handle and hover toolbar, and the click that picks it. Each kind fills in the middle.
 */
function TreeRowShell({
  row,
  ctx,
  target,
  attrs,
  drop,
  drag,
  onActivate,
  onRename,
  children,
}: {
  row: ItemRow;
  ctx: RowContext;
  target: TreeActionTarget;
  /** The row's own aria and data attributes. */
  attrs: Record<string, string | number | boolean | undefined>;
  drop?: TreeDropTarget;
  drag?: { item: TreeDragItem; title: string };
  onActivate: () => void;
  onRename?: (e: ReactMouseEvent) => void;
  children: ReactNode;
}) {
  const { dnd, searching, canPaste } = ctx;
  const { onTreeAction } = ctx.on;
  const { openAt } = useAppContextMenu();
  const [pointed, setPointed] = useState(false);
  const dragging = sameDrag(dnd.dragging, row) ? { 'data-dragging': true } : {};
  return (
    <div
      className={`pm-tree-row pm-tree-row--${row.type}`}
      style={rowStyle(row)}
      role="treeitem"
      aria-level={row.depth + 1}
      {...attrs}
      {...dragging}
      {...(drop ? dnd.bindDropTarget(drop) : {})}
      onClick={(e) => {
        if (isRowControlTarget(e.target)) return;
        onActivate();
      }}
      onDoubleClick={onRename}
      onPointerEnter={() => setPointed(true)}
      onPointerLeave={() => setPointed(false)}
      onContextMenu={(e) =>
        openContextMenuAt(
          e,
          openAt,
          () => treeMenuItems(target, canPaste),
          (key) => onTreeAction(key, target),
        )
      }
    >
      {'guides' in row && <TreeIndentGuides levels={row.guides} />}
      {drag && <TreeDragHandle bind={dnd.bindDragSource(drag.item)} title={drag.title} hidden={searching} />}
      {children}
      <span className="pm-tree-row__toolbar">
        {pointed && <TreeMoreActionsButton target={target} canPaste={canPaste} onAction={onTreeAction} />}
      </span>
    </div>
  );
}

export const TreeRow = memo(function TreeRow({
  row,
  ctx,
  selected,
  renaming,
}: {
  row: FlatRow;
  ctx: RowContext;
  selected: boolean;
  renaming: boolean;
}) {
  const { on, setRenamingKey } = ctx;
  const renameKey = renameKeyOf(row);
  const stopRename = () => setRenamingKey(null);
  const startRename = (e: ReactMouseEvent) => {
    if (isRowControlTarget(e.target)) return;
    if (renameKey) setRenamingKey(renameKey);
  };

  if (row.type === 'placeholder') {
    return (
      <div className="pm-tree-row pm-tree-row--placeholder" style={rowStyle(row)} role="none">
        <TreeIndentGuides levels={row.guides} />
        <span className="pm-tree-row__name">{row.text}</span>
      </div>
    );
  }

  if (row.type === 'project') {
    const { project } = row;
    return (
      <TreeRowShell
        row={row}
        ctx={ctx}
        target={{ type: 'project', projectId: project.id }}
        attrs={{
          'aria-expanded': row.open,
          'aria-selected': selected,
          'data-project-id': String(project.id),
          'data-folder-active': selected || undefined,
        }}
        drop={{ kind: 'project', projectId: project.id }}
        onActivate={() => {
          if (!row.open) on.onToggle(row.key);
          on.onSelectProject(project.id);
        }}
        onRename={startRename}
      >
        <TreeChevron open={row.open} onToggle={() => on.onToggle(row.key)} />
        <Layers size={14} className="pm-tree-icon" style={{ color: row.color }} aria-hidden />
        <RowName
          name={project.name}
          renaming={renaming}
          onCommit={(name) => on.onRenameProject(project.id, name)}
          onDone={stopRename}
        />
      </TreeRowShell>
    );
  }

  if (row.type === 'folder') {
    const { folder } = row;
    const Icon = row.open ? FolderOpen : FolderIcon;
    return (
      <TreeRowShell
        row={row}
        ctx={ctx}
        target={{ type: 'folder', folderId: folder.id }}
        attrs={{
          'aria-expanded': row.open,
          'aria-selected': selected,
          'data-folder-id': String(folder.id),
          'data-folder-active': selected || undefined,
        }}
        drop={{ kind: 'folder', folderId: folder.id }}
        drag={{ item: { kind: 'folder', folderId: folder.id }, title: 'Drag to move' }}
        onActivate={() => {
          if (!row.open) on.onToggle(row.key);
          on.onSelectFolder(folder.id);
        }}
        onRename={startRename}
      >
        <TreeChevron open={row.open} onToggle={() => on.onToggle(row.key)} />
        <Icon size={14} className="pm-tree-icon" style={{ color: row.color }} aria-hidden />
        <RowName
          name={folder.name}
          renaming={renaming}
          onCommit={(name) => on.onRenameFolder(folder.id, name)}
          onDone={stopRename}
        />
      </TreeRowShell>
    );
  }

  if (row.type === 'request') {
    const { request, folderId } = row;
    const active = selected;
    const saving = ctx.isSavingFolderOrder(folderId);
    const hasExamples = (request.examples ?? []).length > 0;
    return (
      <TreeRowShell
        row={row}
        ctx={ctx}
        target={{ type: 'request', requestId: request.id, folderId }}
        attrs={{
          'aria-selected': active,
          'aria-expanded': hasExamples ? row.open : undefined,
          'data-request-id': String(request.id),
          'data-active': active || undefined,
          'data-reorder-saving': saving || undefined,
        }}
        drop={{ kind: 'request', requestId: request.id, folderId }}
        drag={{
          item: { kind: 'request', requestId: request.id, folderId },
          title: row.siblings >= 2 ? 'Drag to reorder' : 'Drag to move',
        }}
        onActivate={() => on.onSelectRequest({ requestId: request.id, folderId })}
        onRename={startRename}
      >
        {hasExamples ? (
          <TreeChevron open={row.open} onToggle={() => on.onToggle(row.key)} />
        ) : (
          <span className="pm-tree-chevron-space" aria-hidden />
        )}
        <MethodLabel method={request.method} />
        <RowName
          name={request.name ?? ''}
          renaming={renaming}
          onCommit={(n) => on.onRenameRequest(folderId, request.id, n)}
          onDone={stopRename}
        />
        {saving && <Loader2 size={12} className="pm-tree-saving" aria-label="Saving order" role="img" />}
      </TreeRowShell>
    );
  }

  const { example, request, folderId } = row;
  const active = selected;
  const method = (example.method ?? '').trim() !== '' ? example.method : request.method;
  const statusNumber = Number(example.status);
  const status = Number.isFinite(statusNumber) && statusNumber > 0 ? statusNumber : exampleStatusCode(example);
  const name = example.name ?? '';
  return (
    <TreeRowShell
      row={row}
      ctx={ctx}
      target={{ type: 'example', exampleId: example.id, requestId: request.id, folderId }}
      attrs={{
        'aria-selected': active,
        title: `${(method || 'GET').toUpperCase()} · ${name}`,
        'data-example-id': String(example.id),
        'data-active': active || undefined,
      }}
      drag={{
        item: { kind: 'example', exampleId: example.id, requestId: request.id, folderId },
        title: 'Drag to move',
      }}
      onActivate={() => on.onOpenExample({ exampleId: example.id, requestId: request.id, folderId })}
    >
      <span className="pm-tree-ex-badge" title="Example">
        EX
      </span>
      <MethodLabel method={method} />
      {renaming ? (
        <InlineRenameField
          value={name}
          autoFocus={false}
          onCommit={(n) => on.onRenameExample(request.id, example.id, n)}
          onDone={stopRename}
        />
      ) : (
        <span className="pm-tree-row__name">{name}</span>
      )}
      {status !== undefined && status > 0 && !renaming && <HttpStatusChip status={status} variant="tree" compact />}
    </TreeRowShell>
  );
});

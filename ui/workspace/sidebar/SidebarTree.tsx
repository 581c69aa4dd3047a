import * as Tooltip from '@radix-ui/react-tooltip';
import {
  ChevronDown,
  ChevronRight,
  Folder as FolderIcon,
  FolderOpen,
  GripVertical,
  Layers,
  Loader2,
  MoreHorizontal,
  Plus,
  Search,
} from 'lucide-react';
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from 'react';
import { reorderRequestIds } from '../../cloud/query/cacheEdits';
import { useInstalledVersion } from '../../base/installedVersion';
import { ContextMenuArea, useAppContextMenu } from '../../base/common/AppContextMenu';
import { isCopyShortcut, isDeleteKey, isEditableOrDialogTarget, isPasteShortcut } from '../../base/common/keyboard';
import { ListSkeleton } from '../../base/common/ListSkeleton';
import { accentColor } from './namePromptKey';
import { HttpStatusChip } from '../response/HttpStatusChip';
import { methodClassName } from '../../model/methods';
import { exampleStatusCode } from '../../model/storedResponse';
import type { RecordId, Workspace } from '../../model/types';
import { deleteIntentFromSelection } from '../../model/tree/deleteIntent';
import { filterWorkspaceTree } from '../../model/tree/filterWorkspaceTree';
import { findFolder } from '../../model/tree/findInTree';
import { expandAllKeys, selectionRenameKey } from '../../model/tree/treeKeys';
import type {
  DeleteIntent,
  TreeActionTarget,
  TreeDragItem,
  TreeDropTarget,
  TreeExpandedState,
  TreeSelection,
} from '../../model/tree/types';
import { flattenTree, firstRowAt, rowHeight, rowOffsets, type FlatRow } from './flattenTree';
import { treeMenuItems } from './treeActionTable';
import { treeBaseIndent, treeIndentStep, useTreeDragDrop, type TreeDragDrop } from './treeDragDrop';
import { TREE_RENAME_EVENT } from './useTreeActions';
import './sidebarTree.css';

export type SidebarTreeProps = {
  workspace: Workspace | null;
  isLoading: boolean;
  isError: boolean;
  selection: TreeSelection;
  expanded: TreeExpandedState;
  canPaste: boolean;
  canReorder: boolean;
  isSavingFolderOrder: (folderId: RecordId) => boolean;
  onToggle: (key: string) => void;
  onSelectProject: (projectId: RecordId) => void;
  onSelectFolder: (folderId: RecordId) => void;
  onSelectRequest: (r: { requestId: RecordId; folderId: RecordId }) => void;
  onOpenExample: (e: { exampleId: RecordId; requestId: RecordId; folderId: RecordId }) => void;
  onAddProject: () => void;
  onRenameProject: (projectId: RecordId, name: string) => void;
  onRenameFolder: (folderId: RecordId, name: string) => void;
  onRenameRequest: (folderId: RecordId, requestId: RecordId, name: string) => void;
  onRenameExample: (requestId: RecordId, exampleId: RecordId, name: string) => void;
  onTreeAction: (action: string, target: TreeActionTarget) => void;
  onQueueDelete: (intent: DeleteIntent) => void;
  onCopySelection: () => boolean;
  onPasteSelection: () => boolean;
  onMoveTreeItem: (item: TreeDragItem, target: TreeDropTarget) => void;
  onReorderRequests: (folderId: RecordId, ids: number[]) => void;
};

const OVERSCAN_PX = 140;

/** Clicks on these belong to the control, not to the row. */
export function isRowControlTarget(target: EventTarget | null): boolean {
  return (
    target instanceof Element &&
    target.closest('.pm-tree-drag-handle, .pm-tree-row__toolbar, .pm-tree-chevron, input, textarea, a') !== null
  );
}

// ---- small pieces ------------------------------------------------------------------------------

export function TreeContextMenu({
  target,
  canPaste,
  onAction,
  children,
}: {
  target: TreeActionTarget;
  canPaste: boolean;
  onAction: (action: string, target: TreeActionTarget) => void;
  children: ReactNode;
}) {
  const items = useMemo(() => treeMenuItems(target, canPaste), [target, canPaste]);
  return (
    <ContextMenuArea items={items} onAction={(key) => onAction(key, target)}>
      {children}
    </ContextMenuArea>
  );
}

export function TreeMoreActionsButton({
  target,
  canPaste,
  onAction,
}: {
  target: TreeActionTarget;
  canPaste: boolean;
  onAction: (action: string, target: TreeActionTarget) => void;
}) {
  const { openAt } = useAppContextMenu();
  const items = treeMenuItems(target, canPaste);
  if (items.length === 0) return null;
  return (
    <button
      type="button"
      className="pm-tree-more-btn"
      aria-label="More actions"
      title="More actions"
      onPointerDown={(e) => e.stopPropagation()}
      onClick={(e) => {
        e.stopPropagation();
        openAt(e.clientX, e.clientY, items, (key) => onAction(key, target));
      }}
    >
      <MoreHorizontal size={14} aria-hidden />
    </button>
  );
}

function TreeIndentGuides({ levels }: { levels: number }) {
  if (levels <= 0) return null;
  const lines = [];
  for (let i = 0; i < levels; i++) {
    lines.push(<span key={i} className="pm-tree-guide" style={{ left: 16 + i * treeIndentStep }} aria-hidden />);
  }
  return <>{lines}</>;
}

function TreeChevron({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      className="pm-tree-chevron"
      aria-label={open ? 'Collapse' : 'Expand'}
      tabIndex={-1}
      onClick={(e) => {
        e.stopPropagation();
        onToggle();
      }}
    >
      {open ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />}
    </button>
  );
}

function TreeDragHandle({
  bind,
  title,
  hidden,
}: {
  bind: ReturnType<TreeDragDrop['bindDragSource']>;
  title: string;
  hidden?: boolean;
}) {
  if (hidden) return <span className="pm-tree-drag-handle pm-tree-drag-handle--empty" aria-hidden />;
  return (
    <span
      className="pm-tree-drag-handle"
      title={title}
      {...bind}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
    >
      <GripVertical size={12} aria-hidden />
    </span>
  );
}

/** A row's name, or its inline rename field while renaming. */
function RowName(props: { name: string; renaming: boolean; onCommit: (name: string) => void; onDone: () => void }) {
  if (props.renaming)
    return <InlineRenameField value={props.name} autoFocus onCommit={props.onCommit} onDone={props.onDone} />;
  return (
    <span className="pm-tree-row__name" title={props.name}>
      {props.name}
    </span>
  );
}

function InlineRenameField({
  value,
  autoFocus,
  onCommit,
  onDone,
}: {
  value: string;
  autoFocus: boolean;
  onCommit: (name: string) => void;
  onDone: () => void;
}) {
  const [text, setText] = useState(value);
  const finished = useRef(false);
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (autoFocus) {
      ref.current?.focus();
      ref.current?.select();
    }
  }, [autoFocus]);
  const commit = () => {
    if (finished.current) return;
    finished.current = true;
    const name = text.trim();
    if (name !== '' && name !== value) onCommit(name);
    onDone();
  };
  return (
    <input
      ref={ref}
      className="pm-tree-rename"
      aria-label="Name"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onPointerDown={(e) => e.stopPropagation()}
      onKeyDown={(e: ReactKeyboardEvent) => {
        e.stopPropagation();
        if (e.key === 'Enter') {
          e.preventDefault();
          commit();
        } else if (e.key === 'Escape') {
          e.preventDefault();
          finished.current = true;
          onDone();
        }
      }}
      onBlur={commit}
    />
  );
}

function MethodLabel({ method }: { method: string | undefined | null }) {
  const text = (method ?? '').trim() === '' ? 'GET' : String(method).toUpperCase();
  return <span className={`pm-tree-method ${methodClassName(text)}`}>{text}</span>;
}

// ---- rows --------------------------------------------------------------------------------------

type RowContext = {
  props: SidebarTreeProps;
  dnd: TreeDragDrop;
  searching: boolean;
  renamingKey: string | null;
  setRenamingKey: (key: string | null) => void;
};

function renameKeyOf(row: FlatRow): string | null {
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
  const { props, dnd, searching } = ctx;
  const { canPaste, onTreeAction } = props;
  const dragging = sameDrag(dnd.dragging, row) ? { 'data-dragging': true } : {};
  return (
    <TreeContextMenu target={target} canPaste={canPaste} onAction={onTreeAction}>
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
      >
        {'guides' in row && <TreeIndentGuides levels={row.guides} />}
        {drag && <TreeDragHandle bind={dnd.bindDragSource(drag.item)} title={drag.title} hidden={searching} />}
        {children}
        <span className="pm-tree-row__toolbar">
          <TreeMoreActionsButton target={target} canPaste={canPaste} onAction={onTreeAction} />
        </span>
      </div>
    </TreeContextMenu>
  );
}

const TreeRow = memo(function TreeRow({ row, ctx }: { row: FlatRow; ctx: RowContext }) {
  const { props, renamingKey, setRenamingKey } = ctx;
  const { selection } = props;
  const renameKey = renameKeyOf(row);
  const renaming = renameKey !== null && renamingKey === renameKey;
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
    const selected = selection?.kind === 'project' && Number(selection.projectId) === Number(project.id);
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
          if (!row.open) props.onToggle(row.key);
          props.onSelectProject(project.id);
        }}
        onRename={startRename}
      >
        <TreeChevron open={row.open} onToggle={() => props.onToggle(row.key)} />
        <Layers size={14} className="pm-tree-icon" style={{ color: row.color }} aria-hidden />
        <RowName
          name={project.name}
          renaming={renaming}
          onCommit={(name) => props.onRenameProject(project.id, name)}
          onDone={stopRename}
        />
      </TreeRowShell>
    );
  }

  if (row.type === 'folder') {
    const { folder } = row;
    const selected = selection?.kind === 'folder' && Number(selection.folderId) === Number(folder.id);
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
          if (!row.open) props.onToggle(row.key);
          props.onSelectFolder(folder.id);
        }}
        onRename={startRename}
      >
        <TreeChevron open={row.open} onToggle={() => props.onToggle(row.key)} />
        <Icon size={14} className="pm-tree-icon" style={{ color: row.color }} aria-hidden />
        <RowName
          name={folder.name}
          renaming={renaming}
          onCommit={(name) => props.onRenameFolder(folder.id, name)}
          onDone={stopRename}
        />
      </TreeRowShell>
    );
  }

  if (row.type === 'request') {
    const { request, folderId } = row;
    const active = selection?.kind === 'request' && Number(selection.requestId) === Number(request.id);
    const saving = props.isSavingFolderOrder(folderId);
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
        onActivate={() => props.onSelectRequest({ requestId: request.id, folderId })}
        onRename={startRename}
      >
        {hasExamples ? (
          <TreeChevron open={row.open} onToggle={() => props.onToggle(row.key)} />
        ) : (
          <span className="pm-tree-chevron-space" aria-hidden />
        )}
        <MethodLabel method={request.method} />
        <RowName
          name={request.name ?? ''}
          renaming={renaming}
          onCommit={(n) => props.onRenameRequest(folderId, request.id, n)}
          onDone={stopRename}
        />
        {saving && <Loader2 size={12} className="pm-tree-saving" aria-label="Saving order" role="img" />}
      </TreeRowShell>
    );
  }

  const { example, request, folderId } = row;
  const active = selection?.kind === 'example' && Number(selection.exampleId) === Number(example.id);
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
      onActivate={() => props.onOpenExample({ exampleId: example.id, requestId: request.id, folderId })}
    >
      <span className="pm-tree-ex-badge" title="Example">
        EX
      </span>
      <MethodLabel method={method} />
      {renaming ? (
        <InlineRenameField
          value={name}
          autoFocus={false}
          onCommit={(n) => props.onRenameExample(request.id, example.id, n)}
          onDone={stopRename}
        />
      ) : (
        <span className="pm-tree-row__name">{name}</span>
      )}
      {status !== undefined && status > 0 && !renaming && <HttpStatusChip status={status} variant="tree" compact />}
    </TreeRowShell>
  );
});

// ---- the windowed list -------------------------------------------------------------------------

function TreeRows({ rows, ctx, scrollToKey }: { rows: FlatRow[]; ctx: RowContext; scrollToKey: string | null }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });
  const { offsets, total } = useMemo(() => rowOffsets(rows), [rows]);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setView({ top: el.scrollTop, height: el.clientHeight || 800 });
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  // A row asked to rename is brought into view, so its field can show.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || !scrollToKey) return;
    const index = rows.findIndex((r) => renameKeyOf(r) === scrollToKey);
    if (index < 0) return;
    const top = offsets[index];
    const bottom = top + rowHeight(rows[index]);
    if (top < el.scrollTop) el.scrollTop = top;
    else if (bottom > el.scrollTop + el.clientHeight) el.scrollTop = bottom - el.clientHeight;
  }, [scrollToKey, rows, offsets]);

  const first = Math.max(0, firstRowAt(offsets, rows, view.top - OVERSCAN_PX));
  let last = first;
  const limit = view.top + view.height + OVERSCAN_PX;
  while (last < rows.length && offsets[last] < limit) last++;
  const before = rows.length > 0 && first < rows.length ? offsets[first] : 0;
  const after = last < rows.length ? total - offsets[last] : 0;

  return (
    <div
      ref={scroller}
      className="pm-tree__scroll"
      role="tree"
      aria-label="Workspace tree"
      onScroll={(e) => {
        const el = e.currentTarget;
        setView({ top: el.scrollTop, height: el.clientHeight || 800 });
      }}
    >
      <div style={{ height: before }} aria-hidden />
      {rows.slice(first, last).map((row) => (
        <TreeRow key={row.key} row={row} ctx={ctx} />
      ))}
      <div style={{ height: after }} aria-hidden />
    </div>
  );
}

// ---- the sidebar -------------------------------------------------------------------------------

function SidebarHeader({ props }: { props: SidebarTreeProps }) {
  const { workspace, canPaste, onTreeAction } = props;
  const target: TreeActionTarget = { type: 'workspace' };
  const name = workspace?.name ?? '—';
  return (
    <TreeContextMenu target={target} canPaste={canPaste} onAction={onTreeAction}>
      <div className="pm-tree__header">
        <div className="pm-tree__heading">
          <span className="pm-tree__caption">Workspace</span>
          <span className="pm-tree__workspace" title={name}>
            {name}
          </span>
        </div>
        {workspace && <TreeMoreActionsButton target={target} canPaste={canPaste} onAction={onTreeAction} />}
        <Tooltip.Provider delayDuration={500}>
          <Tooltip.Root>
            <Tooltip.Trigger asChild>
              <button
                type="button"
                className="pm-tree__new-project"
                aria-label="New project"
                disabled={!workspace}
                onClick={props.onAddProject}
              >
                <Plus size={15} aria-hidden />
              </button>
            </Tooltip.Trigger>
            <Tooltip.Portal>
              <Tooltip.Content className="pm-tree__tooltip" side="bottom" sideOffset={4}>
                New project
              </Tooltip.Content>
            </Tooltip.Portal>
          </Tooltip.Root>
        </Tooltip.Provider>
      </div>
    </TreeContextMenu>
  );
}

function SidebarFooter() {
  const version = useInstalledVersion();
  return (
    <div className="pm-tree__footer">
      <span>KELU Team</span>
      <span>{version ? `v${version}` : ''}</span>
    </div>
  );
}

export const SidebarTree = memo(function SidebarTree(props: SidebarTreeProps) {
  const { workspace, isLoading, isError, expanded } = props;
  const [search, setSearch] = useState('');
  // Filtered in the keystroke's own render: deferring it cost a second render and a frame.
  const query = search;
  const searching = query.trim() !== '';
  const [renamingKey, setRenamingKey] = useState<string | null>(null);
  const accent = useMemo(() => accentColor(), []);

  const shown = useMemo(() => (workspace ? filterWorkspaceTree(workspace, query) : null), [workspace, query]);
  const open = useMemo(
    () => (searching && shown ? { ...expanded, ...expandAllKeys(shown) } : expanded),
    [searching, shown, expanded],
  );
  const rows = useMemo(() => (shown ? flattenTree(shown, open, accent) : []), [shown, open, accent]);

  const latest = useRef(props);
  latest.current = props;
  const onReorder = useCallback((item: TreeDragItem, target: TreeDropTarget) => {
    const p = latest.current;
    if (item.kind !== 'request' || target.kind !== 'request') return;
    const folder = findFolder(p.workspace, target.folderId);
    if (!folder) return;
    const ids = reorderRequestIds(folder.requests ?? [], item.requestId, target.requestId);
    if (ids.length < 2) return;
    p.onReorderRequests(target.folderId, ids);
  }, []);
  const onMove = useCallback(
    (item: TreeDragItem, target: TreeDropTarget) => latest.current.onMoveTreeItem(item, target),
    [],
  );
  const dnd = useTreeDragDrop(workspace, onMove, props.canReorder ? onReorder : undefined, searching);

  // The rename event: the row with the key switches to its name field.
  useEffect(() => {
    const onRename = (e: Event) => {
      const key = (e as CustomEvent<{ key?: unknown }>).detail?.key;
      if (typeof key === 'string') setRenamingKey(key);
    };
    window.addEventListener(TREE_RENAME_EVENT, onRename);
    return () => window.removeEventListener(TREE_RENAME_EVENT, onRename);
  }, []);

  // Window keys while the sidebar is shown.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isEditableOrDialogTarget(e.target)) return;
      const p = latest.current;
      if (e.key === 'F2' && p.selection) {
        const key = selectionRenameKey(p.selection);
        if (key) {
          e.preventDefault();
          window.dispatchEvent(new CustomEvent(TREE_RENAME_EVENT, { detail: { key } }));
        }
        return;
      }
      if (isCopyShortcut(e)) {
        if (p.onCopySelection()) e.preventDefault();
        return;
      }
      if (isPasteShortcut(e)) {
        if (p.canPaste && p.onPasteSelection()) e.preventDefault();
        return;
      }
      if (isDeleteKey(e) && p.workspace && p.selection) {
        const intent = deleteIntentFromSelection(p.workspace, p.selection);
        if (intent) {
          e.preventDefault();
          p.onQueueDelete(intent);
        }
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const ctx = useMemo<RowContext>(
    () => ({ props, dnd, searching, renamingKey, setRenamingKey }),
    [props, dnd, searching, renamingKey],
  );

  let body: ReactNode;
  if (!workspace && !isLoading && !isError) {
    body = (
      <div className="pm-tree__empty">
        <p>No workspace selected.</p>
        <p className="pm-tree__hint">Create or pick a workspace from the top bar.</p>
      </div>
    );
  } else if (isLoading) {
    body = <ListSkeleton className="pm-tree__skeleton" />;
  } else if (isError && !workspace) {
    body = <div className="pm-tree__empty">Failed to load workspace.</div>;
  } else if (shown && shown.projects.length === 0) {
    body = searching ? (
      <div className="pm-tree__empty">No matches in this workspace.</div>
    ) : (
      <div className="pm-tree__empty">
        <p>No projects yet.</p>
        <button type="button" className="pm-btn pm-btn--primary pm-tree__first" onClick={props.onAddProject}>
          Create your first project
        </button>
      </div>
    );
  } else {
    body = <TreeRows rows={rows} ctx={ctx} scrollToKey={renamingKey} />;
  }

  return (
    <nav className="pm-tree" aria-label="Workspace" data-query={query}>
      <SidebarHeader props={props} />
      <div className="pm-tree__search">
        <input
          className="pm-tree__search-input"
          type="search"
          placeholder="Search collection..."
          aria-label="Search collection..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <Search size={14} className="pm-tree__search-icon" aria-hidden />
      </div>
      <div className="pm-tree__body">{body}</div>
      <SidebarFooter />
    </nav>
  );
});

import { Search } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { reorderRequestIds } from '../../cloud/query/cacheEdits';
import { ListSkeleton } from '../../base/common/ListSkeleton';
import { accentColor } from './namePromptKey';
import { findFolder } from '../../model/tree/findInTree';
import { prepareTreeSearch, searchTreeIndex, treeIndex } from '../../model/tree/treeIndex';
import type { TreeDragItem, TreeDropTarget } from '../../model/tree/types';
import { NO_ROWS, listTreeRows, type TreeRowList } from './flattenTree';
import { SidebarFooter, SidebarHeader } from './SidebarChrome';
import type { SidebarTreeProps } from './sidebarTreeProps';
import { useTreeDragDrop } from './treeDragDrop';
import type { RowContext, RowHandlers } from './TreeRow';
import { TreeRows } from './TreeRows';
import { useSidebarKeys } from './useSidebarKeys';
import './sidebarTree.css';

export type { SidebarTreeProps } from './sidebarTreeProps';

export const SidebarTree = memo(function SidebarTree(props: SidebarTreeProps) {
  const { workspace, isLoading, isError, expanded } = props;
  const [search, setSearch] = useState('');
  // Filtered in the keystroke's own render: deferring it cost a second render and a frame.
  const query = search;
  const searching = query.trim() !== '';
  const [renamingKey, setRenamingKey] = useState<string | null>(null);
  const accent = useMemo(() => accentColor(), []);

  const index = useMemo(() => (workspace ? treeIndex(workspace) : null), [workspace]);
  const found = useMemo(() => (index && searching ? searchTreeIndex(index, query) : null), [index, searching, query]);
  const listed = useRef<TreeRowList | null>(null);
  const rows = useMemo(
    () => (index ? listTreeRows(index, expanded, accent, found, listed.current) : null),
    [index, expanded, accent, found],
  );
  listed.current = rows;
  // The search's texts are taken while the page is idle, not at the first keystroke.
  useEffect(() => {
    if (!index) return;
    const timer = setTimeout(() => prepareTreeSearch(index), 200);
    return () => clearTimeout(timer);
  }, [index]);

  const latest = useRef(props);
  latest.current = props;
  const on = useMemo<RowHandlers>(
    () => ({
      onToggle: (key) => latest.current.onToggle(key),
      onSelectProject: (id) => latest.current.onSelectProject(id),
      onSelectFolder: (id) => latest.current.onSelectFolder(id),
      onSelectRequest: (r) => latest.current.onSelectRequest(r),
      onOpenExample: (e) => latest.current.onOpenExample(e),
      onRenameProject: (id, name) => latest.current.onRenameProject(id, name),
      onRenameFolder: (id, name) => latest.current.onRenameFolder(id, name),
      onRenameRequest: (folderId, id, name) => latest.current.onRenameRequest(folderId, id, name),
      onRenameExample: (requestId, id, name) => latest.current.onRenameExample(requestId, id, name),
      onTreeAction: (action, target) => latest.current.onTreeAction(action, target),
    }),
    [],
  );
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

  useSidebarKeys(latest, setRenamingKey);

  const { canPaste, isSavingFolderOrder } = props;
  const ctx = useMemo<RowContext>(
    () => ({ on, canPaste, isSavingFolderOrder, dnd, searching, setRenamingKey }),
    [on, canPaste, isSavingFolderOrder, dnd, searching],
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
  } else if (rows && rows.projects === 0) {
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
    body = (
      <TreeRows
        rows={rows ?? NO_ROWS}
        ctx={ctx}
        selection={props.selection}
        renamingKey={renamingKey}
        scrollToKey={renamingKey}
      />
    );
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

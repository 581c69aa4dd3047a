import { Search } from 'lucide-react';
import { memo, useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { reorderRequestIds } from '../../cloud/query/cacheEdits';
import { ListSkeleton } from '../../base/common/ListSkeleton';
import { accentColor } from './namePromptKey';
import { filterWorkspaceTree } from '../../model/tree/filterWorkspaceTree';
import { findFolder } from '../../model/tree/findInTree';
import { expandAllKeys } from '../../model/tree/treeKeys';
import type { TreeDragItem, TreeDropTarget } from '../../model/tree/types';
import { flattenTree } from './flattenTree';
import { SidebarFooter, SidebarHeader } from './SidebarChrome';
import type { SidebarTreeProps } from './sidebarTreeProps';
import { useTreeDragDrop } from './treeDragDrop';
import type { RowContext } from './TreeRow';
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

  useSidebarKeys(latest, setRenamingKey);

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

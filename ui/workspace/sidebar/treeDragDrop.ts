// Pointer drag and drop of tree rows: a drag starts past `dragStartThreshold`, the destination is
// the row under the pointer that carries a `data-tree-drop` key, and only destinations the move
// rules allow are highlighted or acted on.
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import type { WorkspaceTree } from '../../model/tree/findInTree';
import { canDropOn, isReorderDrop } from '../../model/tree/treeMoves';
import type { TreeDragItem, TreeDropTarget } from '../../model/tree/types';

export const treeBaseIndent = 8;
export const treeIndentStep = 14;
export const dragStartThreshold = 6;
const ACTIVE_CLASS = 'pm-tree-dnd-active';

export function dropKeyFor(target: TreeDropTarget): string {
  switch (target.kind) {
    case 'project':
      return `project:${target.projectId}`;
    case 'folder':
      return `folder:${target.folderId}`;
    case 'request':
      return `request:${target.requestId}:${target.folderId}`;
  }
}

export function parseDropKey(key: string | null | undefined): TreeDropTarget | null {
  if (!key) return null;
  const [kind, a, b] = key.split(':');
  const ok = (x: string | undefined) => x !== undefined && x !== '';
  if (kind === 'project' && ok(a)) return { kind: 'project', projectId: Number(a) };
  if (kind === 'folder' && ok(a)) return { kind: 'folder', folderId: Number(a) };
  if (kind === 'request' && ok(a) && ok(b)) return { kind: 'request', requestId: Number(a), folderId: Number(b) };
  return null;
}

/** The drop key of the topmost element at the point that is, or lies inside, a drop row. */
export function dropKeyAtPoint(x: number, y: number): string | null {
  const doc = document as Document & { elementsFromPoint?: (x: number, y: number) => Element[] };
  const hits = typeof doc.elementsFromPoint === 'function' ? doc.elementsFromPoint(x, y) : [];
  for (const el of hits) {
    const row = el.closest('[data-tree-drop]');
    const key = row?.getAttribute('data-tree-drop');
    if (key) return key;
  }
  return null;
}

// One drag for the whole interface.
let activeDrag: TreeDragItem | null = null;
export const currentTreeDrag = () => activeDrag;

type DropProps = { 'data-tree-drop'?: string; 'data-drop-over'?: boolean };

export type TreeDragDrop = {
  bindDragSource: (item: TreeDragItem) => { onPointerDown?: (e: ReactPointerEvent) => void };
  bindDropTarget: (target: TreeDropTarget) => DropProps;
  dragging: TreeDragItem | null;
};

export function useTreeDragDrop(
  tree: WorkspaceTree,
  onMove: (item: TreeDragItem, target: TreeDropTarget) => void,
  onReorder?: (item: TreeDragItem, target: TreeDropTarget) => void,
  inert = false,
): TreeDragDrop {
  const [dragging, setDragging] = useState<TreeDragItem | null>(null);
  const [overKey, setOverKey] = useState<string | null>(null);
  const latest = useRef({ tree, onMove, onReorder });
  latest.current = { tree, onMove, onReorder };
  const cleanup = useRef<(() => void) | null>(null);
  useEffect(() => () => cleanup.current?.(), []);

  const valid = (item: TreeDragItem, target: TreeDropTarget | null) =>
    target !== null && (isReorderDrop(item, target) || canDropOn(latest.current.tree, item, target));

  const start = useCallback((item: TreeDragItem, e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    cleanup.current?.();
    const x0 = e.clientX;
    const y0 = e.clientY;
    let started = false;
    let shownKey: string | null = null;
    const move = (ev: PointerEvent) => {
      if (!started) {
        if (Math.hypot(ev.clientX - x0, ev.clientY - y0) < dragStartThreshold) return;
        started = true;
        activeDrag = item;
        setDragging(item);
        document.body.classList.add(ACTIVE_CLASS);
      }
      ev.preventDefault();
      const key = dropKeyAtPoint(ev.clientX, ev.clientY);
      const next = key && valid(item, parseDropKey(key)) ? key : null;
      if (next !== shownKey) {
        shownKey = next;
        setOverKey(next);
      }
    };
    const end = (ev: PointerEvent) => {
      const wasDrag = started;
      finish();
      if (!wasDrag) return;
      const target = parseDropKey(dropKeyAtPoint(ev.clientX, ev.clientY));
      if (!target) return;
      const { onReorder: reorder, onMove: moveTo, tree: t } = latest.current;
      if (isReorderDrop(item, target) && reorder) reorder(item, target);
      else if (canDropOn(t, item, target)) moveTo(item, target);
    };
    const finish = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
      document.body.classList.remove(ACTIVE_CLASS);
      if (started) {
        activeDrag = null;
        setDragging(null);
        setOverKey(null);
      }
      cleanup.current = null;
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
    cleanup.current = finish;
  }, []);

  const bindDragSource = useCallback(
    (item: TreeDragItem) => (inert ? {} : { onPointerDown: (e: ReactPointerEvent) => start(item, e) }),
    [inert, start],
  );
  const bindDropTarget = useCallback(
    (target: TreeDropTarget): DropProps => {
      if (inert) return {};
      const key = dropKeyFor(target);
      return key === overKey ? { 'data-tree-drop': key, 'data-drop-over': true } : { 'data-tree-drop': key };
    },
    [inert, overKey],
  );
  const shown = inert ? null : dragging;
  // One object while nothing changes, so the rows it is handed to need not render again.
  return useMemo(() => ({ bindDragSource, bindDropTarget, dragging: shown }), [bindDragSource, bindDropTarget, shown]);
}

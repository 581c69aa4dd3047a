import { useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import type { TreeSelection } from '../../model/tree/types';
import { firstRowAt, type TreeRowList } from './flattenTree';
import { isRowSelected, renameKeyOf, TreeRow, type RowContext } from './TreeRow';

const OVERSCAN_PX = 140;

export function TreeRows({
  rows,
  ctx,
  selection,
  renamingKey,
  scrollToKey,
}: {
  rows: TreeRowList;
  ctx: RowContext;
  selection: TreeSelection;
  renamingKey: string | null;
  scrollToKey: string | null;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });
  const { offsets } = rows;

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
    const index = rows.indexOfRenameKey(scrollToKey);
    if (index < 0) return;
    const top = offsets[index];
    const bottom = offsets[index + 1];
    if (top < el.scrollTop) el.scrollTop = top;
    else if (bottom > el.scrollTop + el.clientHeight) el.scrollTop = bottom - el.clientHeight;
  }, [scrollToKey, rows, offsets]);

  const first = Math.max(0, firstRowAt(offsets, view.top - OVERSCAN_PX));
  let last = first;
  const limit = view.top + view.height + OVERSCAN_PX;
  while (last < rows.length && offsets[last] < limit) last++;
  const before = first < rows.length ? offsets[first] : 0;
  const after = last < rows.length ? offsets[rows.length] - offsets[last] : 0;

  const shown = [];
  for (let i = first; i < last; i++) {
    const row = rows.row(i);
    const renameKey = renameKeyOf(row);
    shown.push(
      <TreeRow
        key={row.key}
        row={row}
        ctx={ctx}
        selected={isRowSelected(row, selection)}
        renaming={renameKey !== null && renameKey === renamingKey}
      />,
    );
  }

  return (
    <div
      ref={scroller}
      className="pm-tree__scroll"
      role="tree"
      aria-label="Workspace tree"
      onScroll={(e) => {
        const el = e.currentTarget;
        // Rendered within the scroll event, so the frame that shows the new scroll position
        // already holds its rows.
        flushSync(() => setView({ top: el.scrollTop, height: el.clientHeight || 800 }));
      }}
    >
      <div style={{ height: before }} aria-hidden />
      {shown}
      <div style={{ height: after }} aria-hidden />
    </div>
  );
}

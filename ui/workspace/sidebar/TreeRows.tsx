import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { firstRowAt, rowHeight, rowOffsets, type FlatRow } from './flattenTree';
import { renameKeyOf, TreeRow, type RowContext } from './TreeRow';

const OVERSCAN_PX = 140;

export function TreeRows({ rows, ctx, scrollToKey }: { rows: FlatRow[]; ctx: RowContext; scrollToKey: string | null }) {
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

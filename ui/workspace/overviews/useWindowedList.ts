// A list of same-height rows inside a scrolled page that renders only the rows in view (and a
// margin around them), with spacers standing for the others: a folder of a thousand requests
// costs the few dozen rows that show. The row that holds the focus stays rendered, with its
// neighbours, wherever the page scrolls, so the keyboard never loses its place; moving the focus
// row by row scrolls the next row into view, which renders the rows after it.
import { useCallback, useLayoutEffect, useRef, useState, type FocusEvent } from 'react';
import { flushSync } from 'react-dom';

const OVERSCAN_PX = 200;
/** Until a row has been measured: about one row of the overview lists. */
const ESTIMATED_ROW_PX = 34;
/** Without a laid-out page (tests): a tall screen's worth of rows. */
const FALLBACK_VIEW_PX = 900;

/** A run of rows to render, or a spacer standing for `count` rows that are not. */
export type ListPart = { kind: 'rows'; from: number; to: number } | { kind: 'gap'; count: number };

/**
 * The parts of a list of `count` rows when rows `first` to `last` (exclusive) show, and the row
 * `held` with its neighbours, so that the keys that move the focus on find the rows around it.
 */
export function listParts(count: number, first: number, last: number, held: number | null): ListPart[] {
  const runs: [number, number][] = [];
  if (first < last) runs.push([first, last]);
  if (held !== null && held >= 0 && held < count) runs.push([Math.max(0, held - 1), Math.min(count, held + 2)]);
  runs.sort((a, b) => a[0] - b[0]);
  const parts: ListPart[] = [];
  let at = 0;
  for (const [from, to] of runs) {
    const prev = parts[parts.length - 1];
    if (prev?.kind === 'rows' && from <= prev.to) {
      prev.to = Math.max(prev.to, to);
      at = prev.to;
      continue;
    }
    if (from > at) parts.push({ kind: 'gap', count: from - at });
    parts.push({ kind: 'rows', from, to });
    at = to;
  }
  if (count > at) parts.push({ kind: 'gap', count: count - at });
  return parts;
}

/** Rows `first` to `last` (exclusive) of `count` rows of `rowPx` starting `listTop` into a view. */
export function rowsInView(count: number, rowPx: number, listTop: number, top: number, height: number) {
  const from = Math.floor((top - OVERSCAN_PX - listTop) / rowPx);
  const to = Math.ceil((top + height + OVERSCAN_PX - listTop) / rowPx);
  const first = Math.min(count, Math.max(0, from));
  return { first, last: Math.min(count, Math.max(first, to)) };
}

type View = { top: number; height: number; listTop: number; rowPx: number };

/**
 * The rows to render of a list of `count` rows that lies in the scrolled element that `scroller`
 * selects among the list's ancestors. Attach `listRef` to the list and `onFocus`/`onBlur` to it:
 * they follow the focused row, whose element carries its key in `data-row` (`indexOf` gives a
 * key's position now). Give each spacer `gapPx(rows)` of height.
 */
export function useWindowedList<E extends HTMLElement>(
  count: number,
  scroller: string,
  indexOf: (key: string) => number,
) {
  const listRef = useRef<E | null>(null);
  const [view, setView] = useState<View>({
    top: 0,
    height: FALLBACK_VIEW_PX,
    listTop: 0,
    rowPx: ESTIMATED_ROW_PX,
  });
  const [held, setHeld] = useState<string | null>(null);

  // Measured before the first paint, so the first frame already holds the rows that show.
  useLayoutEffect(() => {
    const list = listRef.current;
    const el = list?.parentElement?.closest<HTMLElement>(scroller);
    if (!list || !el) return;
    const measure = () => {
      const row = list.querySelector<HTMLElement>('[data-row]');
      const rowPx = row?.getBoundingClientRect().height || 0;
      const listTop = list.getBoundingClientRect().top - el.getBoundingClientRect().top + el.scrollTop;
      setView((v) => {
        const next = {
          top: el.scrollTop,
          height: el.clientHeight || FALLBACK_VIEW_PX,
          listTop,
          rowPx: rowPx > 0 ? rowPx : v.rowPx,
        };
        const same =
          next.top === v.top && next.height === v.height && next.listTop === v.listTop && next.rowPx === v.rowPx;
        return same ? v : next;
      });
    };
    measure();
    // Rendered within the scroll event, so the frame that shows the new scroll position already
    // holds its rows.
    const onScroll = () => flushSync(measure);
    el.addEventListener('scroll', onScroll, { passive: true });
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    ro?.observe(el);
    ro?.observe(list);
    return () => {
      el.removeEventListener('scroll', onScroll);
      ro?.disconnect();
    };
  }, [scroller, count]);

  const { first, last } = rowsInView(count, view.rowPx, view.listTop, view.top, view.height);
  const onFocus = useCallback((e: FocusEvent) => {
    const key = (e.target as Element).closest?.('[data-row]')?.getAttribute('data-row');
    if (key !== null && key !== undefined) setHeld(key);
  }, []);
  // The focus moving elsewhere in the page lets the row go; the window losing it (to another
  // program, which gives it back to the same row) does not.
  const onBlur = useCallback((e: FocusEvent) => {
    if (e.relatedTarget instanceof Node && !e.currentTarget.contains(e.relatedTarget)) setHeld(null);
  }, []);
  return {
    listRef,
    parts: listParts(count, first, last, held === null ? null : indexOf(held)),
    gapPx: (rows: number) => rows * view.rowPx,
    onFocus,
    onBlur,
  };
}

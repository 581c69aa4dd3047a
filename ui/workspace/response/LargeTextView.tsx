// A read-only view of a text too large for the code editor: only the rows in sight are in the
// page, and the row index is built in small slices after the first screen, so a body of tens of
// megabytes shows at once and the window keeps answering. The text is one string, or the pieces
// of a large body.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { ChunkedText } from './largeBody';

const ROW_HEIGHT = 20;
const OVERSCAN = 20;
/** Characters indexed per slice of the background indexing. */
const SLICE_CHARS = 500_000;
const FIRST_SLICE_CHARS = 200_000;
const FALLBACK_WRAP = 160;
/** A slice of the background indexing ends after this long, so the window keeps answering. */
const SLICE_MS = 12;
/** Taller scroll areas than this are scaled: browsers stop laying out beyond some millions of px. */
const MAX_SPACE = 8_000_000;

interface RowSource {
  readonly length: number;
  /** The first line feed in [from, to), or -1. */
  findLf(from: number, to: number): number;
  /** Where a row cut near `at` may fall (never inside a character); above `floor`. */
  cut(at: number, floor: number): number;
  text(start: number, end: number): string;
}

export function stringSource(text: string): RowSource {
  // One search to the next line feed, wherever it is: a string is searched natively and the
  // answer is kept, so a long line is scanned once.
  let next = -2;
  return {
    length: text.length,
    findLf(from, to) {
      if (next !== -1 && next < from) next = text.indexOf('\n', from);
      return next >= 0 && next < to ? next : -1;
    },
    cut: (at) => at,
    text: (start, end) => text.slice(start, end),
  };
}

export function piecesSource(text: ChunkedText): RowSource {
  // As for one string: the next line feed is searched once and kept, here piece by piece.
  let next = -1;
  let clearTo = 0; // no line feed in [the last query, clearTo)
  return {
    length: text.length,
    findLf(from, to) {
      if (next >= from) return next < to ? next : -1;
      let at = Math.max(from, clearTo);
      while (at < to) {
        const { start, piece } = text.pieceAt(at);
        const i = piece.indexOf('\n', at - start);
        if (i >= 0) {
          next = clearTo = start + i;
          return next < to ? next : -1;
        }
        at = clearTo = start + piece.length;
      }
      return -1;
    },
    cut: (at) => at,
    text: (start, end) => text.slice(start, end),
  };
}

/** Row starts in blocks: one growing array of millions of rows would be copied at each doubling. */
const BLOCK_BITS = 16;
const BLOCK = 1 << BLOCK_BITS;

export class RowIndex {
  private blocks: Int32Array[] = [];
  count = 0;
  /** Offset up to which rows are indexed. */
  done = 0;

  constructor(
    readonly source: RowSource,
    readonly wrap: number,
  ) {}

  private add(start: number): void {
    const b = this.count >> BLOCK_BITS;
    if (b === this.blocks.length) this.blocks.push(new Int32Array(BLOCK));
    this.blocks[b][this.count & (BLOCK - 1)] = start;
    this.count++;
  }

  start(i: number): number {
    return this.blocks[i >> BLOCK_BITS][i & (BLOCK - 1)];
  }

  /**
   * Indexes up to `chars` more of the text, and for at most `ms` milliseconds; true when all of it
   * is indexed.
   */
  extend(chars: number, ms = Infinity): boolean {
    const { source, wrap } = this;
    const n = source.length;
    const stop = Math.min(n, this.done + chars);
    const until = performance.now() + ms;
    if (this.count === 0) this.add(0);
    let at = this.done;
    let rows = 0;
    while (at < stop) {
      // `at` is where the last row starts; it ends at a line feed within `wrap`, else is wrapped.
      const lf = source.findLf(at, Math.min(n, at + wrap + 1));
      if (lf >= 0) {
        at = lf + 1;
        this.add(at);
      } else if (at + wrap >= n) {
        at = n;
      } else {
        at = source.cut(at + wrap, at);
        this.add(at);
      }
      if ((++rows & 4095) === 0 && performance.now() > until) break;
    }
    this.done = Math.max(this.done, at);
    return this.done >= n;
  }

  row(i: number): string {
    const start = this.start(i);
    const end = i + 1 < this.count ? this.start(i + 1) : this.source.length;
    const s = this.source.text(start, end);
    return s.endsWith('\n') ? s.slice(0, -1) : s;
  }
}

function measureWrap(el: HTMLElement | null): number {
  if (!el || el.clientWidth === 0) return FALLBACK_WRAP;
  const probe = document.createElement('span');
  probe.textContent = 'x'.repeat(100);
  probe.className = 'pm-large-text__row';
  probe.style.position = 'absolute';
  probe.style.visibility = 'hidden';
  el.appendChild(probe);
  const charWidth = probe.getBoundingClientRect().width / 100;
  probe.remove();
  if (!(charWidth > 0)) return FALLBACK_WRAP;
  return Math.max(40, Math.floor((el.clientWidth - 24) / charWidth));
}

export function LargeTextView({ text, pieces }: { text?: string; pieces?: ChunkedText }) {
  const box = useRef<HTMLDivElement>(null);
  const [index, setIndex] = useState<RowIndex | null>(null);
  const [rows, setRows] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const [height, setHeight] = useState(600);

  useLayoutEffect(() => {
    const source = pieces ? piecesSource(pieces) : stringSource(text ?? '');
    const idx = new RowIndex(source, measureWrap(box.current));
    let complete = idx.extend(FIRST_SLICE_CHARS, SLICE_MS);
    setIndex(idx);
    setRows(idx.count);
    setHeight(box.current?.clientHeight || 600);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const step = () => {
      complete = idx.extend(SLICE_CHARS, SLICE_MS);
      setRows(idx.count);
      if (!complete) timer = setTimeout(step, 0);
    };
    if (!complete) timer = setTimeout(step, 0);
    return () => clearTimeout(timer);
  }, [text, pieces]);

  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setHeight(el.clientHeight || 600));
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  // Beyond MAX_SPACE the scroll range stands for the whole text in proportion.
  const total = rows * ROW_HEIGHT;
  const space = Math.min(total, MAX_SPACE);
  const scale = space < total ? (total - height) / Math.max(1, space - height) : 1;
  const top = scrollTop * scale;
  const first = Math.max(0, Math.floor(top / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows, Math.ceil((top + height) / ROW_HEIGHT) + OVERSCAN);
  const visible: { i: number; s: string }[] = [];
  if (index) for (let i = first; i < last; i++) visible.push({ i, s: index.row(i) });

  return (
    <div
      ref={box}
      className="pm-large-text"
      data-testid="large-text-view"
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
    >
      <div className="pm-large-text__space" style={{ height: space }}>
        {visible.map(({ i, s }) => (
          <div key={i} className="pm-large-text__row" style={{ top: i * ROW_HEIGHT - top + scrollTop }}>
            {s}
          </div>
        ))}
      </div>
    </div>
  );
}

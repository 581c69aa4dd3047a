// A read-only view of a text too large for the code editor: only the rows in sight are in the
// page, and the row index is built in small slices after the first screen, so a body of tens of
// megabytes shows at once and the window keeps answering.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';

const ROW_HEIGHT = 20;
const OVERSCAN = 20;
/** Characters indexed per slice of the background indexing. */
const SLICE_CHARS = 2_000_000;
const FIRST_SLICE_CHARS = 200_000;
const FALLBACK_WRAP = 160;

class RowIndex {
  starts = new Int32Array(1024);
  count = 0;
  /** Text offset up to which rows are indexed. */
  done = 0;
  /** The next line feed at or after `done` (-1: none), so a long line is searched once. */
  private lf = -2;

  constructor(
    readonly text: string,
    readonly wrap: number,
  ) {}

  private add(start: number): void {
    if (this.count === this.starts.length) {
      const next = new Int32Array(this.starts.length * 2);
      next.set(this.starts);
      this.starts = next;
    }
    this.starts[this.count++] = start;
  }

  /** Indexes up to `chars` more characters; true when the whole text is indexed. */
  extend(chars: number): boolean {
    const { text, wrap } = this;
    const n = text.length;
    const stop = Math.min(n, this.done + chars);
    let at = this.done;
    if (at === 0 && this.count === 0) this.add(0);
    while (at < stop) {
      const rowStart = this.starts[this.count - 1];
      if (this.lf !== -1 && this.lf < at) this.lf = text.indexOf('\n', at);
      const lf = this.lf;
      const lineEnd = lf < 0 ? n : lf;
      if (lineEnd - rowStart > wrap) {
        at = rowStart + wrap;
        this.add(at);
      } else if (lf < 0) {
        at = n;
      } else {
        at = lf + 1;
        if (at <= n) this.add(at);
      }
    }
    this.done = Math.max(this.done, at);
    return this.done >= n;
  }

  row(i: number): string {
    const start = this.starts[i];
    const end = i + 1 < this.count ? this.starts[i + 1] : this.text.length;
    const s = this.text.slice(start, end);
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

export function LargeTextView({ text }: { text: string }) {
  const box = useRef<HTMLDivElement>(null);
  const [index, setIndex] = useState<RowIndex | null>(null);
  const [rows, setRows] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const [height, setHeight] = useState(600);

  useLayoutEffect(() => {
    const idx = new RowIndex(text, measureWrap(box.current));
    let complete = idx.extend(FIRST_SLICE_CHARS);
    setIndex(idx);
    setRows(idx.count);
    setHeight(box.current?.clientHeight || 600);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const step = () => {
      complete = idx.extend(SLICE_CHARS);
      setRows(idx.count);
      if (!complete) timer = setTimeout(step, 0);
    };
    if (!complete) timer = setTimeout(step, 0);
    return () => clearTimeout(timer);
  }, [text]);

  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setHeight(el.clientHeight || 600));
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows, Math.ceil((scrollTop + height) / ROW_HEIGHT) + OVERSCAN);
  const visible: { i: number; s: string }[] = [];
  if (index) for (let i = first; i < last; i++) visible.push({ i, s: index.row(i) });

  return (
    <div
      ref={box}
      className="pm-large-text"
      data-testid="large-text-view"
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
    >
      <div className="pm-large-text__space" style={{ height: rows * ROW_HEIGHT }}>
        {visible.map(({ i, s }) => (
          <div key={i} className="pm-large-text__row" style={{ top: i * ROW_HEIGHT }}>
            {s}
          </div>
        ))}
      </div>
    </div>
  );
}

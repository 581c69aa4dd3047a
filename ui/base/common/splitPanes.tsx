// Resizable panes: a divider that is dragged with the pointer, the editor/response split and a
// single panel whose size is stored per key.
import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useStoredSize } from './storedSize';

export type SplitDirection = 'vertical' | 'horizontal';
export type SplitEdge = 'start' | 'end';

/** "vertical": panes stacked; "horizontal": side by side. */
export type SplitPaneSpec = {
  direction: SplitDirection;
  edge: SplitEdge;
  defaultSize: number;
  minSize: number;
  maxSize: number;
  storageKey: string;
};

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function SplitDivider({
  direction,
  onPointerDown,
}: {
  direction: SplitDirection;
  onPointerDown: (e: ReactPointerEvent<HTMLDivElement>) => void;
}) {
  const sideBySide = direction === 'horizontal';
  return (
    <div
      role="separator"
      aria-orientation={sideBySide ? 'vertical' : 'horizontal'}
      className={`pm-split-divider ${sideBySide ? 'pm-split-divider--vertical' : 'pm-split-divider--horizontal'}`}
      onPointerDown={onPointerDown}
    />
  );
}

type Drag = { cleanup: () => void };

/**
 * Runs one drag: reports the pointer's distance from its start along the axis until the pointer is
 * released. The page's cursor and text selection are restored at the end, and when the pane goes
 * away mid-drag.
 */
function useDrag(direction: SplitDirection, onDistance: (distance: number) => void) {
  const drag = useRef<Drag | null>(null);
  const onDistanceRef = useRef(onDistance);
  onDistanceRef.current = onDistance;

  useEffect(() => () => drag.current?.cleanup(), []);

  return useCallback(
    (e: ReactPointerEvent<HTMLDivElement>) => {
      e.preventDefault();
      drag.current?.cleanup();
      const sideBySide = direction === 'horizontal';
      const start = sideBySide ? e.clientX : e.clientY;
      const body = document.body.style;
      const previousCursor = body.cursor;
      const previousSelect = body.userSelect;
      body.cursor = sideBySide ? 'col-resize' : 'row-resize';
      body.userSelect = 'none';
      const divider = e.currentTarget;
      divider.setAttribute('data-dragging', '');
      const move = (ev: PointerEvent) => onDistanceRef.current((sideBySide ? ev.clientX : ev.clientY) - start);
      const cleanup = () => {
        document.removeEventListener('pointermove', move);
        document.removeEventListener('pointerup', release);
        document.removeEventListener('pointercancel', cleanup);
        body.cursor = previousCursor;
        body.userSelect = previousSelect;
        divider.removeAttribute('data-dragging');
        drag.current = null;
      };
      // The release point counts too: a busy page may merge the last moves into the release.
      const release = (ev: PointerEvent) => {
        move(ev);
        cleanup();
      };
      document.addEventListener('pointermove', move);
      document.addEventListener('pointerup', release);
      document.addEventListener('pointercancel', cleanup);
      drag.current = { cleanup };
    },
    [direction],
  );
}

export type EditorResponseSplitProps = {
  direction: SplitDirection;
  responseFirst: boolean;
  size: number;
  minSize: number;
  maxSize: number;
  onSizeChange: (size: number) => void;
  editor: ReactNode;
  response: ReactNode;
};

export function EditorResponseSplit({
  direction,
  responseFirst,
  size,
  minSize,
  maxSize,
  onSizeChange,
  editor,
  response,
}: EditorResponseSplitProps) {
  const startSize = useRef(size);
  const startDrag = useDrag(direction, (distance) => {
    const next = responseFirst ? startSize.current + distance : startSize.current - distance;
    onSizeChange(clamp(next, minSize, maxSize));
  });
  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    startSize.current = size;
    startDrag(e);
  };
  const sideBySide = direction === 'horizontal';
  const responsePane = (
    <div
      className="pm-split__pane pm-split__pane--response"
      style={
        sideBySide
          ? { width: size, minWidth: minSize, flexShrink: 0 }
          : { height: size, minHeight: minSize, flexShrink: 0 }
      }
    >
      {response}
    </div>
  );
  const editorPane = <div className="pm-split__pane pm-split__pane--fill pm-split__pane--editor">{editor}</div>;
  const divider = <SplitDivider direction={direction} onPointerDown={onPointerDown} />;
  return (
    <div className={`pm-split ${sideBySide ? 'pm-split--horizontal' : 'pm-split--vertical'}`}>
      {responseFirst ? (
        <>
          {responsePane}
          {divider}
          {editorPane}
        </>
      ) : (
        <>
          {editorPane}
          {divider}
          {responsePane}
        </>
      )}
    </div>
  );
}

export type ResizablePanelProps = {
  children: ReactNode;
  className?: string;
  direction: SplitDirection;
  edge?: SplitEdge;
  defaultSize: number;
  minSize: number;
  maxSize: number;
  storageKey: string;
};

export function ResizablePanel({
  children,
  className,
  direction,
  edge = 'end',
  defaultSize,
  minSize,
  maxSize,
  storageKey,
}: ResizablePanelProps) {
  const [size, setSize] = useStoredSize(storageKey, defaultSize, minSize, maxSize);
  const rootRef = useRef<HTMLDivElement>(null);
  const start = useRef({ size, sense: 1 });
  const startDrag = useDrag(direction, (distance) => {
    setSize(start.current.size + start.current.sense * distance);
  });
  const sideBySide = direction === 'horizontal';
  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    let sense = edge === 'end' ? 1 : -1;
    if (sideBySide && rootRef.current && getComputedStyle(rootRef.current).direction === 'rtl') sense = -sense;
    start.current = { size, sense };
    startDrag(e);
  };
  const divider = <SplitDivider direction={direction} onPointerDown={onPointerDown} />;
  return (
    <div
      ref={rootRef}
      className={['pm-resizable', sideBySide ? 'pm-resizable--horizontal' : 'pm-resizable--vertical', className]
        .filter(Boolean)
        .join(' ')}
      style={sideBySide ? { width: size } : { height: size }}
    >
      {edge === 'start' && divider}
      <div className="pm-resizable__content">{children}</div>
      {edge === 'end' && divider}
    </div>
  );
}

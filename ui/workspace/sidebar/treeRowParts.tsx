import { ChevronDown, ChevronRight, GripVertical } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { methodClassName } from '../../model/methods';
import { treeIndentStep, type TreeDragDrop } from './treeDragDrop';

export function TreeIndentGuides({ levels }: { levels: number }) {
  if (levels <= 0) return null;
  const lines = [];
  for (let i = 0; i < levels; i++) {
    lines.push(<span key={i} className="pm-tree-guide" style={{ left: 16 + i * treeIndentStep }} aria-hidden />);
  }
  return <>{lines}</>;
}

export function TreeChevron({ open, onToggle }: { open: boolean; onToggle: () => void }) {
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

export function TreeDragHandle({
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
export function RowName(props: {
  name: string;
  renaming: boolean;
  onCommit: (name: string) => void;
  onDone: () => void;
}) {
  if (props.renaming)
    return <InlineRenameField value={props.name} autoFocus onCommit={props.onCommit} onDone={props.onDone} />;
  return (
    <span className="pm-tree-row__name" title={props.name}>
      {props.name}
    </span>
  );
}

export function InlineRenameField({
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

export function MethodLabel({ method }: { method: string | undefined | null }) {
  const text = (method ?? '').trim() === '' ? 'GET' : String(method).toUpperCase();
  return <span className={`pm-tree-method ${methodClassName(text)}`}>{text}</span>;
}

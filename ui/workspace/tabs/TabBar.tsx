// The strip of open tabs above the request editor: select, close, reorder and cycle them, with an
// optional extra tab before them (the environments manager).
import { X } from 'lucide-react';
import {
  type DragEvent,
  type KeyboardEvent,
  type MouseEvent,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
} from 'react';
import { type ContextMenuItem, useAppContextMenu } from '../../base/common/AppContextMenu';
import { idsEqual } from '../../model/ids';
import { methodClassName } from '../../model/methods';
import { type EditorTab, isExampleTab, useTabsOutsideEdits, useTabsStore } from './useTabsStore';
import './tabBar.css';

export const TAB_DRAG_TYPE = 'application/x-kelu-tab';

export interface ExtraTab {
  id: string;
  title: string;
  isActive: boolean;
  isDisabled?: boolean;
  badge?: string;
  onSelect: () => void;
  onClose: () => void;
}

export interface TabBarProps {
  onSelectTab: (tab: EditorTab) => void;
  onCloseTab: (tab: EditorTab) => void;
  projectId?: number | string | null;
  extraTab?: ExtraTab | null;
}

/** The tabs the strip shows: not hidden, and of the project (or of none) when one is given. */
export function visibleTabs(tabs: readonly EditorTab[], projectId: number | string | null | undefined): EditorTab[] {
  return tabs.filter(
    (t) =>
      !t.isHidden &&
      (projectId === null || projectId === undefined || t.projectId === undefined || idsEqual(t.projectId, projectId)),
  );
}

/** The method a tab shows: an example's own method first. */
export function tabMethod(tab: EditorTab): string {
  if (isExampleTab(tab)) {
    const example = tab.sourceExamples?.find((e) => idsEqual(e.id, tab.exampleId));
    if (typeof example?.method === 'string' && example.method !== '') return example.method.toUpperCase();
  }
  return tab.request?.method || 'GET';
}

/** The entries of a tab's context menu. */
export function tabMenuItems(index: number, visibleCount: number): ContextMenuItem[] {
  const items: ContextMenuItem[] = [{ key: 'close', label: 'Close', danger: true }];
  if (visibleCount > 1) {
    items.push({ key: 'close-others', label: 'Close others', danger: true });
    items.push({ key: 'close-all', label: 'Close all', danger: true });
  }
  if (index < visibleCount - 1) items.push({ key: 'next', label: 'Next tab' });
  return items;
}

// The two parts of a tab that an edit of its request changes follow the store themselves, so a key
// typed in the editor renders them and not the strip.

function TabMethod({ tab }: { tab: EditorTab }) {
  const method = useTabsStore((s) => tabMethod(s.tabs.find((t) => t.id === tab.id) ?? tab));
  return <span className={`kelu-tab__method ${methodClassName(method)}`}>{method}</span>;
}

function TabUnsavedMark({ tabId }: { tabId: string }) {
  const dirty = useTabsStore((s) => s.tabs.find((t) => t.id === tabId)?.isDirty === true);
  return dirty ? (
    <span className="kelu-tab__dirty" title="Unsaved changes" aria-label="Unsaved changes" role="img" />
  ) : null;
}

const isActivationKey = (e: KeyboardEvent) => e.key === 'Enter' || e.key === ' ' || e.key === 'Spacebar';

export function TabBar({ onSelectTab, onCloseTab, projectId, extraTab }: TabBarProps) {
  const tabs = useTabsOutsideEdits();
  const activeTabId = useTabsStore((s) => s.activeTabId);
  const setActiveTab = useTabsStore((s) => s.setActiveTab);
  const reorderTabs = useTabsStore((s) => s.reorderTabs);
  const menu = useAppContextMenu();

  const rowRef = useRef<HTMLDivElement>(null);
  const draggedRef = useRef<string | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const [dropTargetId, setDropTargetId] = useState<string | null>(null);

  const shown = visibleTabs(tabs, projectId);
  const extraActive = extraTab?.isActive === true;
  const activeShownId = extraActive ? null : (shown.find((t) => t.id === activeTabId)?.id ?? null);
  const activeKey = extraActive ? `extra:${extraTab.id}` : activeShownId;

  // Bring the active tab into view when the strip cuts it off.
  useLayoutEffect(() => {
    const row = rowRef.current;
    if (!row || activeKey === null) return;
    const el = row.querySelector<HTMLElement>(`[data-tab-key="${CSS.escape(activeKey)}"]`);
    if (!el) return;
    const view = row.getBoundingClientRect();
    const box = el.getBoundingClientRect();
    if (box.left < view.left) row.scrollBy({ left: box.left - view.left - 8, behavior: 'smooth' });
    else if (box.right > view.right) row.scrollBy({ left: box.right - view.right + 8, behavior: 'smooth' });
  }, [activeKey]);

  // A drag that ends outside the strip leaves no marks behind.
  useEffect(() => {
    if (draggingId === null) return;
    const clear = () => {
      draggedRef.current = null;
      setDraggingId(null);
      setDropTargetId(null);
    };
    window.addEventListener('dragend', clear, true);
    window.addEventListener('drop', clear, true);
    return () => {
      window.removeEventListener('dragend', clear, true);
      window.removeEventListener('drop', clear, true);
    };
  }, [draggingId]);

  if (shown.length === 0 && !extraTab) return null;

  const select = (tab: EditorTab) => {
    setActiveTab(tab.id);
    onSelectTab(tab);
  };

  const onMenuAction = (tab: EditorTab, key: string) => {
    select(tab);
    const current = visibleTabs(useTabsStore.getState().tabs, projectId);
    if (key === 'close') {
      onCloseTab(tab);
    } else if (key === 'close-others') {
      for (const t of current) if (t.id !== tab.id) onCloseTab(t);
    } else if (key === 'close-all') {
      for (const t of current) onCloseTab(t);
    } else if (key === 'next') {
      const next = current[current.findIndex((t) => t.id === tab.id) + 1];
      if (next) select(next);
    }
  };

  const draggedIdFrom = (e: DragEvent): string | null => {
    if (draggedRef.current !== null) return draggedRef.current;
    const data = e.dataTransfer.getData(TAB_DRAG_TYPE);
    if (data) return data;
    // During a drag over, the data itself is not readable: its type tells that it is a tab.
    return Array.from(e.dataTransfer.types).includes(TAB_DRAG_TYPE) ? '' : null;
  };

  const tabElement = (tab: EditorTab, index: number) => {
    const isActive = tab.id === activeShownId;
    const example = isExampleTab(tab);
    const draft = !example && (tab.requestId === undefined || tab.requestId === null);
    const classes = ['kelu-tab'];
    if (isActive) classes.push('kelu-tab--active');
    if (draggingId === tab.id) classes.push('kelu-tab--dragging');
    if (dropTargetId === tab.id) classes.push('kelu-tab--drop-target');
    return (
      <div
        key={tab.id}
        role="tab"
        tabIndex={0}
        aria-selected={isActive}
        data-tab-key={tab.id}
        data-tab-id={tab.id}
        className={classes.join(' ')}
        title={tab.title}
        draggable
        onClick={() => select(tab)}
        onKeyDown={(e) => {
          if (e.target !== e.currentTarget || !isActivationKey(e)) return;
          e.preventDefault();
          select(tab);
        }}
        onMouseDown={(e) => {
          // No autoscroll on a middle press: it closes the tab.
          if (e.button === 1) e.preventDefault();
        }}
        onAuxClick={(e) => {
          if (e.button !== 1) return;
          e.preventDefault();
          onCloseTab(tab);
        }}
        onContextMenu={(e: MouseEvent) => {
          e.preventDefault();
          if (!isActive) return;
          menu.openAt(e.clientX, e.clientY, tabMenuItems(index, shown.length), (key) => onMenuAction(tab, key));
        }}
        onDragStart={(e) => {
          draggedRef.current = tab.id;
          e.dataTransfer.setData(TAB_DRAG_TYPE, tab.id);
          e.dataTransfer.effectAllowed = 'move';
          setDraggingId(tab.id);
        }}
        onDragOver={(e) => {
          const dragged = draggedIdFrom(e);
          if (dragged === null || dragged === tab.id) return;
          if (dragged !== '' && !tabs.some((t) => t.id === dragged)) return;
          e.preventDefault();
          e.dataTransfer.dropEffect = 'move';
          if (dropTargetId !== tab.id) setDropTargetId(tab.id);
        }}
        onDragLeave={(e) => {
          if (e.currentTarget.contains(e.relatedTarget as Node | null)) return;
          setDropTargetId((current) => (current === tab.id ? null : current));
        }}
        onDrop={(e) => {
          const dragged = draggedIdFrom(e) || e.dataTransfer.getData(TAB_DRAG_TYPE);
          e.preventDefault();
          setDropTargetId(null);
          setDraggingId(null);
          draggedRef.current = null;
          if (dragged) reorderTabs(dragged, tab.id);
        }}
        onDragEnd={() => {
          draggedRef.current = null;
          setDraggingId(null);
          setDropTargetId(null);
        }}
      >
        <TabMethod tab={tab} />
        <span className="kelu-tab__title">{tab.title}</span>
        {example && (
          <span className="kelu-tab__badge kelu-tab__badge--example" title="Example">
            EX
          </span>
        )}
        {draft && (
          <span className="kelu-tab__badge kelu-tab__badge--draft" title="Unsaved draft">
            draft
          </span>
        )}
        {tab.requestId !== undefined && tab.requestId !== null ? <TabUnsavedMark tabId={tab.id} /> : null}
        <button
          type="button"
          className="kelu-tab__close"
          aria-label={`Close ${tab.title}`}
          tabIndex={-1}
          draggable={false}
          onClick={(e) => {
            e.stopPropagation();
            onCloseTab(tab);
          }}
        >
          <X size={13} aria-hidden />
        </button>
      </div>
    );
  };

  const extraElement = (extra: ExtraTab) => {
    const disabled = extra.isDisabled === true;
    const classes = ['kelu-tab', 'kelu-tab--extra'];
    if (extra.isActive) classes.push('kelu-tab--active');
    if (disabled) classes.push('kelu-tab--disabled');
    return (
      <div
        key={`extra:${extra.id}`}
        role="tab"
        tabIndex={disabled ? -1 : 0}
        aria-selected={extra.isActive}
        aria-disabled={disabled || undefined}
        data-tab-key={`extra:${extra.id}`}
        className={classes.join(' ')}
        title={extra.title}
        onClick={() => {
          if (!disabled) extra.onSelect();
        }}
        onKeyDown={(e) => {
          if (disabled || e.target !== e.currentTarget || !isActivationKey(e)) return;
          e.preventDefault();
          extra.onSelect();
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          if (disabled) return;
          extra.onSelect();
          menu.openAt(e.clientX, e.clientY, [{ key: 'close', label: 'Close', danger: true }], () => extra.onClose());
        }}
      >
        <span className="kelu-tab__title">{extra.title}</span>
        {extra.badge ? <span className="kelu-tab__badge">{extra.badge}</span> : null}
        <button
          type="button"
          className="kelu-tab__close"
          aria-label={`Close ${extra.title}`}
          tabIndex={-1}
          disabled={disabled}
          onClick={(e) => {
            e.stopPropagation();
            extra.onClose();
          }}
        >
          <X size={13} aria-hidden />
        </button>
      </div>
    );
  };

  return (
    <div className="kelu-tabbar">
      <div ref={rowRef} className="kelu-tabbar__row" role="tablist" aria-label="Open tabs">
        {extraTab ? extraElement(extraTab) : null}
        {shown.map(tabElement)}
      </div>
    </div>
  );
}

// The one application context menu: opened at a point with a list of items, closed by choosing,
// Escape, a pointer-down outside, any scroll or a window resize.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { isEditableOrDialogTarget } from './keyboard';
import { clampMenuPosition, matchesShortcutLabel } from './shortcutLabel';
import { ShortcutKeys } from './ShortcutKeys';

export type ContextMenuItem = {
  key: string;
  label: string;
  shortcut?: string;
  disabled?: boolean;
  danger?: boolean;
};

export type ContextMenuAction = (key: string) => void;

export type AppContextMenu = {
  openAt: (x: number, y: number, items: ContextMenuItem[], onAction: ContextMenuAction) => void;
  close: () => void;
};

type OpenMenu = { x: number; y: number; items: ContextMenuItem[]; onAction: ContextMenuAction };

const ContextMenuContext = createContext<AppContextMenu | null>(null);

export function AppContextMenuProvider({ children }: { children: ReactNode }) {
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const close = useCallback(() => setMenu(null), []);
  const openAt = useCallback<AppContextMenu['openAt']>((x, y, items, onAction) => {
    if (items.length === 0) return;
    setMenu({ x, y, items, onAction });
  }, []);
  const api = useMemo(() => ({ openAt, close }), [openAt, close]);
  return (
    <ContextMenuContext.Provider value={api}>
      {children}
      {menu && <ContextMenuView menu={menu} onClose={close} />}
    </ContextMenuContext.Provider>
  );
}

export function useAppContextMenu(): AppContextMenu {
  const menu = useContext(ContextMenuContext);
  if (!menu) throw new Error('useAppContextMenu must be used within AppContextMenuProvider');
  return menu;
}

function ContextMenuView({ menu, onClose }: { menu: OpenMenu; onClose: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ x: menu.x, y: menu.y });

  useLayoutEffect(() => {
    const el = ref.current;
    const rect = el?.getBoundingClientRect();
    setPosition(clampMenuPosition({ x: menu.x, y: menu.y }, rect?.width ?? 0, rect?.height ?? 0));
  }, [menu]);

  const choose = useCallback(
    (key: string) => {
      onClose();
      menu.onAction(String(key));
    },
    [menu, onClose],
  );

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        onClose();
        return;
      }
      if (e.repeat || isEditableOrDialogTarget(e.target)) return;
      const item = menu.items.find((it) => it.shortcut && !it.disabled && matchesShortcutLabel(e, it.shortcut));
      if (item) {
        e.preventDefault();
        choose(item.key);
      }
    };
    const onPointerDown = (e: PointerEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    const onScroll = () => onClose();
    const onResize = () => onClose();
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', onResize);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onResize);
    };
  }, [menu, onClose, choose]);

  return createPortal(
    <div
      ref={ref}
      role="menu"
      className="pm-menu pm-context-menu"
      style={{ position: 'fixed', left: position.x, top: position.y, zIndex: 10000 }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {menu.items.map((item) => (
        <button
          key={item.key}
          type="button"
          role="menuitem"
          disabled={item.disabled}
          className={['pm-menu__item', item.danger ? 'pm-menu__item--danger' : ''].filter(Boolean).join(' ')}
          onClick={() => choose(item.key)}
        >
          <span className="pm-menu__label">{item.label}</span>
          {item.shortcut && <ShortcutKeys label={item.shortcut} />}
        </button>
      ))}
    </div>,
    document.body,
  );
}

/** Opens the application menu at a right-click (text fields and dialogs keep theirs); the items
 *  are asked for only then, so a long list of areas costs nothing until one is clicked. */
export function openContextMenuAt(
  e: ReactMouseEvent,
  openAt: AppContextMenu['openAt'],
  items: () => ContextMenuItem[],
  onAction: ContextMenuAction,
): void {
  if (isEditableOrDialogTarget(e.target)) return;
  const list = items();
  if (list.length === 0) return;
  e.preventDefault();
  e.stopPropagation();
  openAt(e.clientX, e.clientY, list, onAction);
}

/** Opens the application menu on a right-click inside its children (text fields keep theirs). */
export function ContextMenuArea({
  children,
  items,
  onAction,
}: {
  children: ReactNode;
  items: ContextMenuItem[];
  onAction: ContextMenuAction;
}) {
  const { openAt } = useAppContextMenu();
  if (items.length === 0) return <>{children}</>;
  return (
    <div
      data-app-context-menu=""
      style={{ display: 'contents' }}
      onContextMenu={(e) => openContextMenuAt(e, openAt, () => items, onAction)}
    >
      {children}
    </div>
  );
}

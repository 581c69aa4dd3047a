// Shortcut labels of menu items ("Ctrl+Shift+P", "Del", "⌘+⌫") and their match against a key press.

const MODIFIERS = ['Ctrl', '⌘', 'Shift', 'Alt'] as const;

type ShortcutEvent = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

export function shortcutParts(label: string): string[] {
  return label
    .split('+')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

function mainKeyMatches(part: string, key: string): boolean {
  const lower = part.toLowerCase();
  if (lower === 'del') return key === 'Delete';
  if (part === '⌫') return key === 'Backspace';
  if (lower === 'f2') return key === 'F2';
  if (lower === 'tab') return key === 'Tab';
  if (part === '←' || lower === 'left') return key === 'ArrowLeft';
  if (part === '→' || lower === 'right') return key === 'ArrowRight';
  return lower === key.toLowerCase();
}

export function matchesShortcutLabel(e: ShortcutEvent, label: string): boolean {
  const parts = shortcutParts(label);
  const has = (m: string) => parts.includes(m);
  if (has('Ctrl') !== e.ctrlKey || has('⌘') !== e.metaKey || has('Shift') !== e.shiftKey || has('Alt') !== e.altKey) {
    return false;
  }
  const main = parts.find((part) => !(MODIFIERS as readonly string[]).includes(part));
  return main !== undefined && mainKeyMatches(main, e.key);
}

export type MenuPosition = { x: number; y: number };

const MENU_MARGIN = 8;

/** Keeps a menu of the given size inside the window, 8 px from its edges. */
export function clampMenuPosition(
  position: MenuPosition,
  width: number,
  height: number,
  viewport: { width: number; height: number } = { width: window.innerWidth, height: window.innerHeight },
): MenuPosition {
  let { x, y } = position;
  if (x + width > viewport.width - MENU_MARGIN) x = Math.max(MENU_MARGIN, viewport.width - width - MENU_MARGIN);
  if (y + height > viewport.height - MENU_MARGIN) y = Math.max(MENU_MARGIN, viewport.height - height - MENU_MARGIN);
  return { x: Math.max(MENU_MARGIN, x), y: Math.max(MENU_MARGIN, y) };
}

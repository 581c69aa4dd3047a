// Every key test of the interface goes through these. Mod is the command modifier: Meta on Apple
// platforms, Control elsewhere. Keys are matched by their physical code so layouts do not matter.

type KeyLike = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

const APPLE_UA = /Mac|iPhone|iPad|iPod/i;

type NavigatorWithUaData = Navigator & { userAgentData?: { platform?: string } };

export function isApplePlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  const platform = (navigator as NavigatorWithUaData).userAgentData?.platform;
  if (typeof platform === 'string' && platform !== '') return /mac/i.test(platform);
  return APPLE_UA.test(navigator.userAgent);
}

/** The user agent alone, as the guards read it. */
export function userAgentIsApple(): boolean {
  return typeof navigator !== 'undefined' && APPLE_UA.test(navigator.userAgent);
}

export function isModKeyPressed(e: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey'>): boolean {
  return userAgentIsApple() ? e.metaKey : e.ctrlKey;
}

export function isKeyCode(e: Pick<KeyboardEvent, 'code'>, code: string): boolean {
  return e.code === code;
}

export function isModShortcut(e: KeyLike, code: string): boolean {
  return isModKeyPressed(e) && isKeyCode(e, code) && !e.shiftKey;
}

export function isEnterKey(e: Pick<KeyboardEvent, 'code'>): boolean {
  return e.code === 'Enter' || e.code === 'NumpadEnter';
}

export function isUndoShortcut(e: KeyLike): boolean {
  return isModShortcut(e, 'KeyZ');
}

export function isRedoShortcut(e: KeyLike): boolean {
  return isModShortcut(e, 'KeyY') || (isModKeyPressed(e) && e.shiftKey && !e.altKey && isKeyCode(e, 'KeyZ'));
}

export function isSaveShortcut(e: KeyLike): boolean {
  return isModShortcut(e, 'KeyS');
}

export function isSendShortcut(e: KeyLike): boolean {
  return isModKeyPressed(e) && isEnterKey(e) && !e.shiftKey && !e.altKey;
}

export function isCopyShortcut(e: KeyLike): boolean {
  return isModShortcut(e, 'KeyC');
}

export function isPasteShortcut(e: KeyLike): boolean {
  return isModShortcut(e, 'KeyV');
}

export function isCutShortcut(e: KeyLike): boolean {
  return isModShortcut(e, 'KeyX');
}

export function isDeleteKey(e: KeyLike): boolean {
  if (e.code === 'Delete') return true;
  return isApplePlatform() && e.code === 'Backspace' && e.metaKey && !e.ctrlKey && !e.altKey;
}

/** The code editor marks its root with this class. */
export const CODE_EDITOR_SELECTOR = '.cm-editor';

function asElement(target: unknown): Element | null {
  return typeof Element !== 'undefined' && target instanceof Element ? target : null;
}

export function isInDialogOrCodeEditor(target: EventTarget | null | undefined): boolean {
  const el = asElement(target);
  return el !== null && el.closest(`[role="dialog"], ${CODE_EDITOR_SELECTOR}`) !== null;
}

export function isEditableTarget(target: EventTarget | null | undefined): boolean {
  const el = asElement(target);
  if (!el) return false;
  const tag = el.tagName;
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (el instanceof HTMLElement && el.isContentEditable) return true;
  return el.closest(`[contenteditable="true"], [role="textbox"], ${CODE_EDITOR_SELECTOR}`) !== null;
}

export function isEditableOrDialogTarget(target: EventTarget | null | undefined): boolean {
  const el = asElement(target);
  return el !== null && (isEditableTarget(el) || el.closest('[role="dialog"]') !== null);
}

export function modifierKeyLabel(): string {
  return isApplePlatform() ? '⌘' : 'Ctrl';
}

export function formatShortcut(...keys: string[]): string {
  return keys.join('+');
}

export function deleteShortcutLabel(): string {
  return isApplePlatform() ? '⌘+⌫' : 'Del';
}

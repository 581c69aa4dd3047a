// Inside the desktop shell the web view must act as an application window: no reload, developer
// tools, view-source or history navigation, and no browser menu outside text fields. The native
// side suppresses the same things; this is the page's own layer. Keys are matched by physical code.
import { isDesktopShell } from '../native';
import { isEditableTarget, isEnterKey, isModKeyPressed } from '../common/keyboard';

type GuardKey = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

/** Copy, paste, cut and Shift+Enter pass every guard untouched. */
export function isAllowedEditingKey(e: GuardKey): boolean {
  const mod = isModKeyPressed(e);
  if (mod && !e.shiftKey && (e.code === 'KeyC' || e.code === 'KeyV' || e.code === 'KeyX')) return true;
  return isEnterKey(e) && e.shiftKey && !mod && !e.altKey;
}

export function isReloadOrDevtoolsKey(e: GuardKey): boolean {
  if (e.code === 'F5' || e.code === 'F12') return true;
  if (!isModKeyPressed(e)) return false;
  if (e.code === 'KeyR' || e.code === 'KeyU') return true;
  return e.shiftKey && (e.code === 'KeyI' || e.code === 'KeyJ' || e.code === 'KeyC');
}

export function isHistoryKey(e: GuardKey): boolean {
  if (e.code === 'BrowserBack' || e.code === 'BrowserForward') return true;
  if (e.altKey && (e.code === 'ArrowLeft' || e.code === 'ArrowRight')) return true;
  return isModKeyPressed(e) && (e.code === 'BracketLeft' || e.code === 'BracketRight');
}

export function blockNativeContextMenu(): void {
  document.addEventListener(
    'contextmenu',
    (e) => {
      if (!isEditableTarget(e.target)) e.preventDefault();
    },
    true,
  );
}

export function blockReloadAndDevtoolsKeys(): void {
  document.addEventListener(
    'keydown',
    (e) => {
      if (isAllowedEditingKey(e)) return;
      if (isReloadOrDevtoolsKey(e)) e.preventDefault();
    },
    true,
  );
}

export function blockHistoryNavigation(): void {
  document.addEventListener(
    'keydown',
    (e) => {
      if (isAllowedEditingKey(e)) return;
      if (isHistoryKey(e)) e.preventDefault();
    },
    true,
  );
  window.addEventListener(
    'mouseup',
    (e) => {
      if (e.button === 3 || e.button === 4) {
        e.preventDefault();
        e.stopPropagation();
      }
    },
    true,
  );
  // A back navigation that still happens lands on the same address.
  const pin = () => window.history.pushState(window.history.state, '', window.location.href);
  pin();
  window.addEventListener('popstate', pin);
}

let installed = false;

export function installDesktopGuards(): void {
  if (installed || !isDesktopShell()) return;
  installed = true;
  blockNativeContextMenu();
  blockReloadAndDevtoolsKeys();
  blockHistoryNavigation();
}

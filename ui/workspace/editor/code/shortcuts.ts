// The code editor's key table. Decided here, run by the editor, so the rules can be read and tested
// in one place.

import { isModKeyPressed } from '../../../base/common/keyboard';

export type EditorShortcutAction =
  | 'find'
  | 'format'
  | 'palette'
  | 'send'
  | 'undo'
  | 'redo'
  | 'selectAll'
  | 'replace'
  | 'addNextOccurrence'
  | 'gotoLine'
  | 'toggleComment'
  | 'suggest';

type KeyLike = Pick<KeyboardEvent, 'code' | 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

export interface ShortcutContext {
  /** The key press started inside a find or replace widget or another panel of the editor. */
  inWidget: boolean;
  hasOnSend: boolean;
}

const modLetters: Record<string, EditorShortcutAction> = {
  KeyZ: 'undo',
  KeyY: 'redo',
  KeyA: 'selectAll',
  KeyF: 'find',
  KeyH: 'replace',
  KeyP: 'palette',
  KeyD: 'addNextOccurrence',
  KeyG: 'gotoLine',
  Slash: 'toggleComment',
  Space: 'suggest',
};

/** The action of a key press inside the editor, or null when the editor leaves it alone. */
export function editorShortcutFor(e: KeyLike, ctx: ShortcutContext): EditorShortcutAction | null {
  const mod = isModKeyPressed(e);
  if (mod && e.code === 'KeyF' && !e.shiftKey && !e.altKey) return 'find';
  if (ctx.inWidget) return null;
  if (e.shiftKey && e.altKey && !e.ctrlKey && !e.metaKey && e.code === 'KeyF') return 'format';
  if (e.key === 'F1' && !e.ctrlKey && !e.metaKey && !e.shiftKey && !e.altKey) return 'palette';
  if (!mod) return null;
  if ((e.code === 'Enter' || e.code === 'NumpadEnter') && !e.shiftKey && !e.altKey && ctx.hasOnSend) return 'send';
  if (e.shiftKey && !e.altKey && e.code === 'KeyZ') return 'redo';
  if (e.shiftKey && !e.altKey && e.code === 'KeyP') return 'palette';
  if (e.shiftKey || e.altKey) return null;
  return modLetters[e.code] ?? null;
}

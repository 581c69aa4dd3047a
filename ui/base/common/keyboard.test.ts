import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  deleteShortcutLabel,
  isCopyShortcut,
  isCutShortcut,
  isDeleteKey,
  isEditableOrDialogTarget,
  isEditableTarget,
  isEnterKey,
  isInDialogOrCodeEditor,
  isModKeyPressed,
  isPasteShortcut,
  isRedoShortcut,
  isSaveShortcut,
  isSendShortcut,
  isUndoShortcut,
  modifierKeyLabel,
} from './keyboard';

const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';
const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15';

function onPlatform(ua: string) {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
}

afterEach(() => vi.restoreAllMocks());

type Mods = { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean };
function key(code: string, m: Mods = {}) {
  return { code, ctrlKey: !!m.ctrl, metaKey: !!m.meta, shiftKey: !!m.shift, altKey: !!m.alt };
}

describe('shortcut tests on Windows and Linux (Mod is Control)', () => {
  const cases: [string, (e: ReturnType<typeof key>) => boolean, ReturnType<typeof key>, boolean][] = [
    ['save Ctrl+S', isSaveShortcut, key('KeyS', { ctrl: true }), true],
    ['save Ctrl+Shift+S', isSaveShortcut, key('KeyS', { ctrl: true, shift: true }), false],
    ['save Meta+S', isSaveShortcut, key('KeyS', { meta: true }), false],
    ['send Ctrl+Enter', isSendShortcut, key('Enter', { ctrl: true }), true],
    ['send Ctrl+NumpadEnter', isSendShortcut, key('NumpadEnter', { ctrl: true }), true],
    ['send Ctrl+Shift+Enter', isSendShortcut, key('Enter', { ctrl: true, shift: true }), false],
    ['send Ctrl+Alt+Enter', isSendShortcut, key('Enter', { ctrl: true, alt: true }), false],
    ['send Enter alone', isSendShortcut, key('Enter'), false],
    ['undo Ctrl+Z', isUndoShortcut, key('KeyZ', { ctrl: true }), true],
    ['undo Ctrl+Shift+Z', isUndoShortcut, key('KeyZ', { ctrl: true, shift: true }), false],
    ['redo Ctrl+Y', isRedoShortcut, key('KeyY', { ctrl: true }), true],
    ['redo Ctrl+Shift+Y', isRedoShortcut, key('KeyY', { ctrl: true, shift: true }), false],
    ['redo Ctrl+Shift+Z', isRedoShortcut, key('KeyZ', { ctrl: true, shift: true }), true],
    ['redo Ctrl+Shift+Alt+Z', isRedoShortcut, key('KeyZ', { ctrl: true, shift: true, alt: true }), false],
    ['copy Ctrl+C', isCopyShortcut, key('KeyC', { ctrl: true }), true],
    ['copy Ctrl+Shift+C', isCopyShortcut, key('KeyC', { ctrl: true, shift: true }), false],
    ['paste Ctrl+V', isPasteShortcut, key('KeyV', { ctrl: true }), true],
    ['cut Ctrl+X', isCutShortcut, key('KeyX', { ctrl: true }), true],
    ['delete Delete', isDeleteKey, key('Delete'), true],
    ['delete Meta+Backspace off Apple', isDeleteKey, key('Backspace', { meta: true }), false],
    ['enter Enter', isEnterKey, key('Enter'), true],
    ['enter NumpadEnter', isEnterKey, key('NumpadEnter'), true],
    ['enter Space', isEnterKey, key('Space'), false],
  ];
  it.each(cases)('%s', (_name, test, event, expected) => {
    onPlatform(LINUX_UA);
    expect(test(event)).toBe(expected);
  });

  it('labels', () => {
    onPlatform(LINUX_UA);
    expect(modifierKeyLabel()).toBe('Ctrl');
    expect(deleteShortcutLabel()).toBe('Del');
  });
});

describe('shortcut tests on Apple platforms (Mod is Meta)', () => {
  const cases: [string, (e: ReturnType<typeof key>) => boolean, ReturnType<typeof key>, boolean][] = [
    ['save Meta+S', isSaveShortcut, key('KeyS', { meta: true }), true],
    ['save Ctrl+S', isSaveShortcut, key('KeyS', { ctrl: true }), false],
    ['send Meta+Enter', isSendShortcut, key('Enter', { meta: true }), true],
    ['delete Meta+Backspace', isDeleteKey, key('Backspace', { meta: true }), true],
    ['delete Meta+Ctrl+Backspace', isDeleteKey, key('Backspace', { meta: true, ctrl: true }), false],
    ['delete Meta+Alt+Backspace', isDeleteKey, key('Backspace', { meta: true, alt: true }), false],
    ['delete Backspace alone', isDeleteKey, key('Backspace'), false],
  ];
  it.each(cases)('%s', (_name, test, event, expected) => {
    onPlatform(MAC_UA);
    expect(test(event)).toBe(expected);
  });

  it.each(['iPhone', 'iPad', 'iPod'])('%s counts as Apple', (device) => {
    onPlatform(`Mozilla/5.0 (${device}; CPU OS 17_0 like Mac OS X)`);
    expect(isModKeyPressed({ metaKey: true, ctrlKey: false })).toBe(true);
  });

  it('labels', () => {
    onPlatform(MAC_UA);
    expect(modifierKeyLabel()).toBe('⌘');
    expect(deleteShortcutLabel()).toBe('⌘+⌫');
  });
});

describe('element tests', () => {
  document.body.innerHTML = `
    <input id="input" /><textarea id="area"></textarea><select id="select"></select>
    <div contenteditable="true"><span id="in-editable">x</span></div>
    <div role="textbox"><span id="in-textbox">x</span></div>
    <div class="cm-editor"><div class="cm-content"><span id="in-code">x</span></div></div>
    <div role="dialog"><button id="in-dialog">ok</button></div>
    <button id="plain">plain</button>`;
  const byId = (id: string) => document.getElementById(id);
  const cases: [string, boolean, boolean, boolean][] = [
    // id, editable, dialog or code editor, editable or dialog
    ['input', true, false, true],
    ['area', true, false, true],
    ['select', true, false, true],
    ['in-editable', true, false, true],
    ['in-textbox', true, false, true],
    ['in-code', true, true, true],
    ['in-dialog', false, true, true],
    ['plain', false, false, false],
  ];
  it.each(cases)('%s', (id, editable, dialogOrCode, editableOrDialog) => {
    const el = byId(id);
    expect(isEditableTarget(el)).toBe(editable);
    expect(isInDialogOrCodeEditor(el)).toBe(dialogOrCode);
    expect(isEditableOrDialogTarget(el)).toBe(editableOrDialog);
  });

  it.each([null, undefined, window, document, document.createTextNode('x')])('non-elements are false', (target) => {
    expect(isEditableTarget(target as EventTarget)).toBe(false);
    expect(isInDialogOrCodeEditor(target as EventTarget)).toBe(false);
    expect(isEditableOrDialogTarget(target as EventTarget)).toBe(false);
  });
});

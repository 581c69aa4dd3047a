import { describe, expect, it } from 'vitest';
import { editorShortcutFor } from './shortcuts';

const key = (code: string, mods: string[] = [], keyName = code) => ({
  code,
  key: keyName,
  ctrlKey: mods.includes('ctrl'),
  metaKey: mods.includes('meta'),
  shiftKey: mods.includes('shift'),
  altKey: mods.includes('alt'),
});

const plain = { inWidget: false, hasOnSend: true };

describe('editorShortcutFor', () => {
  it.each([
    ['Mod+F', key('KeyF', ['ctrl']), plain, 'find'],
    ['Mod+F inside the find widget', key('KeyF', ['ctrl']), { ...plain, inWidget: true }, 'find'],
    ['Mod+Z inside the find widget', key('KeyZ', ['ctrl']), { ...plain, inWidget: true }, null],
    ['Shift+Alt+F', key('KeyF', ['shift', 'alt']), plain, 'format'],
    ['Ctrl+Shift+Alt+F', key('KeyF', ['ctrl', 'shift', 'alt']), plain, null],
    ['F1', key('F1'), plain, 'palette'],
    ['Shift+F1', key('F1', ['shift']), plain, null],
    ['plain letter', key('KeyA'), plain, null],
    ['Mod+Enter', key('Enter', ['ctrl']), plain, 'send'],
    ['Mod+numpad Enter', key('NumpadEnter', ['ctrl']), plain, 'send'],
    ['Mod+Enter without onSend', key('Enter', ['ctrl']), { ...plain, hasOnSend: false }, null],
    ['Mod+Shift+Enter', key('Enter', ['ctrl', 'shift']), plain, null],
    ['Mod+Shift+Z', key('KeyZ', ['ctrl', 'shift']), plain, 'redo'],
    ['Mod+Shift+P', key('KeyP', ['ctrl', 'shift']), plain, 'palette'],
    ['Mod+Alt+Z', key('KeyZ', ['ctrl', 'alt']), plain, null],
    ['Mod+Z', key('KeyZ', ['ctrl']), plain, 'undo'],
    ['Mod+Y', key('KeyY', ['ctrl']), plain, 'redo'],
    ['Mod+A', key('KeyA', ['ctrl']), plain, 'selectAll'],
    ['Mod+H', key('KeyH', ['ctrl']), plain, 'replace'],
    ['Mod+P', key('KeyP', ['ctrl']), plain, 'palette'],
    ['Mod+D', key('KeyD', ['ctrl']), plain, 'addNextOccurrence'],
    ['Mod+G', key('KeyG', ['ctrl']), plain, 'gotoLine'],
    ['Mod+/', key('Slash', ['ctrl']), plain, 'toggleComment'],
    ['Mod+Space', key('Space', ['ctrl']), plain, 'suggest'],
    ['Mod+S passes through', key('KeyS', ['ctrl']), plain, null],
    ['Meta is not Mod here', key('KeyZ', ['meta']), plain, null],
  ])('%s', (_, event, ctx, expected) => {
    expect(editorShortcutFor(event, ctx)).toBe(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { clampMenuPosition, matchesShortcutLabel } from './shortcutLabel';

type Mods = { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean };
const ev = (key: string, m: Mods = {}) => ({
  key,
  ctrlKey: !!m.ctrl,
  metaKey: !!m.meta,
  shiftKey: !!m.shift,
  altKey: !!m.alt,
});

describe('matchesShortcutLabel', () => {
  const cases: [string, ReturnType<typeof ev>, boolean][] = [
    ['Ctrl+Shift+P', ev('P', { ctrl: true, shift: true }), true],
    ['Ctrl+Shift+P', ev('p', { ctrl: true }), false],
    ['Ctrl + Shift + P', ev('p', { ctrl: true, shift: true }), true],
    ['Del', ev('Delete'), true],
    ['del', ev('Delete'), true],
    ['Del', ev('Delete', { ctrl: true }), false],
    ['Del', ev('Delete', { shift: true }), false],
    ['⌘+⌫', ev('Backspace', { meta: true }), true],
    ['⌘+⌫', ev('Backspace'), false],
    ['F2', ev('F2'), true],
    ['f2', ev('F2'), true],
    ['Tab', ev('Tab'), true],
    ['Alt+←', ev('ArrowLeft', { alt: true }), true],
    ['Alt+Left', ev('ArrowLeft', { alt: true }), true],
    ['Alt+right', ev('ArrowRight', { alt: true }), true],
    ['Alt+→', ev('ArrowLeft', { alt: true }), false],
    ['Ctrl+D', ev('d', { ctrl: true }), true],
    ['Ctrl+D', ev('d', { meta: true }), false],
    ['Ctrl+Shift', ev('Shift', { ctrl: true, shift: true }), false],
    ['', ev('a'), false],
  ];
  it.each(cases)('%j with %j', (label, event, expected) => {
    expect(matchesShortcutLabel(event, label)).toBe(expected);
  });
});

describe('clampMenuPosition', () => {
  const viewport = { width: 1000, height: 800 };
  const cases: [string, { x: number; y: number }, number, number, { x: number; y: number }][] = [
    ['inside stays', { x: 100, y: 100 }, 200, 300, { x: 100, y: 100 }],
    ['5 px from the right edge', { x: 995, y: 100 }, 200, 300, { x: 792, y: 100 }],
    ['right edge exactly 8 px inside', { x: 792, y: 100 }, 200, 300, { x: 792, y: 100 }],
    ['past the bottom', { x: 100, y: 700 }, 200, 300, { x: 100, y: 492 }],
    ['wider than the window', { x: 500, y: 10 }, 1200, 100, { x: 8, y: 10 }],
    ['negative coordinates', { x: -20, y: 3 }, 100, 100, { x: 8, y: 8 }],
  ];
  it.each(cases)('%s', (_name, position, width, height, expected) => {
    expect(clampMenuPosition(position, width, height, viewport)).toEqual(expected);
  });
});

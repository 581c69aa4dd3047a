import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({ desktop: true }));
vi.mock('../native', () => ({ isDesktopShell: () => native.desktop }));

type Mods = { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean };
const key = (code: string, m: Mods = {}) => ({
  code,
  ctrlKey: !!m.ctrl,
  metaKey: !!m.meta,
  shiftKey: !!m.shift,
  altKey: !!m.alt,
});

beforeEach(() => {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11; Linux x86_64)');
});
afterEach(() => vi.restoreAllMocks());

async function guards() {
  vi.resetModules();
  return import('./desktopGuards');
}

describe('key tables', () => {
  const cases: [string, ReturnType<typeof key>, boolean, boolean, boolean][] = [
    // name, event, allowed editing key, reload or devtools key, history key
    ['Ctrl+C', key('KeyC', { ctrl: true }), true, false, false],
    ['Ctrl+V', key('KeyV', { ctrl: true }), true, false, false],
    ['Ctrl+X', key('KeyX', { ctrl: true }), true, false, false],
    ['Shift+Enter', key('Enter', { shift: true }), true, false, false],
    ['Shift+NumpadEnter', key('NumpadEnter', { shift: true }), true, false, false],
    ['Ctrl+Shift+Enter', key('Enter', { ctrl: true, shift: true }), false, false, false],
    ['Alt+Shift+Enter', key('Enter', { alt: true, shift: true }), false, false, false],
    ['Ctrl+Shift+C', key('KeyC', { ctrl: true, shift: true }), false, true, false],
    ['F5', key('F5'), false, true, false],
    ['Ctrl+F5', key('F5', { ctrl: true }), false, true, false],
    ['F12', key('F12'), false, true, false],
    ['Ctrl+R', key('KeyR', { ctrl: true }), false, true, false],
    ['Ctrl+Shift+R', key('KeyR', { ctrl: true, shift: true }), false, true, false],
    ['Ctrl+U', key('KeyU', { ctrl: true }), false, true, false],
    ['Ctrl+Shift+I', key('KeyI', { ctrl: true, shift: true }), false, true, false],
    ['Ctrl+Shift+J', key('KeyJ', { ctrl: true, shift: true }), false, true, false],
    ['Ctrl+I', key('KeyI', { ctrl: true }), false, false, false],
    ['R alone', key('KeyR'), false, false, false],
    ['Meta+R off Apple', key('KeyR', { meta: true }), false, false, false],
    ['Alt+ArrowLeft', key('ArrowLeft', { alt: true }), false, false, true],
    ['Alt+ArrowRight', key('ArrowRight', { alt: true }), false, false, true],
    ['Ctrl+BracketLeft', key('BracketLeft', { ctrl: true }), false, false, true],
    ['Ctrl+BracketRight', key('BracketRight', { ctrl: true }), false, false, true],
    ['BrowserBack', key('BrowserBack'), false, false, true],
    ['BrowserForward', key('BrowserForward'), false, false, true],
    ['ArrowLeft alone', key('ArrowLeft'), false, false, false],
  ];
  it.each(cases)('%s', async (_name, event, allowed, reload, history) => {
    const g = await guards();
    expect(g.isAllowedEditingKey(event)).toBe(allowed);
    expect(g.isReloadOrDevtoolsKey(event)).toBe(reload);
    expect(g.isHistoryKey(event)).toBe(history);
  });
});

function press(target: EventTarget, code: string, m: Mods = {}): KeyboardEvent {
  const e = new KeyboardEvent('keydown', {
    code,
    ctrlKey: !!m.ctrl,
    metaKey: !!m.meta,
    shiftKey: !!m.shift,
    altKey: !!m.alt,
    bubbles: true,
    cancelable: true,
  });
  target.dispatchEvent(e);
  return e;
}

describe('installed guards', () => {
  it('do nothing outside the desktop shell', async () => {
    native.desktop = false;
    const g = await guards();
    g.installDesktopGuards();
    expect(press(document.body, 'F5').defaultPrevented).toBe(false);
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(false);
    native.desktop = true;
  });

  it('prevent reload, devtools and history keys but leave them visible to the interface', async () => {
    const g = await guards();
    const pushes = vi.spyOn(window.history, 'pushState');
    g.installDesktopGuards();
    g.installDesktopGuards(); // once only
    expect(pushes).toHaveBeenCalledTimes(1);

    const seen: string[] = [];
    const listener = (e: KeyboardEvent) => seen.push(e.code);
    document.addEventListener('keydown', listener);
    document.body.innerHTML = '<input id="f" /><div id="empty"></div><div role="textbox"><b id="tb">x</b></div>';
    const field = document.getElementById('f')!;
    expect(press(field, 'KeyR', { ctrl: true }).defaultPrevented).toBe(true);
    expect(press(field, 'F12').defaultPrevented).toBe(true);
    expect(press(field, 'KeyC', { ctrl: true }).defaultPrevented).toBe(false);
    expect(press(field, 'KeyC', { ctrl: true, shift: true }).defaultPrevented).toBe(true);
    expect(press(field, 'Enter', { shift: true }).defaultPrevented).toBe(false);
    expect(press(field, 'ArrowLeft', { alt: true }).defaultPrevented).toBe(true);
    expect(press(field, 'BracketLeft', { ctrl: true }).defaultPrevented).toBe(true);
    expect(seen).toEqual(['KeyR', 'F12', 'KeyC', 'KeyC', 'Enter', 'ArrowLeft', 'BracketLeft']);
    document.removeEventListener('keydown', listener);

    const menuOn = (id: string) => {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById(id)!.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(menuOn('empty')).toBe(true);
    expect(menuOn('f')).toBe(false);
    expect(menuOn('tb')).toBe(false);

    const back = new MouseEvent('mouseup', { button: 3, bubbles: true, cancelable: true });
    const onBack = vi.fn();
    document.body.addEventListener('mouseup', onBack);
    document.body.dispatchEvent(back);
    expect(back.defaultPrevented).toBe(true);
    expect(onBack).not.toHaveBeenCalled();
    const left = new MouseEvent('mouseup', { button: 0, bubbles: true, cancelable: true });
    document.body.dispatchEvent(left);
    expect(left.defaultPrevented).toBe(false);
    expect(onBack).toHaveBeenCalledTimes(1);

    window.dispatchEvent(new PopStateEvent('popstate'));
    expect(pushes).toHaveBeenCalledTimes(2);
    expect(pushes.mock.calls[1]![2]).toBe(window.location.href);
  });
});

import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  desktop: true,
  invoke: vi.fn<(cmd: string, args?: unknown) => Promise<unknown>>(),
  closeHandler: null as null | ((e: { preventDefault(): void }) => void),
  exitHandler: null as null | (() => void),
  pending: [] as Promise<unknown>[],
}));

vi.mock('../../base/native', () => ({
  isDesktopShell: () => native.desktop,
  invoke: (cmd: string, args?: unknown) => native.invoke(cmd, args),
  pendingInvokes: () => native.pending,
  onCloseRequested: async (handler: (e: { preventDefault(): void }) => void) => {
    native.closeHandler = handler;
    return () => {
      native.closeHandler = null;
    };
  },
  onExitRequested: async (handler: () => void) => {
    native.exitHandler = handler;
    return () => {
      native.exitHandler = null;
    };
  },
}));
vi.mock('../../files/updates', () => ({ setUnsavedWorkCheck: () => {} }));

import { keepUnsavedTabsOfWorkspace, forgetKeptUnsavedTabs } from '../../workspace/tabs/keptUnsavedTabs';
import { useTabsStore, type EditorTab } from '../../workspace/tabs/useTabsStore';
import { isAppClosing, setAppClosing } from './appClosing';
import { AppCloseGuard } from './AppCloseGuard';
import { closeApp } from './closeApp';
import { checkConnection } from './connectionCheck';
import { hasUnsavedTabs, setUnsavedEnvironmentEdits } from '../../workspace/tabs/hasUnsavedTabs';
import { registerEditor } from '../../workspace/editor/editorRegistry';
import { registerExitFlush } from '../../base/pendingWrites';

const tab = (over: Partial<EditorTab>): EditorTab => ({ id: 't', title: 'T', isDirty: false, ...over }) as EditorTab;

beforeEach(() => {
  setAppClosing(false);
  native.desktop = true;
  native.invoke.mockReset();
  native.invoke.mockResolvedValue(null);
  native.pending = [];
  useTabsStore.setState({ tabs: [], activeTabId: null });
  setUnsavedEnvironmentEdits(false);
  forgetKeptUnsavedTabs();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('hasUnsavedTabs', () => {
  it.each([
    ['no tabs', [], false],
    ['clean tabs', [tab({ id: 'a' }), tab({ id: 'b', isHidden: true })], false],
    ['a dirty visible tab', [tab({ id: 'a' }), tab({ id: 'b', isDirty: true })], true],
    ['a dirty tab hidden behind its example tabs', [tab({ id: 'p', isDirty: true, isHidden: true })], false],
  ])('%s', (_name, tabs, expected) => {
    useTabsStore.setState({ tabs });
    expect(hasUnsavedTabs()).toBe(expected);
  });

  it('hands text still held by a code editor to its tab before it answers', () => {
    useTabsStore.setState({ tabs: [tab({ id: 'a' })] });
    const unregister = registerEditor({
      flush: () => useTabsStore.getState().setTabDirty('a', true),
      contains: () => false,
      clearSelection: () => {},
    });
    try {
      expect(hasUnsavedTabs()).toBe(true);
    } finally {
      unregister();
    }
  });

  it('counts unsaved environment edits and dirty tabs kept outside the store', () => {
    setUnsavedEnvironmentEdits(true);
    expect(hasUnsavedTabs()).toBe(true);
    setUnsavedEnvironmentEdits(false);
    keepUnsavedTabsOfWorkspace(1, [tab({ id: 'k', isDirty: true, requestId: 3 })], null as never, 9);
    expect(hasUnsavedTabs()).toBe(true);
  });
});

describe('closeApp', () => {
  it('exits with code 0 once, however often it is asked', async () => {
    await Promise.all([closeApp(), closeApp()]);
    expect(native.invoke.mock.calls).toEqual([['plugin:process|exit', { code: 0 }]]);
    expect(isAppClosing()).toBe(true);
  });

  it('closes the window when the exit fails, and allows another try when that fails too', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    native.invoke.mockRejectedValueOnce('no exit').mockResolvedValueOnce(null);
    await closeApp();
    expect(native.invoke.mock.calls.map((c) => c[0])).toEqual(['plugin:process|exit', 'plugin:window|close']);
    expect(isAppClosing()).toBe(true);

    setAppClosing(false);
    native.invoke.mockReset();
    native.invoke.mockRejectedValue('refused');
    await closeApp();
    expect(isAppClosing()).toBe(false);
    expect(warn).toHaveBeenCalledTimes(3);
    warn.mockRestore();
  });

  it('lets pending writes finish first, but waits for them at most about a second', async () => {
    vi.useFakeTimers();
    const order: string[] = [];
    const off = registerExitFlush(() => order.push('tabs saved'));
    let finish!: () => void;
    native.pending = [new Promise<void>((r) => (finish = r)).then(() => order.push('display written'))];
    native.invoke.mockImplementation(async (cmd) => order.push(cmd));
    const done = closeApp();
    await vi.advanceTimersByTimeAsync(100);
    expect(order).toEqual(['tabs saved']);
    finish();
    await done;
    expect(order).toEqual(['tabs saved', 'display written', 'plugin:process|exit']);

    // A write that never settles holds the exit only until the limit.
    setAppClosing(false);
    order.length = 0;
    native.pending = [new Promise(() => {})];
    const late = closeApp();
    await vi.advanceTimersByTimeAsync(999);
    expect(order).toEqual(['tabs saved']);
    await vi.advanceTimersByTimeAsync(1);
    await late;
    expect(order).toEqual(['tabs saved', 'plugin:process|exit']);
    off();
  });
});

describe('AppCloseGuard', () => {
  async function requestClose() {
    const prevented = vi.fn();
    await act(async () => native.closeHandler!({ preventDefault: prevented }));
    return prevented;
  }

  it('closes at once without unsaved work', async () => {
    render(<AppCloseGuard />);
    await act(async () => {});
    const prevented = await requestClose();
    expect(prevented).toHaveBeenCalled();
    expect(native.invoke).toHaveBeenCalledWith('plugin:process|exit', { code: 0 });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks first with a dirty tab: Cancel keeps the window, "Close anyway" ends the program', async () => {
    useTabsStore.setState({ tabs: [tab({ isDirty: true })] });
    render(<AppCloseGuard />);
    await act(async () => {});
    await requestClose();
    expect(screen.getByRole('dialog')).toHaveTextContent(
      'You have unsaved changes in one or more tabs. Closing the app will discard them.',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(native.invoke).not.toHaveBeenCalled();

    await requestClose();
    await userEvent.click(screen.getByRole('button', { name: 'Close anyway' }));
    expect(native.invoke).toHaveBeenCalledWith('plugin:process|exit', { code: 0 });
  });

  it('an exit request ends the program without asking, after the pending writes', async () => {
    useTabsStore.setState({ tabs: [tab({ isDirty: true })] });
    const order: string[] = [];
    const off = registerExitFlush(() => order.push('tabs saved'));
    native.invoke.mockImplementation(async (cmd) => order.push(cmd));
    const { unmount } = render(<AppCloseGuard />);
    await act(async () => {});
    await act(async () => native.exitHandler!());
    await waitFor(() => expect(order).toEqual(['tabs saved', 'plugin:process|exit']));
    expect(screen.queryByRole('dialog')).toBeNull();
    unmount();
    expect(native.exitHandler).toBeNull();
    off();
  });

  it('ignores a close request while a close runs', async () => {
    render(<AppCloseGuard />);
    await act(async () => {});
    setAppClosing(true);
    useTabsStore.setState({ tabs: [tab({ isDirty: true })] });
    await requestClose();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(native.invoke).not.toHaveBeenCalled();
  });
});

describe('checkConnection', () => {
  beforeEach(() => {
    native.desktop = false;
  });

  it.each([
    ['a success status', () => Promise.resolve(new Response(null, { status: 200 })), 'connected'],
    ['an error status', () => Promise.resolve(new Response(null, { status: 503 })), 'failed'],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), 'failed'],
  ])('%s', async (_name, answer, expected) => {
    const fetchMock = vi.spyOn(globalThis, 'fetch').mockImplementation(answer);
    expect(await checkConnection('http://127.0.0.1:1/api/users/')).toBe(expected);
    expect(fetchMock).toHaveBeenCalledWith('http://127.0.0.1:1/api/users', expect.objectContaining({ method: 'HEAD' }));
    fetchMock.mockRestore();
  });

  it('gives up after 8 seconds', async () => {
    vi.useFakeTimers();
    const fetchMock = vi.spyOn(globalThis, 'fetch').mockImplementation(() => new Promise(() => {}));
    const result = checkConnection('http://127.0.0.1:1/api/users');
    await vi.advanceTimersByTimeAsync(8000);
    expect(await result).toBe('failed');
    fetchMock.mockRestore();
  });
});

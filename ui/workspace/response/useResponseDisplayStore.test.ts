import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settlePendingWrites } from '../../base/pendingWrites';
import { defaultExampleResponse } from '../send/useRequestExecution';
import { createNativeDisplayStore } from './useResponseDisplayStore';

const sent: [string, unknown][] = [];

beforeEach(() => {
  sent.length = 0;
  window.__KELU__ = {
    invoke: (cmd, args) => {
      sent.push([cmd, (args as { key: string }).key]);
      return Promise.resolve(null);
    },
    registerCallback: () => 1,
    unregisterCallback: () => {},
  };
});
afterEach(() => {
  vi.useRealTimers();
  delete window.__KELU__;
});

const answered = { response: { ...defaultExampleResponse(), body: '{}' } };

describe('the native display store', () => {
  it('hears of the changes after the next frame; a later set or clear of a key replaces its earlier writes', async () => {
    vi.useFakeTimers();
    const store = createNativeDisplayStore();
    store.getState().setEntry('request:1', answered);
    store.getState().touchEntry('request:1');
    store.getState().setEntry('request:2', answered);
    store.getState().touchEntry('request:2');
    store.getState().setEntry('request:1', { response: null });
    // The page already shows the change; the host is told once the frame is drawn.
    expect(store.getState().entries['request:2']).toBeDefined();
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toEqual([
      ['set_response_display_cmd', 'request:2'],
      ['touch_response_display_cmd', 'request:2'],
      ['clear_response_display_cmd', 'request:1'],
    ]);
  });

  it("ends on the page's state when the host answers later writes first", async () => {
    // The host runs commands on several threads: one sent beside another may be done before it.
    const host = new Map<string, unknown>();
    let inFlight = 0;
    let most = 0;
    window.__KELU__ = {
      invoke: (cmd, args) => {
        const { key, entry } = args as { key: string; entry?: unknown };
        inFlight++;
        most = Math.max(most, inFlight);
        return new Promise((resolve) =>
          setTimeout(
            () => {
              if (cmd === 'set_response_display_cmd') host.set(key, entry);
              if (cmd === 'clear_response_display_cmd') host.delete(key);
              inFlight--;
              resolve(null);
            },
            cmd === 'clear_response_display_cmd' ? 30 : 1,
          ),
        );
      },
      registerCallback: () => 1,
      unregisterCallback: () => {},
    };
    const store = createNativeDisplayStore();
    // A send: the panel is cleared, the address noted, then the answer arrives (in one frame).
    store.getState().setEntry('request:4', { response: null, errorMessage: null, cancelled: false });
    store.getState().setEntry('request:4', { failedRequest: { method: 'GET', url: 'http://x/' } });
    store.getState().setEntry('request:4', answered);
    await settlePendingWrites(1000);
    // A later frame's writes wait for the earlier ones.
    store.getState().setEntry('request:5', { errorMessage: 'Please enter a URL' });
    await new Promise((r) => setTimeout(r, 0));
    store.getState().setEntry('request:5', { errorMessage: null });
    store.getState().setEntry('request:6', { cancelled: true });
    await settlePendingWrites(1000);
    expect([...host.keys()].sort()).toEqual(['request:4', 'request:6']);
    expect(host.get('request:4')).toEqual(store.getState().entries['request:4']);
    expect(most).toBe(1);
  });

  it('an exit before the frame still writes what is waiting', async () => {
    const store = createNativeDisplayStore();
    store.getState().setEntry('request:3', answered);
    await settlePendingWrites(100);
    expect(sent).toEqual([['set_response_display_cmd', 'request:3']]);
  });
});

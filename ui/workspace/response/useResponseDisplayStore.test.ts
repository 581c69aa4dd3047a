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
  it('hears of the changes after the next frame, in the order made', async () => {
    vi.useFakeTimers();
    const store = createNativeDisplayStore();
    store.getState().setEntry('request:1', answered);
    store.getState().touchEntry('request:1');
    store.getState().setEntry('request:2', answered);
    store.getState().setEntry('request:1', { response: null });
    // The page already shows the change; the host is told once the frame is drawn.
    expect(store.getState().entries['request:2']).toBeDefined();
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toEqual([
      ['set_response_display_cmd', 'request:1'],
      ['touch_response_display_cmd', 'request:1'],
      ['set_response_display_cmd', 'request:2'],
      ['clear_response_display_cmd', 'request:1'],
    ]);
  });

  it('an exit before the frame still writes what is waiting', async () => {
    const store = createNativeDisplayStore();
    store.getState().setEntry('request:3', answered);
    await settlePendingWrites(100);
    expect(sent).toEqual([['set_response_display_cmd', 'request:3']]);
  });
});

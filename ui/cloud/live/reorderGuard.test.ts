import { afterEach, describe, expect, it, vi } from 'vitest';
import { cancelPendingReorder, setReorderBroadcastGuard, shouldSkipReorderBroadcast } from './reorderGuard';

describe('reorder broadcast guard slot', () => {
  afterEach(() => setReorderBroadcastGuard(null));

  it('answers false and does nothing while empty, and the latest registration wins', () => {
    expect(shouldSkipReorderBroadcast(1)).toBe(false);
    cancelPendingReorder(1);
    const first = { cancelPending: vi.fn(), shouldSkipBroadcast: () => true };
    const second = { cancelPending: vi.fn(), shouldSkipBroadcast: (id: unknown) => id === 7 };
    setReorderBroadcastGuard(first);
    setReorderBroadcastGuard(second);
    cancelPendingReorder(7);
    expect(first.cancelPending).not.toHaveBeenCalled();
    expect(second.cancelPending).toHaveBeenCalledWith(7);
    expect([shouldSkipReorderBroadcast(7), shouldSkipReorderBroadcast(8)]).toEqual([true, false]);
  });
});

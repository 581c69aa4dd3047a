// Request order changes of a folder go to the server once per series of drags: the cache shows
// each new order at once, one PATCH follows the last drag by `reorderDebounceMs`, and a failure
// brings back the order from before the series.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { reorderFolderRequests } from '../../cloud/api/endpoints';
import { apiErrorMessage } from '../../cloud/api/envelope';
import { setReorderBroadcastGuard } from '../../cloud/live/reorderGuard';
import { applyRequestOrderInCache } from '../../cloud/query/cacheEdits';
import { hasId } from '../../model/ids';
import type { RecordId } from '../../model/types';

export const reorderDebounceMs = 300;

type PendingReorder = { timer: ReturnType<typeof setTimeout>; snapshot: number[]; order: number[] };

export function useRequestReorder(workspaceId: RecordId | null) {
  const queryClient = useQueryClient();
  const pending = useRef(new Map<number, PendingReorder>());
  const skip = useRef(new Set<number>());
  // A series number per folder, so an older call finishing does not end a newer series' marks.
  const series = useRef(new Map<number, number>());
  const [saving, setSaving] = useState<ReadonlySet<number>>(() => new Set());
  const workspaceRef = useRef(workspaceId);
  workspaceRef.current = workspaceId;

  const mark = useCallback((folder: number, on: boolean) => {
    setSaving((s) => {
      if (s.has(folder) === on) return s;
      const next = new Set(s);
      if (on) next.add(folder);
      else next.delete(folder);
      return next;
    });
  }, []);

  const flush = useCallback(
    async (folder: number) => {
      const wid = workspaceRef.current;
      const p = pending.current.get(folder);
      if (!p || !hasId(wid)) return;
      clearTimeout(p.timer);
      pending.current.delete(folder);
      const mySeries = series.current.get(folder);
      try {
        await reorderFolderRequests(folder, p.order);
      } catch (e) {
        if (hasId(workspaceRef.current))
          applyRequestOrderInCache(queryClient, workspaceRef.current, folder, p.snapshot);
        toast.error(apiErrorMessage(e));
      } finally {
        if (series.current.get(folder) === mySeries && !pending.current.has(folder)) {
          skip.current.delete(folder);
          mark(folder, false);
        }
      }
    },
    [queryClient, mark],
  );

  const reorderRequests = useCallback(
    (folderId: RecordId, ids: RecordId[]) => {
      const wid = workspaceRef.current;
      if (!hasId(wid) || ids.length < 2) return;
      const order = ids.map(Number);
      if (new Set(order).size !== order.length) return;
      const folder = Number(folderId);
      const before = pending.current.get(folder);
      let snapshot: number[];
      if (before) {
        clearTimeout(before.timer);
        snapshot = before.snapshot;
      } else {
        const previous = applyRequestOrderInCache(queryClient, wid, folder, order);
        if (!previous) return;
        snapshot = previous;
      }
      skip.current.add(folder);
      mark(folder, true);
      series.current.set(folder, (series.current.get(folder) ?? 0) + 1);
      const timer = setTimeout(() => void flush(folder), reorderDebounceMs);
      pending.current.set(folder, { timer, snapshot, order });
      if (before) applyRequestOrderInCache(queryClient, wid, folder, order);
    },
    [queryClient, flush, mark],
  );

  const cancelPending = useCallback(
    (folderId: RecordId) => {
      const folder = Number(folderId);
      const p = pending.current.get(folder);
      if (!p) return;
      clearTimeout(p.timer);
      pending.current.delete(folder);
      skip.current.delete(folder);
      mark(folder, false);
      const wid = workspaceRef.current;
      if (hasId(wid)) applyRequestOrderInCache(queryClient, wid, folder, p.snapshot);
    },
    [queryClient, mark],
  );

  useEffect(() => {
    const timers = pending.current;
    const skipped = skip.current;
    const counts = series.current;
    setReorderBroadcastGuard({ cancelPending, shouldSkipBroadcast: (f) => skipped.has(Number(f)) });
    return () => {
      for (const p of timers.values()) clearTimeout(p.timer);
      timers.clear();
      skipped.clear();
      counts.clear();
      setSaving(new Set());
      setReorderBroadcastGuard(null);
    };
  }, [workspaceId, cancelPending]);

  const isSavingFolder = useCallback((folderId: RecordId) => saving.has(Number(folderId)), [saving]);

  return { reorderRequests, cancelPending, isSavingFolder };
}

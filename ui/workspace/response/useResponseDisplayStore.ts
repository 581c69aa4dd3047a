// What each tab's response panel shows, one store per window. Inside the desktop shell every
// change is mirrored into the native store (fire-and-forget, after the next frame) so panels
// survive a restart on the same day; outside it the store persists itself in local storage.

import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { nextFrame } from '../../base/common/nextFrame';
import { isDesktopShell } from '../../base/native';
import { registerExitFlush } from '../../base/pendingWrites';
import {
  applyDisplayEntry,
  keepNewestEntries,
  type DisplayState,
  type ResponseDisplayEntry,
  type ResponseDisplayPatch,
} from './displayEntry';
import {
  clearResponseDisplayEntry,
  loadResponseDisplayStore,
  saveResponseDisplayEntry,
  touchResponseDisplayEntry,
} from './nativeDisplayStore';

export const RESPONSE_CACHE_STORAGE_KEY = 'kelu-response-cache';

export interface ResponseDisplayState extends DisplayState {
  hydrated: boolean;
  getEntry: (key: string) => ResponseDisplayEntry | undefined;
  setEntry: (key: string, patch: ResponseDisplayPatch) => void;
  touchEntry: (key: string) => void;
  hydrateFromBackend: () => Promise<void>;
}

type Mirror = {
  save: (key: string, entry: ResponseDisplayEntry) => void;
  clear: (key: string) => void;
  touch: (key: string) => void;
};

const noMirror: Mirror = { save: () => {}, clear: () => {}, touch: () => {} };

// The native store hears of each change after the frame that shows it, in the order made: the
// entry is serialised and handed to the host once the panel is painted, not before. The host runs
// commands on several threads, so writes sent together could land in any order: each waits for
// the answer to the one before, and a write that a later one of the same key replaces is not sent.
type Write = { key: string; replaces: boolean; run: () => Promise<unknown> };
const queued: Write[] = [];
let written: Promise<unknown> = Promise.resolve();
let exitFlushRegistered = false;

function stillNeeded(batch: Write[]): Write[] {
  const replaced = new Set<string>();
  const kept: Write[] = [];
  for (let i = batch.length - 1; i >= 0; i--) {
    const write = batch[i];
    if (replaced.has(write.key)) continue;
    if (write.replaces) replaced.add(write.key);
    kept.push(write);
  }
  return kept.reverse();
}

function flushMirror(): Promise<unknown> {
  const batch = stillNeeded(queued.splice(0));
  if (batch.length > 0) {
    written = written.then(async () => {
      for (const write of batch) await write.run();
    });
  }
  return written;
}

function afterFrame(key: string, replaces: boolean, run: () => Promise<unknown>) {
  if (!exitFlushRegistered) {
    exitFlushRegistered = true;
    registerExitFlush(flushMirror);
  }
  queued.push({ key, replaces, run });
  if (queued.length === 1) void nextFrame().then(flushMirror);
}

// A set or a clear decides the key's entry and its place in the order; a touch only moves it.
const nativeMirror: Mirror = {
  save: (key, entry) =>
    afterFrame(key, true, () =>
      saveResponseDisplayEntry(key, entry).catch((e) => console.error('[ResponseDisplay] Failed to save:', e)),
    ),
  clear: (key) =>
    afterFrame(key, true, () =>
      clearResponseDisplayEntry(key).catch((e) => console.error('[ResponseDisplay] Failed to clear:', e)),
    ),
  touch: (key) =>
    afterFrame(key, false, () =>
      touchResponseDisplayEntry(key).catch((e) => console.error('[ResponseDisplay] Failed to touch:', e)),
    ),
};

type Set = StoreApi<ResponseDisplayState>['setState'];
type Get = StoreApi<ResponseDisplayState>['getState'];

function actions(set: Set, get: Get, mirror: () => Mirror, desktop: boolean) {
  return {
    getEntry: (key: string) => get().entries[key],
    setEntry: (key: string, patch: ResponseDisplayPatch) => {
      const { state, entry } = applyDisplayEntry(get(), key, patch);
      set(state);
      if (entry) mirror().save(key, entry);
      else mirror().clear(key);
    },
    touchEntry: (key: string) => {
      const { order, entries } = get();
      if (!entries[key]) return;
      set({ order: [...order.filter((k) => k !== key), key] });
      mirror().touch(key);
    },
    hydrateFromBackend: async () => {
      if (!desktop) return;
      if (!isDesktopShell()) {
        set({ hydrated: true });
        return;
      }
      try {
        const snapshot = await loadResponseDisplayStore();
        set({ ...keepNewestEntries(snapshot?.order, snapshot?.entries), hydrated: true });
      } catch (e) {
        console.warn('[ResponseDisplay] Failed to load the response display store from the native side:', e);
        set({ order: [], entries: {}, hydrated: true });
      }
    },
  };
}

export type ResponseDisplayStore = UseBoundStore<StoreApi<ResponseDisplayState>>;

/** The variant whose every change goes to the native store. */
export function createNativeDisplayStore(mirror: () => Mirror = () => (isDesktopShell() ? nativeMirror : noMirror)) {
  return create<ResponseDisplayState>()((set, get) => ({
    order: [],
    entries: {},
    hydrated: false,
    ...actions(set, get, mirror, true),
  }));
}

/** The variant kept in local storage under "kelu-response-cache". */
export function createLocalDisplayStore(): ResponseDisplayStore {
  return create<ResponseDisplayState>()(
    persist(
      (set, get) => ({
        order: [],
        entries: {},
        hydrated: false,
        ...actions(set, get, () => noMirror, false),
      }),
      {
        name: RESPONSE_CACHE_STORAGE_KEY,
        version: 0,
        storage: createJSONStorage(() => localStorage),
        partialize: (s) => ({ order: s.order, entries: s.entries }),
        merge: (persisted, current) => {
          const p = (persisted ?? {}) as Partial<DisplayState>;
          return { ...current, ...keepNewestEntries(p.order, p.entries), hydrated: true };
        },
        onRehydrateStorage: () => (_state, error) => {
          if (error) console.error('[ResponseDisplay] Failed to rehydrate:', error);
        },
      },
    ),
  ) as ResponseDisplayStore;
}

/** One instance per window; its variant is fixed when the interface loads. */
export const useResponseDisplayStore: ResponseDisplayStore = isDesktopShell()
  ? createNativeDisplayStore()
  : createLocalDisplayStore();

let hydrationStarted = false;

/** Starts loading the native store once; nothing waits for it. */
export function hydrateResponseDisplayStore(): void {
  if (hydrationStarted) return;
  hydrationStarted = true;
  void useResponseDisplayStore.getState().hydrateFromBackend();
}

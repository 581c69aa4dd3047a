import { createContext, useCallback, useContext, useMemo, useRef, useState } from 'react';
import { toast } from 'sonner';
import { useInstalledVersion } from '../../base/installedVersion';
import { Channel, invoke, isDesktopShell } from '../../base/native';
import { updateErrorMessage, updateFailureStatus } from './updateErrorMessage';

export type SelfUpdatePhase = 'idle' | 'checking' | 'available' | 'downloading' | 'installing' | 'error';

/** What the updater hands back for a newer version; `rid` names it in the install call. */
export type UpdateHandle = {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson?: unknown;
};

export type UpdateEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** How a check ended: found something, found nothing, or failed (with its user text). */
export type SelfUpdateCheckOutcome =
  { kind: 'available' } | { kind: 'none' } | { kind: 'error'; message: string; notPublished: boolean };

export type SelfUpdateCheckOptions = {
  silent?: boolean;
  /** Keep a failure out of the dialog; the caller decides with `showError`. */
  deferError?: boolean;
};

export type SelfUpdateState = {
  phase: SelfUpdatePhase;
  update: UpdateHandle | null;
  progress: number;
  errorMessage: string | null;
  currentVersion: string | null;
  isModalOpen: boolean;
  checkForUpdate: (options?: SelfUpdateCheckOptions) => Promise<SelfUpdateCheckOutcome | undefined>;
  installUpdate: () => Promise<void>;
  dismissUpdate: () => void;
  showError: (message: string) => void;
};

export function latestVersionToast(currentVersion: string | null): string {
  return currentVersion ? `You're on the latest version (v${currentVersion}).` : "You're on the latest version.";
}

export function isSelfUpdateModalPhase(phase: SelfUpdatePhase): boolean {
  return phase === 'available' || phase === 'downloading' || phase === 'installing' || phase === 'error';
}

export function useSelfUpdateState(): SelfUpdateState {
  const [phase, setPhase] = useState<SelfUpdatePhase>('idle');
  const [update, setUpdate] = useState<UpdateHandle | null>(null);
  const [progress, setProgress] = useState(0);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const currentVersion = useInstalledVersion();
  const inFlight = useRef(false);
  const updateRef = useRef<UpdateHandle | null>(null);
  const versionRef = useRef<string | null>(null);
  versionRef.current = currentVersion;

  const checkForUpdate = useCallback(async (options: SelfUpdateCheckOptions = {}) => {
    const silent = options.silent ?? false;
    if (!isDesktopShell() || inFlight.current) return undefined;
    inFlight.current = true;
    if (!silent) setPhase('checking');
    try {
      const handle = await invoke<UpdateHandle | null>('plugin:updater|check');
      if (handle) {
        // The previous handle is no longer needed by anyone.
        const old = updateRef.current;
        if (old && old.rid !== handle.rid) void invoke('plugin:resources|close', { rid: old.rid }).catch(() => {});
        updateRef.current = handle;
        setUpdate(handle);
        setPhase('available');
        setErrorMessage(null);
        return { kind: 'available' } as const;
      }
      updateRef.current = null;
      setUpdate(null);
      if (!silent) {
        setPhase('idle');
        toast.success(latestVersionToast(versionRef.current));
      }
      return { kind: 'none' } as const;
    } catch (e) {
      const message = updateErrorMessage(e);
      const status = updateFailureStatus(e);
      if (options.deferError) {
        setPhase('idle');
      } else {
        setErrorMessage(message);
        if (!silent) setPhase('error');
      }
      return { kind: 'error', message, notPublished: status === 404 || status === 410 } as const;
    } finally {
      inFlight.current = false;
    }
  }, []);

  const installUpdate = useCallback(async () => {
    const handle = updateRef.current;
    if (!handle) return;
    setPhase('downloading');
    setProgress(0);
    setErrorMessage(null);
    let expected = 0;
    let received = 0;
    const channel = new Channel<UpdateEvent>((e) => {
      if (e.event === 'Started') {
        expected = e.data?.contentLength ?? 0;
        setProgress(0);
        setPhase('downloading');
      } else if (e.event === 'Progress') {
        received += e.data?.chunkLength ?? 0;
        if (expected > 0) setProgress(Math.min(100, Math.round((received / expected) * 100)));
      } else if (e.event === 'Finished') {
        setProgress(100);
        setPhase('installing');
      }
    });
    try {
      await invoke('plugin:updater|download_and_install', { onEvent: channel, rid: handle.rid });
      await invoke('plugin:process|restart');
    } catch (e) {
      setErrorMessage(updateErrorMessage(e));
      setPhase('error');
    } finally {
      channel.close();
    }
  }, []);

  const dismissUpdate = useCallback(() => {
    setPhase('idle');
    setErrorMessage(null);
  }, []);

  const showError = useCallback((message: string) => {
    setErrorMessage(message);
    setPhase('error');
  }, []);

  return useMemo(
    () => ({
      phase,
      update,
      progress,
      errorMessage,
      currentVersion,
      isModalOpen: isSelfUpdateModalPhase(phase),
      checkForUpdate,
      installUpdate,
      dismissUpdate,
      showError,
    }),
    [phase, update, progress, errorMessage, currentVersion, checkForUpdate, installUpdate, dismissUpdate, showError],
  );
}

export const AppUpdaterContext = createContext<SelfUpdateState | null>(null);

export function useAppUpdater(): SelfUpdateState {
  const value = useContext(AppUpdaterContext);
  if (!value) throw new Error('useAppUpdater must be used within AppUpdaterProvider');
  return value;
}

export type StepState = 'done' | 'active' | 'wait';
export const selfUpdateSteps = ['Verified', 'Downloading', 'Installing', 'Restart'] as const;

export function selfUpdateStepStates(phase: SelfUpdatePhase): StepState[] {
  if (phase === 'downloading') return ['done', 'active', 'wait', 'wait'];
  if (phase === 'installing') return ['done', 'done', 'active', 'wait'];
  return ['done', 'done', 'done', 'active'];
}

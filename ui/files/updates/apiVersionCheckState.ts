import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { toast } from 'sonner';
import { useAppVersionsQuery } from '../../cloud/query/queries';
import { downloadInstaller } from './downloadInstaller';
import {
  detectPlatform,
  downloadUrlForPlatform,
  isNewerVersion,
  pickCandidateRelease,
  readKnownAppVersion,
  saveKnownAppVersion,
  silentVersionCheckDelayMs,
  type AppVersionEntry,
} from './releases';
import { useInstalledVersion } from '../../base/installedVersion';
import { latestVersionToast } from './selfUpdateState';

export type ReleasePhase = 'idle' | 'checking' | 'available' | 'downloading' | 'done' | 'error';

export type ApiAppVersionCheckState = {
  isOpen: boolean;
  available: AppVersionEntry | null;
  currentVersion: string | null;
  downloadUrl: string;
  phase: ReleasePhase;
  progress: number;
  errorMessage: string | null;
  savedFilePath: string | null;
  dismiss: () => void;
  download: () => Promise<void>;
  /** Resolves with true when the check opened the offer dialog. */
  checkForUpdate: (options?: { silent?: boolean }) => Promise<boolean>;
};

/** What `evaluateReleases` may change. */
export type ReleaseEvaluationTarget = {
  currentVersion: string | null;
  setPhase: (phase: ReleasePhase) => void;
  offer: (release: AppVersionEntry) => void;
};

function versionOf(entry: AppVersionEntry | null | undefined): string {
  return typeof entry?.version === 'string' ? entry.version : '';
}

/** The one place where a release is offered; true when it opened the offer. */
export function evaluateReleases(
  list: readonly AppVersionEntry[],
  silent: boolean,
  force: boolean,
  target: ReleaseEvaluationTarget,
): boolean {
  const candidate = pickCandidateRelease(list);
  const version = versionOf(candidate);
  const upToDate = () => {
    if (silent) return;
    target.setPhase('idle');
    toast.success(latestVersionToast(target.currentVersion));
  };
  if (!candidate || version === '') {
    upToDate();
    return false;
  }
  if (!isNewerVersion(version, target.currentVersion)) {
    saveKnownAppVersion(version);
    upToDate();
    return false;
  }
  if (silent && !force && readKnownAppVersion() === version) return false;
  target.offer(candidate);
  return true;
}

function messageOf(e: unknown, fallback: string): string {
  return e instanceof Error ? e.message : fallback;
}

export function useApiAppVersionCheckState(): ApiAppVersionCheckState {
  const query = useAppVersionsQuery();
  const currentVersion = useInstalledVersion();
  const [isOpen, setIsOpen] = useState(false);
  const [available, setAvailable] = useState<AppVersionEntry | null>(null);
  const [phase, setPhase] = useState<ReleasePhase>('idle');
  const [progress, setProgress] = useState(0);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const [savedFilePath, setSavedFilePath] = useState<string | null>(null);
  const silentRan = useRef(false);
  const inFlight = useRef(false);
  const downloadUrl = useMemo(
    () => (available ? downloadUrlForPlatform(available, detectPlatform()) : ''),
    [available],
  );

  const target = useMemo<ReleaseEvaluationTarget>(
    () => ({
      currentVersion,
      setPhase,
      offer: (release) => {
        setAvailable(release);
        setPhase('available');
        setErrorMessage(null);
        setIsOpen(true);
      },
    }),
    [currentVersion],
  );
  const targetRef = useRef(target);
  targetRef.current = target;

  const list = query.data;
  useEffect(() => {
    if (silentRan.current || !list || list.length === 0) return;
    const timer = window.setTimeout(() => {
      silentRan.current = true;
      evaluateReleases(list, true, false, targetRef.current);
    }, silentVersionCheckDelayMs);
    return () => window.clearTimeout(timer);
  }, [list, currentVersion]);

  const refetch = query.refetch;
  const checkForUpdate = useCallback(
    async (options: { silent?: boolean } = {}) => {
      const silent = options.silent ?? false;
      if (inFlight.current) return false;
      inFlight.current = true;
      if (!silent) setPhase('checking');
      try {
        const result = await refetch();
        if (result.error) throw result.error;
        return evaluateReleases(result.data ?? list ?? [], silent, !silent, targetRef.current);
      } catch (e) {
        setErrorMessage(messageOf(e, 'Could not check for updates.'));
        if (!silent) setPhase('error');
        return false;
      } finally {
        inFlight.current = false;
      }
    },
    [refetch, list],
  );

  const dismiss = useCallback(() => {
    const version = versionOf(available);
    if (version !== '') saveKnownAppVersion(version);
    setIsOpen(false);
    setPhase('idle');
    setErrorMessage(null);
    setProgress(0);
    setSavedFilePath(null);
  }, [available]);

  const download = useCallback(async () => {
    if (downloadUrl === '') return;
    setPhase('downloading');
    setProgress(0);
    setErrorMessage(null);
    setSavedFilePath(null);
    try {
      const path = await downloadInstaller(downloadUrl, (p) => setProgress(p.percent));
      const version = versionOf(available);
      if (version !== '') saveKnownAppVersion(version);
      setSavedFilePath(path);
      setPhase('done');
      setProgress(100);
    } catch (e) {
      setErrorMessage(messageOf(e, 'Could not download the update.'));
      setPhase('error');
    }
  }, [downloadUrl, available]);

  return useMemo(
    () => ({
      isOpen,
      available,
      currentVersion,
      downloadUrl,
      phase,
      progress,
      errorMessage,
      savedFilePath,
      dismiss,
      download,
      checkForUpdate,
    }),
    [
      isOpen,
      available,
      currentVersion,
      downloadUrl,
      phase,
      progress,
      errorMessage,
      savedFilePath,
      dismiss,
      download,
      checkForUpdate,
    ],
  );
}

export const ApiAppVersionCheckContext = createContext<ApiAppVersionCheckState | null>(null);

export function useApiAppVersionCheck(): ApiAppVersionCheckState {
  const value = useContext(ApiAppVersionCheckContext);
  if (!value) throw new Error('useApiAppVersionCheck must be used within AppUpdaterProvider');
  return value;
}

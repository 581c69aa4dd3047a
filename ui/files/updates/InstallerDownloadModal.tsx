import { CircleCheck, Download, FolderOpen } from 'lucide-react';
import { isDesktopShell } from '../../base/native';
import type { ReleasePhase } from './apiVersionCheckState';
import { revealSavedInstaller } from './downloadInstaller';
import { fileNameOfPath, type AppVersionEntry } from './releases';
import { UpdateDialogFrame, UpdateProgress } from './UpdateDialogFrame';
import './updates.css';

export type InstallerDownloadModalProps = {
  isOpen: boolean;
  release: AppVersionEntry | null;
  currentVersion: string | null;
  downloadUrl: string;
  phase: ReleasePhase;
  progress: number;
  errorMessage: string | null;
  savedFilePath: string | null;
  onDismiss: () => void;
  onDownload: () => void;
};

function reveal(path: string | null) {
  void revealSavedInstaller(path).catch(() => {});
}

export function InstallerDownloadModal({
  isOpen,
  release,
  currentVersion,
  downloadUrl,
  phase,
  progress,
  errorMessage,
  savedFilePath,
  onDismiss,
  onDownload,
}: InstallerDownloadModalProps) {
  if (!release) return null;
  const version = typeof release.version === 'string' ? release.version : '';
  const description = typeof release.description === 'string' ? release.description : '';
  const busy = phase === 'downloading';
  const desktop = isDesktopShell();
  const title =
    phase === 'error'
      ? 'Download failed'
      : phase === 'done'
        ? 'Download complete'
        : busy
          ? `Downloading v${version}`
          : `Version ${version} is available`;

  return (
    <UpdateDialogFrame
      isOpen={isOpen}
      busy={busy}
      className="kelu-installer-dialog"
      badge={<span className="kelu-update-caption kelu-update-caption--primary">App update</span>}
      title={title}
      onDismiss={onDismiss}
      footer={
        busy ? (
          <span className="kelu-update-note">Keep the app open until the download finishes.</span>
        ) : phase === 'done' ? (
          <>
            {desktop && savedFilePath ? (
              <button type="button" className="pm-btn" onClick={() => reveal(savedFilePath)}>
                <FolderOpen size={14} aria-hidden /> Open folder
              </button>
            ) : null}
            <button type="button" className="pm-btn pm-btn--primary" onClick={onDismiss}>
              Done
            </button>
          </>
        ) : phase === 'error' ? (
          <>
            <button type="button" className="pm-btn" onClick={onDismiss}>
              Later
            </button>
            <button type="button" className="pm-btn pm-btn--primary" onClick={onDownload}>
              <Download size={14} aria-hidden /> Retry
            </button>
          </>
        ) : (
          <>
            <button type="button" className="pm-btn" onClick={onDismiss}>
              Later
            </button>
            <button type="button" className="pm-btn pm-btn--primary" disabled={downloadUrl === ''} onClick={onDownload}>
              <Download size={14} aria-hidden /> Download
            </button>
          </>
        )
      }
    >
      {phase !== 'error' ? (
        <div className="kelu-update-row">
          <span className="kelu-update-row__label">Installed</span>
          <span className="kelu-update-row__value">{currentVersion ? `v${currentVersion}` : '—'}</span>
        </div>
      ) : null}
      {description.trim() !== '' && phase !== 'downloading' && phase !== 'done' ? (
        <div className="kelu-update-notes__text">{description}</div>
      ) : null}
      {downloadUrl === '' && !busy ? (
        <div className="kelu-update-panel kelu-update-panel--danger">
          No download URL for this platform. Check appVersions on the API.
        </div>
      ) : null}
      {busy ? (
        <UpdateProgress
          label="Downloading installer…"
          value={`${progress}%`}
          ariaLabel="Download progress"
          percent={progress === 0 ? null : progress}
        />
      ) : null}
      {phase === 'done' ? (
        <>
          <div className="kelu-update-panel kelu-update-panel--success">
            <CircleCheck size={16} aria-hidden />
            <span>Installer saved to your Downloads folder.</span>
          </div>
          {savedFilePath ? (
            <div className="kelu-update-file">
              <span className="kelu-update-file__name" title={savedFilePath}>
                {fileNameOfPath(savedFilePath)}
              </span>
              {desktop ? (
                <button type="button" className="kelu-update-link" onClick={() => reveal(savedFilePath)}>
                  Show in folder
                </button>
              ) : null}
            </div>
          ) : null}
          <div className="kelu-update-hint">Run the installer to complete the update.</div>
        </>
      ) : null}
      {phase === 'error' ? (
        <div className="kelu-update-panel kelu-update-panel--danger" role="alert">
          <span>{errorMessage ?? 'Could not download the update.'}</span>
        </div>
      ) : null}
    </UpdateDialogFrame>
  );
}

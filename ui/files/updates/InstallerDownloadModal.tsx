import * as Dialog from '@radix-ui/react-dialog';
import { CircleCheck, Download, FolderOpen, X } from 'lucide-react';
import { isDesktopShell } from '../../shell/native';
import type { ReleasePhase } from './apiVersionCheckState';
import { revealSavedInstaller } from './downloadInstaller';
import { fileNameOfPath, type AppVersionEntry } from './releases';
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
    <Dialog.Root
      open={isOpen}
      onOpenChange={(open) => {
        if (!open && !busy) onDismiss();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content
          className="pm-dialog kelu-installer-dialog"
          aria-describedby={undefined}
          onEscapeKeyDown={(e) => {
            if (busy) e.preventDefault();
          }}
          onInteractOutside={(e) => {
            if (busy) e.preventDefault();
          }}
        >
          <div className="pm-dialog__header kelu-update-dialog__header">
            <span className="kelu-update-caption kelu-update-caption--primary">App update</span>
            <Dialog.Title className="pm-dialog__title">{title}</Dialog.Title>
            {!busy ? (
              <Dialog.Close className="kelu-update-close" aria-label="Close">
                <X size={16} aria-hidden />
              </Dialog.Close>
            ) : null}
          </div>
          <div className="pm-dialog__body">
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
              <div className="kelu-update-progress">
                <div className="kelu-update-progress__head">
                  <span>Downloading installer…</span>
                  <span className="kelu-update-progress__value">{progress}%</span>
                </div>
                <div
                  className={`kelu-update-bar${progress === 0 ? ' kelu-update-bar--indeterminate' : ''}`}
                  role="progressbar"
                  aria-label="Download progress"
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={progress === 0 ? undefined : progress}
                >
                  <div
                    className="kelu-update-bar__fill"
                    style={progress === 0 ? undefined : { width: `${progress}%` }}
                  />
                </div>
              </div>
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
          </div>
          <div className={`pm-dialog__footer${busy ? ' kelu-update-footer--note' : ''}`}>
            {busy ? (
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
                <button
                  type="button"
                  className="pm-btn pm-btn--primary"
                  disabled={downloadUrl === ''}
                  onClick={onDownload}
                >
                  <Download size={14} aria-hidden /> Download
                </button>
              </>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

import { CircleAlert, CircleCheck, Download, Info, RotateCw, Sparkles } from 'lucide-react';
import {
  selfUpdateStepStates,
  selfUpdateSteps,
  type SelfUpdatePhase,
  type StepState,
  type UpdateHandle,
} from './selfUpdateState';
import { UpdateDialogFrame, UpdateProgress } from './UpdateDialogFrame';
import './updates.css';

export type SoftwareUpdateModalProps = {
  isOpen: boolean;
  phase: SelfUpdatePhase;
  update: UpdateHandle | null;
  progress: number;
  errorMessage: string | null;
  currentVersion: string | null;
  onInstall: () => void;
  onRetry: () => void;
  onDismiss: () => void;
};

export function StepDot({ state }: { state: StepState }) {
  return <span className={`kelu-update-step__dot kelu-update-step__dot--${state}`} aria-hidden />;
}

function Steps({ phase }: { phase: SelfUpdatePhase }) {
  const states = selfUpdateStepStates(phase);
  return (
    <ol className="kelu-update-steps" aria-label="Update steps">
      {selfUpdateSteps.map((label, i) => (
        <li key={label} className={`kelu-update-step kelu-update-step--${states[i]}`}>
          {i > 0 ? (
            <span className="kelu-update-steps__sep" aria-hidden>
              ›
            </span>
          ) : null}
          <StepDot state={states[i]} />
          <span className="kelu-update-step__label">{label}</span>
        </li>
      ))}
    </ol>
  );
}

export function SoftwareUpdateModal({
  isOpen,
  phase,
  update,
  progress,
  errorMessage,
  currentVersion,
  onInstall,
  onRetry,
  onDismiss,
}: SoftwareUpdateModalProps) {
  const downloading = phase === 'downloading';
  const installing = phase === 'installing';
  const busy = downloading || installing;
  const failed = phase === 'error';
  const newVersion = update?.version ?? '';
  const notes = update?.body?.trim() ?? '';

  let chip = (
    <span className="kelu-update-chip kelu-update-chip--primary">
      <Sparkles size={12} aria-hidden /> Software update
    </span>
  );
  let title = 'New version available';
  if (failed) {
    chip = (
      <span className="kelu-update-chip kelu-update-chip--danger">
        <CircleAlert size={12} aria-hidden /> Update failed
      </span>
    );
    title = 'Something went wrong';
  } else if (busy) {
    chip = downloading ? (
      <span className="kelu-update-chip kelu-update-chip--primary">
        <Download size={12} className="kelu-update-bounce" aria-hidden /> Downloading
      </span>
    ) : (
      <span className="kelu-update-chip kelu-update-chip--success">
        <CircleCheck size={12} aria-hidden /> Installing
      </span>
    );
    title = `Updating to v${newVersion}`;
  }

  return (
    <UpdateDialogFrame
      isOpen={isOpen}
      busy={busy}
      className="kelu-update-dialog"
      badge={chip}
      title={title}
      onDismiss={onDismiss}
      footer={
        busy ? (
          <span className="kelu-update-note">
            {downloading
              ? "Please don't close the app during the update"
              : 'The app will restart automatically when done'}
          </span>
        ) : failed ? (
          <>
            <button type="button" className="pm-btn" onClick={onDismiss}>
              Dismiss
            </button>
            <button type="button" className="pm-btn pm-btn--danger" onClick={onRetry}>
              <RotateCw size={14} aria-hidden /> Try again
            </button>
          </>
        ) : (
          <>
            <button type="button" className="pm-btn" onClick={onDismiss}>
              Later
            </button>
            <button type="button" className="pm-btn pm-btn--primary" onClick={onInstall}>
              <Download size={14} aria-hidden /> Update now
            </button>
          </>
        )
      }
    >
      {!failed ? (
        <div className="kelu-update-row">
          <span className="kelu-update-row__label">Version</span>
          <span className="kelu-update-row__value">
            {currentVersion ? <span>v{currentVersion}</span> : null}
            {newVersion && newVersion !== currentVersion ? (
              <>
                {currentVersion ? <span aria-hidden> → </span> : null}
                <span className="kelu-update-new">v{newVersion}</span>
              </>
            ) : null}
          </span>
        </div>
      ) : null}
      {failed ? (
        <>
          <div className="kelu-update-panel kelu-update-panel--danger" role="alert">
            <CircleAlert size={16} aria-hidden />
            <span>{errorMessage ?? 'An unexpected error occurred during the update process.'}</span>
          </div>
          <div className="kelu-update-code">
            <Info size={12} aria-hidden /> Error code: <code>ERR_DOWNLOAD_FAILED</code>
          </div>
        </>
      ) : null}
      {!busy && !failed && notes !== '' ? (
        <div className="kelu-update-notes">
          <div className="kelu-update-caption">Release notes</div>
          <div className="kelu-update-notes__text">{notes}</div>
        </div>
      ) : null}
      {busy ? (
        <UpdateProgress
          label={downloading ? 'Downloading files…' : 'Installing update…'}
          value={downloading ? `${progress}%` : '—'}
          ariaLabel="Update progress"
          percent={downloading ? progress : null}
          success={installing}
        >
          <Steps phase={phase} />
        </UpdateProgress>
      ) : null}
    </UpdateDialogFrame>
  );
}

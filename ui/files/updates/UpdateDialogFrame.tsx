import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import './updates.css';

export type UpdateDialogFrameProps = {
  isOpen: boolean;
  /** While busy the dialog cannot be closed: no close button, Escape and outside clicks do nothing. */
  busy: boolean;
  className: string;
  badge: ReactNode;
  title: string;
  onDismiss: () => void;
  children: ReactNode;
  footer: ReactNode;
};

/** The frame both update dialogs share: badge, title and close in the header, body, footer. */
export function UpdateDialogFrame({
  isOpen,
  busy,
  className,
  badge,
  title,
  onDismiss,
  children,
  footer,
}: UpdateDialogFrameProps) {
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
          className={`pm-dialog ${className}`}
          aria-describedby={undefined}
          onEscapeKeyDown={(e) => {
            if (busy) e.preventDefault();
          }}
          onInteractOutside={(e) => {
            if (busy) e.preventDefault();
          }}
        >
          <div className="pm-dialog__header kelu-update-dialog__header">
            {badge}
            <Dialog.Title className="pm-dialog__title">{title}</Dialog.Title>
            {!busy ? (
              <Dialog.Close className="kelu-update-close" aria-label="Close">
                <X size={16} aria-hidden />
              </Dialog.Close>
            ) : null}
          </div>
          <div className="pm-dialog__body">{children}</div>
          <div className={`pm-dialog__footer${busy ? ' kelu-update-footer--note' : ''}`}>{footer}</div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export type UpdateProgressProps = {
  label: string;
  /** The figure at the right of the label. */
  value: string;
  ariaLabel: string;
  /** The bar's fill in percent; null for a moving, indeterminate bar. */
  percent: number | null;
  success?: boolean;
  children?: ReactNode;
};

/** A labelled progress bar with its figure, as both update dialogs show a download. */
export function UpdateProgress({ label, value, ariaLabel, percent, success = false, children }: UpdateProgressProps) {
  const indeterminate = percent === null;
  return (
    <div className="kelu-update-progress">
      <div className="kelu-update-progress__head">
        <span>{label}</span>
        <span className="kelu-update-progress__value">{value}</span>
      </div>
      <div
        className={`kelu-update-bar${indeterminate ? ' kelu-update-bar--indeterminate' : ''}${success ? ' kelu-update-bar--success' : ''}`}
        role="progressbar"
        aria-label={ariaLabel}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={indeterminate ? undefined : percent}
      >
        <div className="kelu-update-bar__fill" style={indeterminate ? undefined : { width: `${percent}%` }} />
      </div>
      {children}
    </div>
  );
}

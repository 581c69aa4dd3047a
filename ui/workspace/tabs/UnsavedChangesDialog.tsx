// The prompt before a tab with unsaved changes (or the environments manager) closes.
import * as Dialog from '@radix-ui/react-dialog';
import { useRef, useState } from 'react';

export interface UnsavedChangesDialogProps {
  isOpen: boolean;
  title?: string;
  description?: string;
  isSaving?: boolean;
  onOpenChange: (open: boolean) => void;
  /** A result of false keeps the dialog open. */
  onSaveAndClose: () => Promise<boolean | void> | boolean | void;
  onDiscard: () => void;
}

export function UnsavedChangesDialog({
  isOpen,
  title = 'Unsaved changes',
  description = 'This tab has changes that have not been saved. Save before closing?',
  isSaving = false,
  onOpenChange,
  onSaveAndClose,
  onDiscard,
}: UnsavedChangesDialogProps) {
  // The save's own run counts as saving too, so a second press cannot start another one.
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const busy = isSaving || running;

  const saveAndClose = async () => {
    if (runningRef.current || busy) return;
    runningRef.current = true;
    setRunning(true);
    let keepOpen: boolean;
    try {
      keepOpen = (await onSaveAndClose()) === false;
    } catch {
      // The save reports its own failure; the tab stays, and so does the question.
      keepOpen = true;
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
    if (!keepOpen) onOpenChange(false);
  };

  return (
    <Dialog.Root
      open={isOpen}
      onOpenChange={(open) => {
        if (!open && busy) return;
        onOpenChange(open);
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content
          className="pm-dialog"
          onEscapeKeyDown={(e) => {
            if (busy) e.preventDefault();
          }}
          onInteractOutside={(e) => {
            if (busy) e.preventDefault();
          }}
        >
          <div className="pm-dialog__header">
            <Dialog.Title className="pm-dialog__title">{title}</Dialog.Title>
          </div>
          <div className="pm-dialog__body">
            <Dialog.Description className="pm-dialog__description">{description}</Dialog.Description>
          </div>
          <div className="pm-dialog__footer">
            <button type="button" className="pm-btn" disabled={busy} onClick={() => onOpenChange(false)}>
              Cancel
            </button>
            <button
              type="button"
              className="pm-btn"
              disabled={busy}
              onClick={() => {
                onOpenChange(false);
                onDiscard();
              }}
            >
              Discard
            </button>
            <button
              type="button"
              className="pm-btn pm-btn--primary"
              disabled={busy}
              aria-busy={busy || undefined}
              autoFocus
              onClick={() => void saveAndClose()}
            >
              {busy && <span className="pm-spinner" aria-hidden />}
              Save &amp; Close
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

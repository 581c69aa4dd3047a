import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { toast } from 'sonner';

export type NamePromptDialogProps = {
  isOpen: boolean;
  title: string;
  description?: string;
  initialValue?: string;
  placeholder?: string;
  submitLabel?: string;
  cancelLabel?: string;
  isSubmitting?: boolean;
  onOpenChange: (open: boolean) => void;
  onSubmit: (name: string) => Promise<void> | void;
};

export function NamePromptDialog({
  isOpen,
  title,
  description,
  initialValue = '',
  placeholder = 'Name',
  submitLabel = 'Create',
  cancelLabel = 'Cancel',
  isSubmitting = false,
  onOpenChange,
  onSubmit,
}: NamePromptDialogProps) {
  const [value, setValue] = useState(initialValue);
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const busy = isSubmitting || running;

  // The field takes the initial value each time the dialog opens, and when it changes while open.
  useEffect(() => {
    if (isOpen) setValue(initialValue);
  }, [isOpen, initialValue]);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy || runningRef.current) return;
    const name = value.trim();
    if (name === '') {
      toast.error('Name is required');
      return;
    }
    runningRef.current = true;
    setRunning(true);
    try {
      await onSubmit(name);
      onOpenChange(false);
    } catch {
      // The caller reports the failure; the dialog stays open.
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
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
          className="pm-dialog pm-dialog--wide"
          aria-describedby={undefined}
          onEscapeKeyDown={(e) => {
            if (busy) e.preventDefault();
          }}
          onInteractOutside={(e) => {
            if (busy) e.preventDefault();
          }}
        >
          <form onSubmit={submit}>
            <div className="pm-dialog__header">
              <Dialog.Title className="pm-dialog__title">{title}</Dialog.Title>
            </div>
            <div className="pm-dialog__body">
              {description ? <p className="pm-dialog__description">{description}</p> : null}
              <input
                className="pm-input"
                autoFocus
                value={value}
                placeholder={placeholder}
                aria-label={placeholder}
                disabled={busy}
                onChange={(e) => setValue(e.target.value)}
              />
            </div>
            <div className="pm-dialog__footer">
              <button type="button" className="pm-btn" disabled={busy} onClick={() => onOpenChange(false)}>
                {cancelLabel}
              </button>
              <button type="submit" className="pm-btn pm-btn--primary" disabled={busy} aria-busy={busy || undefined}>
                {busy && <span className="pm-spinner" aria-hidden />}
                {submitLabel}
              </button>
            </div>
          </form>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

import * as Dialog from '@radix-ui/react-dialog';
import { useCallback, useEffect, useRef, useState } from 'react';
import { isEnterKey } from './keyboard';

export type DialogColor = 'danger' | 'primary' | 'success' | 'warning' | 'default';

export type ConfirmDialogProps = {
  isOpen: boolean;
  title: string;
  description?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  confirmColor?: DialogColor;
  isConfirmLoading?: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: () => Promise<void> | void;
};

export function buttonColorClass(color: DialogColor): string {
  return color === 'default' ? 'pm-btn' : `pm-btn pm-btn--${color}`;
}

export function ConfirmDialog({
  isOpen,
  title,
  description,
  confirmLabel = 'Confirm',
  cancelLabel = 'Cancel',
  confirmColor = 'danger',
  isConfirmLoading = false,
  onOpenChange,
  onConfirm,
}: ConfirmDialogProps) {
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const contentRef = useRef<HTMLDivElement>(null);
  const busy = isConfirmLoading || running;

  const confirm = useCallback(async () => {
    if (runningRef.current) return;
    runningRef.current = true;
    setRunning(true);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch {
      // The caller reports the failure; the dialog stays open for another try.
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  }, [onConfirm, onOpenChange]);

  useEffect(() => {
    if (!isOpen || busy) return;
    const onKeyDown = (e: KeyboardEvent) => {
      if (!isEnterKey(e) || e.repeat || e.metaKey || e.ctrlKey || e.altKey || e.shiftKey) return;
      // A focused button of the dialog answers Enter itself (Cancel cancels).
      const target = e.target instanceof Element ? e.target : null;
      if (target?.closest('button') && contentRef.current?.contains(target)) return;
      e.preventDefault();
      void confirm();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [isOpen, busy, confirm]);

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
          ref={contentRef}
          className="pm-dialog"
          tabIndex={-1}
          {...(description ? {} : { 'aria-describedby': undefined })}
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            contentRef.current?.focus();
          }}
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
            {description ? (
              <Dialog.Description className="pm-dialog__description">{description}</Dialog.Description>
            ) : null}
          </div>
          <div className="pm-dialog__footer">
            <button type="button" className="pm-btn" disabled={busy} onClick={() => onOpenChange(false)}>
              {cancelLabel}
            </button>
            <button
              type="button"
              className={buttonColorClass(confirmColor)}
              disabled={running}
              aria-busy={busy || undefined}
              onClick={() => {
                if (!busy) void confirm();
              }}
            >
              {busy && <span className="pm-spinner" aria-hidden />}
              {confirmLabel}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

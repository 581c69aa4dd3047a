import { useEffect, useState } from 'react';
import { setUnsavedWorkCheck } from '../../files/updates';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { isDesktopShell, onCloseRequested } from '../../base/native';
import { isAppClosing } from './appClosing';
import './automationProbe';
import { closeApp } from './closeApp';
import { hasUnsavedTabs } from '../../workspace/tabs/hasUnsavedTabs';

/**
 * Turns the main window's close request into a clean exit, asking first when unsaved work would be
 * lost. The close is always held back here: `closeApp` ends the process itself once the pending
 * writes have settled, so the shell never tears the window down under them.
 */
export function AppCloseGuard() {
  const [isOpen, setIsOpen] = useState(false);

  useEffect(() => {
    // An update restart asks the same question.
    setUnsavedWorkCheck(hasUnsavedTabs);
    if (!isDesktopShell()) return;
    let unlisten: (() => void) | null = null;
    let gone = false;
    void onCloseRequested((event) => {
      event.preventDefault();
      if (isAppClosing()) return;
      if (hasUnsavedTabs()) {
        setIsOpen(true);
        return;
      }
      void closeApp();
    })
      .then((fn) => {
        if (gone) fn();
        else unlisten = fn;
      })
      .catch(() => {});
    return () => {
      gone = true;
      unlisten?.();
    };
  }, []);

  return (
    <ConfirmDialog
      isOpen={isOpen}
      title="Unsaved changes"
      description="You have unsaved changes in one or more tabs. Closing the app will discard them."
      confirmLabel="Close anyway"
      cancelLabel="Cancel"
      confirmColor="danger"
      onOpenChange={setIsOpen}
      onConfirm={closeApp}
    />
  );
}

import { useEffect, useState } from 'react';
import { setUnsavedWorkCheck } from '../../files/updates';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { isDesktopShell, onCloseRequested, onExitRequested, type UnlistenFn } from '../../base/native';
import { isAppClosing } from './appClosing';
import './automationProbe';
import { closeApp } from './closeApp';
import { hasUnsavedTabs } from '../../workspace/tabs/hasUnsavedTabs';

/**
 * Turns the main window's close request into a clean exit, asking first when unsaved work would be
 * lost. The close is always held back here: `closeApp` ends the process itself once the pending
 * writes have settled, so the shell never tears the window down under them. An exit request (the
 * program told to end from outside) takes the same way out without the question.
 */
export function AppCloseGuard() {
  const [isOpen, setIsOpen] = useState(false);

  useEffect(() => {
    // An update restart asks the same question.
    setUnsavedWorkCheck(hasUnsavedTabs);
    if (!isDesktopShell()) return;
    const unlisten: UnlistenFn[] = [];
    let gone = false;
    const keep = (listening: Promise<UnlistenFn>) =>
      listening
        .then((fn) => {
          if (gone) fn();
          else unlisten.push(fn);
        })
        .catch(() => {});
    keep(
      onCloseRequested((event) => {
        event.preventDefault();
        if (isAppClosing()) return;
        if (hasUnsavedTabs()) {
          setIsOpen(true);
          return;
        }
        void closeApp();
      }),
    );
    keep(onExitRequested(() => void closeApp()));
    return () => {
      gone = true;
      for (const fn of unlisten) fn();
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

import { useState } from 'react';
import { CheckForUpdatesButton } from './CheckForUpdatesButton';
import { ConfirmDialog } from '../../base/common/ConfirmDialog';
import { lazyDialog } from '../../base/common/lazyPart';
import { useApiAppVersionCheck } from './apiVersionCheckState';
import { useAppUpdater } from './selfUpdateState';
import { hasUnsavedWork } from './unsavedWork';

// End-to-end tests may ask for the check button here while no account menu hosts it: only while
// WebDriver drives the page and the session storage asks for it.
const SoftwareUpdateModal = lazyDialog('isOpen', () =>
  import('./SoftwareUpdateModal').then((m) => m.SoftwareUpdateModal),
);
const InstallerDownloadModal = lazyDialog('isOpen', () =>
  import('./InstallerDownloadModal').then((m) => m.InstallerDownloadModal),
);

const automationButtonKey = 'kelu-automation-check-updates';
function automationButtonWanted(): boolean {
  try {
    return navigator.webdriver === true && sessionStorage.getItem(automationButtonKey) === '1';
  } catch {
    return false;
  }
}

/** The two update dialogs, bound to their states; an install asks first when work is unsaved. */
export function UpdateDialogsHost() {
  const selfUpdate = useAppUpdater();
  const releaseList = useApiAppVersionCheck();
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [automationButton] = useState(automationButtonWanted);
  const install = () => {
    if (hasUnsavedWork()) {
      setConfirmOpen(true);
      return;
    }
    void selfUpdate.installUpdate();
  };
  return (
    <>
      {automationButton ? (
        <div className="kelu-automation-check-updates">
          <CheckForUpdatesButton />
        </div>
      ) : null}
      <SoftwareUpdateModal
        isOpen={selfUpdate.isModalOpen && !confirmOpen}
        phase={selfUpdate.phase}
        update={selfUpdate.update}
        progress={selfUpdate.progress}
        errorMessage={selfUpdate.errorMessage}
        currentVersion={selfUpdate.currentVersion}
        onInstall={install}
        onDismiss={selfUpdate.dismissUpdate}
        onRetry={() => void selfUpdate.checkForUpdate()}
      />
      <ConfirmDialog
        isOpen={confirmOpen}
        title="Unsaved changes"
        description="You have unsaved changes in one or more tabs. Updating restarts the app and will discard them."
        confirmLabel="Update anyway"
        confirmColor="danger"
        onOpenChange={setConfirmOpen}
        onConfirm={() => {
          void selfUpdate.installUpdate();
        }}
      />
      <InstallerDownloadModal
        isOpen={releaseList.isOpen}
        release={releaseList.available}
        currentVersion={releaseList.currentVersion}
        downloadUrl={releaseList.downloadUrl}
        phase={releaseList.phase}
        progress={releaseList.progress}
        errorMessage={releaseList.errorMessage}
        savedFilePath={releaseList.savedFilePath}
        onDismiss={releaseList.dismiss}
        onDownload={() => void releaseList.download()}
      />
    </>
  );
}

import { useState } from 'react';
import { ConfirmDialog } from '../../shell/common/ConfirmDialog';
import { useApiAppVersionCheck } from './apiVersionCheckState';
import { InstallerDownloadModal } from './InstallerDownloadModal';
import { useAppUpdater } from './selfUpdateState';
import { SoftwareUpdateModal } from './SoftwareUpdateModal';
import { hasUnsavedWork } from './unsavedWork';

/** The two update dialogs, bound to their states; an install asks first when work is unsaved. */
export function UpdateDialogsHost() {
  const selfUpdate = useAppUpdater();
  const releaseList = useApiAppVersionCheck();
  const [confirmOpen, setConfirmOpen] = useState(false);
  const install = () => {
    if (hasUnsavedWork()) {
      setConfirmOpen(true);
      return;
    }
    void selfUpdate.installUpdate();
  };
  return (
    <>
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

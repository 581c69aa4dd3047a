import * as Dialog from '@radix-ui/react-dialog';
import { CircleCheck, FolderOpen, Info, X } from 'lucide-react';
import { isDesktopShell } from '../../base/native';
import { revealInFolder } from '../../base/files/revealInFolder';
import './exportSaved.css';

export type ExportSavedModalProps = {
  isOpen: boolean;
  filePath: string | null;
  projectName: string | null;
  entityLabel?: string;
  onClose: () => void;
};

/** The notice after a finished export: where the file went, and how to bring it back. */
export function ExportSavedModal({
  isOpen,
  filePath,
  projectName,
  entityLabel = 'Project',
  onClose,
}: ExportSavedModalProps) {
  return (
    <Dialog.Root open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content className="pm-dialog pm-export-saved" aria-describedby={undefined}>
          <div className="pm-dialog__header pm-export-saved__header">
            <Dialog.Title className="pm-dialog__title pm-export-saved__title">
              <CircleCheck size={18} className="pm-export-saved__check" aria-hidden />
              {entityLabel} exported
            </Dialog.Title>
            <Dialog.Close className="pm-btn pm-btn--ghost pm-export-saved__close" aria-label="Close">
              <X size={16} />
            </Dialog.Close>
          </div>
          <div className="pm-dialog__body pm-export-saved__body">
            {projectName ? (
              <p className="pm-export-saved__lead">
                <strong>{projectName}</strong> was saved successfully.
              </p>
            ) : null}
            {filePath ? <div className="pm-export-saved__path">{filePath}</div> : null}
            <div className="pm-export-saved__info">
              <Info size={16} aria-hidden />
              <ul>
                <li>Keep this file as a backup of your {entityLabel.toLowerCase()}.</li>
                <li>
                  To restore or move it, use <strong>Import collection</strong> in the workspace toolbar.
                </li>
                <li>
                  You can edit the JSON in any editor if you need to adjust environments or requests outside the app.
                </li>
              </ul>
            </div>
          </div>
          <div className="pm-dialog__footer">
            {isDesktopShell() && filePath ? (
              <button type="button" className="pm-btn pm-btn--ghost" onClick={() => void revealInFolder(filePath)}>
                <FolderOpen size={15} aria-hidden />
                Open folder
              </button>
            ) : null}
            <button type="button" className="pm-btn pm-btn--primary" onClick={onClose}>
              Done
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

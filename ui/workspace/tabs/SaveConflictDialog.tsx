// Asked before a save would overwrite a newer copy that a teammate saved meanwhile.
import * as Dialog from '@radix-ui/react-dialog';
import { useServerCopiesStore } from './serverCopies';
import './saveConflict.css';

export function SaveConflictDialog() {
  const asking = useServerCopiesStore((s) => s.asking);
  const server = asking?.server;
  return (
    <Dialog.Root open={asking !== null} onOpenChange={(open) => !open && asking?.resolve(false)}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content className="pm-dialog">
          <div className="pm-dialog__header">
            <Dialog.Title className="pm-dialog__title">Newer copy on the server</Dialog.Title>
          </div>
          <div className="pm-dialog__body">
            <Dialog.Description className="pm-dialog__description">
              Someone saved “{asking?.title}” after you started editing it. Saving now replaces their copy with yours.
            </Dialog.Description>
            {server && (
              <div className="pm-save-conflict__server" aria-label="Server copy">
                <span className="pm-save-conflict__caption">Server copy</span>
                <span className="pm-save-conflict__name">{server.name}</span>
                <code className="pm-save-conflict__line">
                  {server.method} {server.url}
                </code>
              </div>
            )}
          </div>
          <div className="pm-dialog__footer">
            <button type="button" className="pm-btn" autoFocus onClick={() => asking?.resolve(false)}>
              Keep editing
            </button>
            <button type="button" className="pm-btn pm-btn--primary" onClick={() => asking?.resolve(true)}>
              Overwrite
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

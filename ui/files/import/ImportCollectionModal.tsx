import * as Dialog from '@radix-ui/react-dialog';
import {
  AlertCircle,
  CircleCheck,
  ClipboardPaste,
  FileJson,
  FileText,
  Info,
  ShieldCheck,
  Upload,
  X,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { useImportCollectionMutation } from '../../cloud/query/mutations';
import type { Id } from '../../cloud/query/queryKeys';
import { invoke, isDesktopShell, listen } from '../../base/native';
import {
  droppedFileName,
  importFailureMessage,
  inheritCollectionBearerAuth,
  parseCollectionJson,
  sizeText,
} from './collectionImport';
import './importCollection.css';

export type ImportCollectionModalProps = {
  isOpen: boolean;
  workspaceId: Id | null | undefined;
  workspaceName: string | null;
  onClose: () => void;
};

type Source = 'file' | 'paste';

/** The shell's drag-and-drop events of the window, with the dropped files' paths. */
export const DRAG_EVENTS = {
  enter: 'kelu://drag-enter',
  over: 'kelu://drag-over',
  drop: 'kelu://drag-drop',
  leave: 'kelu://drag-leave',
} as const;

const isJsonName = (name: string) => name.toLowerCase().endsWith('.json');

const collectionPlaceholder = `{
  "info": {
    "name": "My Collection",
    "_postman_id": "..."
  },
  ...
}`;

export function ImportCollectionModal({ isOpen, workspaceId, workspaceName, onClose }: ImportCollectionModalProps) {
  const [text, setText] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [source, setSource] = useState<Source>('file');
  const [fileName, setFileName] = useState<string | null>(null);
  const [fileSize, setFileSize] = useState<string | null>(null);
  const [dragOver, setDragOver] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const importMutation = useImportCollectionMutation(workspaceId ?? null);
  const uploading = importMutation.isPending;

  const reset = useCallback(() => {
    setText('');
    setError(null);
    setSource('file');
    setFileName(null);
    setFileSize(null);
    setDragOver(false);
    if (fileInput.current) fileInput.current.value = '';
  }, []);

  const load = useCallback((content: string, name: string, size?: number) => {
    setFileName(name);
    setFileSize(size === undefined ? null : sizeText(size));
    setText(content);
    try {
      parseCollectionJson(content);
      setError(null);
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : 'Invalid JSON');
    }
  }, []);

  const takeFile = useCallback(
    async (file: File | undefined, unreadable: string) => {
      if (!file) return;
      if (!isJsonName(file.name)) {
        toast.error('Please choose a .json file.');
        return;
      }
      let content: string;
      try {
        content = await file.text();
      } catch {
        toast.error(unreadable);
        return;
      }
      load(content, file.name, file.size);
    },
    [load],
  );

  // Inside the shell the picker is the native open dialog, which lets the page read the chosen file;
  // a browser gets the hidden file input.
  const browse = useCallback(() => {
    if (!isDesktopShell()) {
      fileInput.current?.click();
      return;
    }
    void (async () => {
      const picked = await invoke<unknown>('plugin:dialog|open', {
        options: { multiple: false, filters: [{ name: 'JSON', extensions: ['json'] }] },
      }).catch(() => null);
      if (typeof picked !== 'string' || picked === '') return;
      if (!isJsonName(picked)) {
        toast.error('Please choose a .json file.');
        return;
      }
      try {
        const content = await invoke<string>('plugin:fs|read_text_file', { path: picked });
        load(content, droppedFileName(picked), new TextEncoder().encode(content).length);
      } catch {
        toast.error('Could not read the chosen file.');
      }
    })();
  }, [load]);

  // Files dropped anywhere on the window arrive from the shell with their paths.
  useEffect(() => {
    if (!isOpen || !isDesktopShell()) return;
    let active = true;
    let refused = false;
    const stops: (() => void)[] = [];
    const on = (event: string, handler: (payload: { paths?: string[] } | null) => void) => {
      listen<{ paths?: string[] } | null>(event, (e) => {
        if (active) handler(e.payload);
      }).then(
        (stop) => (active ? stops.push(stop) : stop()),
        () => {
          // One message for the four subscriptions; the picker and the paste box still work.
          if (!active || refused) return;
          refused = true;
          toast.error('Dropping files onto the window is not available. Click the drop zone to browse instead.');
        },
      );
    };
    on(DRAG_EVENTS.enter, () => setDragOver(true));
    on(DRAG_EVENTS.over, () => setDragOver(true));
    on(DRAG_EVENTS.leave, () => setDragOver(false));
    on(DRAG_EVENTS.drop, (payload) => {
      setDragOver(false);
      const path = (payload?.paths ?? []).find(isJsonName);
      if (!path) {
        toast.error('Please drop a .json file.');
        return;
      }
      invoke<string>('plugin:fs|read_text_file', { path }).then(
        (content) => {
          if (active) load(content, droppedFileName(path));
        },
        () => {
          if (active) toast.error('Could not read the dropped file.');
        },
      );
    });
    return () => {
      active = false;
      for (const stop of stops) stop();
    };
  }, [isOpen, load]);

  const close = () => {
    if (uploading) return;
    reset();
    onClose();
  };

  const runImport = async () => {
    if (workspaceId === null || workspaceId === undefined || workspaceId === '') {
      toast.error('Select a workspace first.');
      return;
    }
    try {
      const collection = inheritCollectionBearerAuth(parseCollectionJson(text));
      await importMutation.mutateAsync(collection);
      toast.success('Collection imported');
      reset();
      onClose();
    } catch (e) {
      const message = importFailureMessage(e);
      setError(message);
      toast.error(message);
    }
  };

  const noWorkspace = workspaceId === null || workspaceId === undefined || workspaceId === '';

  return (
    <Dialog.Root open={isOpen} onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content
          className="pm-import"
          aria-describedby={undefined}
          onEscapeKeyDown={(e) => uploading && e.preventDefault()}
          onInteractOutside={(e) => uploading && e.preventDefault()}
        >
          <div className="pm-import__header">
            <div>
              <span className="pm-import__badge">
                <FileJson size={12} aria-hidden /> Import collection
              </span>
              <Dialog.Title className="pm-import__title">
                {workspaceName ? `Into ${workspaceName}` : 'Import JSON'}
              </Dialog.Title>
              <p className="pm-import__sub">
                Postman v2.1 JSON sent as request body to <code>workspace/{'{workspace}'}/import</code>
              </p>
            </div>
            <button type="button" className="pm-import__x" aria-label="Close" disabled={uploading} onClick={close}>
              <X size={16} />
            </button>
          </div>

          <div className="pm-import__switch" role="tablist">
            <button
              type="button"
              role="tab"
              aria-selected={source === 'file'}
              className={source === 'file' ? 'is-on' : ''}
              onClick={() => setSource('file')}
            >
              <Upload size={14} aria-hidden /> Upload file
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={source === 'paste'}
              className={source === 'paste' ? 'is-on' : ''}
              onClick={() => setSource('paste')}
            >
              <ClipboardPaste size={14} aria-hidden /> Paste JSON
            </button>
          </div>

          <input
            ref={fileInput}
            type="file"
            accept=".json,application/json"
            hidden
            data-testid="import-file-input"
            onChange={(e) => void takeFile(e.target.files?.[0], 'Could not read the chosen file.')}
          />

          {source === 'file' ? (
            <>
              <div
                role="button"
                tabIndex={0}
                className={`pm-import__drop${dragOver ? ' is-over' : ''}${fileName ? ' is-ready' : ''}`}
                onClick={browse}
                onKeyDown={(e) => (e.key === 'Enter' || e.key === ' ') && browse()}
                onDragOver={(e) => {
                  e.preventDefault();
                  setDragOver(true);
                }}
                onDragLeave={() => setDragOver(false)}
                onDrop={(e) => {
                  e.preventDefault();
                  setDragOver(false);
                  // Inside the shell the window's own drop event brings the file with its path.
                  if (!isDesktopShell()) void takeFile(e.dataTransfer.files?.[0], 'Could not read the dropped file.');
                }}
              >
                {fileName ? <CircleCheck size={26} aria-hidden /> : <Upload size={26} aria-hidden />}
                <strong>{fileName ? 'File ready to import' : 'Drop your collection here'}</strong>
                <span>
                  {fileName ? 'Click to swap with a different file' : 'or click to browse — .json files only'}
                </span>
              </div>
              {fileName ? (
                <div className="pm-import__file">
                  <FileText size={14} aria-hidden />
                  <span className="pm-import__file-name">{fileName}</span>
                  {fileSize ? <span className="pm-import__file-size">{fileSize}</span> : null}
                  <button type="button" aria-label="Remove file" onClick={reset}>
                    <X size={14} />
                  </button>
                </div>
              ) : null}
            </>
          ) : (
            <textarea
              className="pm-import__paste"
              aria-label="Collection JSON"
              spellCheck={false}
              placeholder={collectionPlaceholder}
              value={text}
              onChange={(e) => {
                setText(e.target.value);
                setError(null);
              }}
            />
          )}

          <p className="pm-import__note">
            <Info size={14} aria-hidden />
            <span>
              Supports <strong>Postman v2.1</strong> collections. OpenAPI and Insomnia formats are not supported.
            </span>
          </p>

          {error ? (
            <div className="pm-import__error" role="alert">
              <AlertCircle size={14} aria-hidden />
              <span>{error}</span>
            </div>
          ) : null}

          <div className="pm-import__footer">
            <span className="pm-import__safe">
              <ShieldCheck size={14} aria-hidden /> Collection stays in your workspace
            </span>
            <div className="pm-import__actions">
              <button type="button" className="pm-import__cancel" disabled={uploading} onClick={close}>
                Cancel
              </button>
              <button
                type="button"
                className="pm-import__go"
                disabled={uploading || text.trim() === '' || noWorkspace}
                aria-busy={uploading || undefined}
                onClick={() => void runImport()}
              >
                {uploading ? <span className="pm-spinner" aria-hidden /> : null}
                Import
              </button>
            </div>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

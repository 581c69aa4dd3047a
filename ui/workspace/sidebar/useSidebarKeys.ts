import { useEffect, type RefObject } from 'react';
import { isCopyShortcut, isDeleteKey, isEditableOrDialogTarget, isPasteShortcut } from '../../base/common/keyboard';
import { deleteIntentFromSelection } from '../../model/tree/deleteIntent';
import { selectionRenameKey } from '../../model/tree/treeKeys';
import type { SidebarTreeProps } from './sidebarTreeProps';
import { TREE_RENAME_EVENT } from './useTreeActions';

/** The sidebar's window-wide listeners; `latest` holds the current props so the listeners stay put. */
export function useSidebarKeys(latest: RefObject<SidebarTreeProps>, setRenamingKey: (key: string) => void) {
  // The rename event: the row with the key switches to its name field.
  useEffect(() => {
    const onRename = (e: Event) => {
      const key = (e as CustomEvent<{ key?: unknown }>).detail?.key;
      if (typeof key === 'string') setRenamingKey(key);
    };
    window.addEventListener(TREE_RENAME_EVENT, onRename);
    return () => window.removeEventListener(TREE_RENAME_EVENT, onRename);
  }, [setRenamingKey]);

  // Window keys while the sidebar is shown.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isEditableOrDialogTarget(e.target)) return;
      const p = latest.current;
      if (e.key === 'F2' && p.selection) {
        const key = selectionRenameKey(p.selection);
        if (key) {
          e.preventDefault();
          window.dispatchEvent(new CustomEvent(TREE_RENAME_EVENT, { detail: { key } }));
        }
        return;
      }
      if (isCopyShortcut(e)) {
        if (p.onCopySelection()) e.preventDefault();
        return;
      }
      if (isPasteShortcut(e)) {
        if (p.canPaste && p.onPasteSelection()) e.preventDefault();
        return;
      }
      if (isDeleteKey(e) && p.workspace && p.selection) {
        const intent = deleteIntentFromSelection(p.workspace, p.selection);
        if (intent) {
          e.preventDefault();
          p.onQueueDelete(intent);
        }
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [latest]);
}

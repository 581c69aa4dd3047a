import { flushAllEditors } from '../editor/editorRegistry';
import { hasKeptUnsavedTabs } from './keptUnsavedTabs';
import { useTabsStore } from './useTabsStore';

// Unsaved edits of the environments manager count as unsaved work for the close question; the
// workspace page reports them here.
let environmentEditsUnsaved = false;

export function setUnsavedEnvironmentEdits(value: boolean): void {
  environmentEditsUnsaved = value;
}

/**
 * True when a visible tab is dirty (hidden parent tabs do not count), when dirty tabs of another
 * project or workspace wait outside the store, or when environment edits are unsaved. Text typed
 * into a code editor but not yet handed to its tab is handed over first.
 */
export function hasUnsavedTabs(): boolean {
  flushAllEditors();
  if (environmentEditsUnsaved || hasKeptUnsavedTabs()) return true;
  return useTabsStore.getState().tabs.some((t) => t.isDirty && !t.isHidden);
}

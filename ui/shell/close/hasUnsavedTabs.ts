import { hasKeptUnsavedTabs } from '../../workspace/tabs/keptUnsavedTabs';
import { useTabsStore } from '../../workspace/tabs/useTabsStore';

// Unsaved edits of the environments manager count as unsaved work for the close question; the
// workspace page reports them here.
let environmentEditsUnsaved = false;

export function setUnsavedEnvironmentEdits(value: boolean): void {
  environmentEditsUnsaved = value;
}

/** True when a visible tab is dirty (hidden parent tabs do not count) or environment edits wait;
 *  dirty tabs of another project or workspace, kept for the return, count too. */
export function hasUnsavedTabs(): boolean {
  if (environmentEditsUnsaved || hasKeptUnsavedTabs()) return true;
  return useTabsStore.getState().tabs.some((t) => t.isDirty && !t.isHidden);
}

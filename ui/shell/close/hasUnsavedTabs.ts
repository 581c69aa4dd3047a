import { useTabsStore } from '../placeholders/tabs';

// Unsaved edits of the environments manager count as unsaved work for the close question; the
// workspace page reports them here.
let environmentEditsUnsaved = false;

export function setUnsavedEnvironmentEdits(value: boolean): void {
  environmentEditsUnsaved = value;
}

/** True when a visible tab is dirty (hidden parent tabs do not count) or environment edits wait. */
export function hasUnsavedTabs(): boolean {
  if (environmentEditsUnsaved) return true;
  return useTabsStore.getState().tabs.some((t) => t.isDirty && !t.isHidden);
}

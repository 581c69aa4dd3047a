// Tabs with unsaved edits that left the store because the user moved to another project or
// workspace. The stored refs bring tabs back with the service's content only, so the edits are
// kept here for the run and laid over the restored tabs when the user returns.

import { idsEqual } from '../../model/ids';
import { activeOf, type OpenTabsEntry, tabProjectId } from './tabPersistence';
import type { EditorTab } from './useTabsStore';
import type { WorkspaceTree } from '../../model/tree/findInTree';

type Id = number | string;

const kept = new Map<string, EditorTab[]>();

/** Key of the tabs that knew no project when they left; they return with the next restore. */
const ANY_PROJECT = '*';

const keyOf = (workspaceId: Id, projectId: Id | undefined) => `${workspaceId}:${projectId ?? ANY_PROJECT}`;

function keep(key: string, tabs: EditorTab[]): void {
  if (tabs.length === 0) return;
  const previous = (kept.get(key) ?? []).filter((old) => !tabs.some((t) => t.id === old.id));
  kept.set(key, [...previous, ...tabs]);
}

/** Keeps every dirty tab of a workspace being left, by its project; `fallbackProjectId` takes the rest. */
export function keepUnsavedTabsOfWorkspace(
  workspaceId: Id,
  tabs: EditorTab[],
  tree: WorkspaceTree,
  fallbackProjectId: Id | undefined,
): void {
  const byKey = new Map<string, EditorTab[]>();
  for (const tab of tabs) {
    if (!tab.isDirty) continue;
    const key = keyOf(workspaceId, tabProjectId(tab, tree) ?? fallbackProjectId);
    byKey.set(key, [...(byKey.get(key) ?? []), tab]);
  }
  for (const [key, group] of byKey) keep(key, group);
}

/** Takes (and forgets) what was kept for the project, and what knew no project. */
function takeKept(workspaceId: Id, projectId: Id): EditorTab[] {
  const out: EditorTab[] = [];
  for (const key of [keyOf(workspaceId, projectId), keyOf(workspaceId, undefined)]) {
    const tabs = kept.get(key);
    if (tabs) {
      out.push(...tabs);
      kept.delete(key);
    }
  }
  return out;
}

/** Whether any tab with unsaved edits waits outside the store. */
export function hasKeptUnsavedTabs(): boolean {
  for (const tabs of kept.values()) if (tabs.length > 0) return true;
  return false;
}

/** Forgets everything kept (the session ended). */
export function forgetKeptUnsavedTabs(): void {
  kept.clear();
}

/**
 * Lays the kept tabs of the project over the restored ones: a kept tab replaces the restored tab
 * with its id, else it goes back where its ref stood in the strip (at the end without one).
 */
export function withKeptUnsavedTabs(
  workspaceId: Id,
  projectId: Id,
  restored: { tabs: EditorTab[]; activeTabId: string | null },
  entry: OpenTabsEntry | null,
): { tabs: EditorTab[]; activeTabId: string | null } {
  const back = takeKept(workspaceId, projectId);
  if (back.length === 0) return restored;
  let tabs = restored.tabs.slice();
  const refOrder = entry?.tabs.map((r) => r.id) ?? [];
  for (const tab of back) {
    const at = tabs.findIndex((t) => t.id === tab.id);
    if (at >= 0) {
      tabs[at] = tab;
      continue;
    }
    const refIndex = refOrder.indexOf(tab.id);
    let insertAt = refIndex < 0 ? tabs.length : 0;
    for (let i = refIndex - 1; i >= 0; i--) {
      const before = tabs.findIndex((t) => t.id === refOrder[i]);
      if (before >= 0) {
        insertAt = before + 1;
        break;
      }
    }
    tabs.splice(insertAt, 0, tab);
  }
  // A hidden parent made for an example tab gives way to the kept tab of the same request.
  tabs = tabs.filter(
    (t) =>
      !(
        t.id.startsWith('parent-') &&
        back.some((k) => k.id !== t.id && k.exampleId === undefined && idsEqual(k.requestId, t.requestId))
      ),
  );
  return { tabs, activeTabId: activeOf(tabs, entry?.activeTabId ?? restored.activeTabId) };
}

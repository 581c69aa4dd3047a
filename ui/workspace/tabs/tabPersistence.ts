// Open tabs per workspace and project in one local-storage key, by the ids of what they show. On
// return the tabs are rebuilt from the current tree. Whatever the key holds, reading never throws:
// a value that is not ours reads as no tabs and is overwritten by the next save.

import { exampleStubRequest } from '../../model/examples';
import { idsEqual } from '../../model/ids';
import { cloneRequest, requestFromServer } from '../../model/requestModel';
import { findRequest, projectIdOfFolder, type WorkspaceTree } from '../../model/tree/findInTree';
import { toPositiveId } from '../../model/tree/treeKeys';
import { editorSubTabs, type EditorSubTab, type EditorTab, type TabRef } from './useTabsStore';

export const OPEN_TABS_KEY = 'kelu-pm-open-tabs-v2';
/** Read only while the current key does not exist; never written or removed. */
export const LEGACY_OPEN_TABS_KEY = 'kelu-pm-open-tabs-v1';

export interface OpenTabsEntry {
  tabs: TabRef[];
  activeTabId: string | null;
}

type Id = number | string;
type OpenTabsMap = Record<string, unknown>;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

function readMap(): OpenTabsMap {
  const store = storage();
  if (!store) return {};
  let text: string | null;
  try {
    text = store.getItem(OPEN_TABS_KEY);
    if (text === null) text = store.getItem(LEGACY_OPEN_TABS_KEY);
  } catch {
    return {};
  }
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : {};
  } catch {
    return {};
  }
}

function writeMap(map: OpenTabsMap): void {
  try {
    storage()?.setItem(OPEN_TABS_KEY, JSON.stringify(map));
  } catch {
    // Storage full or refused: the tabs simply are not kept.
  }
}

const entryKey = (workspaceId: Id, projectId: Id) => `${workspaceId}:${projectId}`;

/** The tab's project: its own, else the project of its folder in the tree. */
export function tabProjectId(tab: Pick<EditorTab, 'projectId' | 'folderId'>, tree?: WorkspaceTree): number | undefined {
  const own = toPositiveId(tab.projectId);
  if (own !== null) return own;
  if (tab.folderId === undefined || tab.folderId === null || !tree) return undefined;
  return toPositiveId(projectIdOfFolder(tree, tab.folderId)) ?? undefined;
}

export function tabToRef(tab: EditorTab, tree?: WorkspaceTree): TabRef {
  const ref: TabRef = { id: tab.id };
  if (tab.title !== undefined) ref.title = tab.title;
  if (tab.requestId !== undefined && tab.requestId !== null) ref.requestId = tab.requestId;
  if (tab.exampleId !== undefined && tab.exampleId !== null) ref.exampleId = tab.exampleId;
  if (tab.folderId !== undefined && tab.folderId !== null) ref.folderId = tab.folderId;
  const projectId = tabProjectId(tab, tree);
  if (projectId !== undefined) ref.projectId = projectId;
  if (tab.isHidden !== undefined) ref.isHidden = tab.isHidden;
  if (tab.editorSubTab !== undefined) ref.editorSubTab = tab.editorSubTab;
  return ref;
}

/** A stored ref as far as it is ours; anything else is dropped. */
function readRef(value: unknown): TabRef | null {
  if (!isObject(value) || typeof value.id !== 'string' || value.id === '') return null;
  const ref: TabRef = { id: value.id };
  if (typeof value.title === 'string') ref.title = value.title;
  for (const name of ['requestId', 'exampleId', 'folderId', 'projectId'] as const) {
    const id = toPositiveId(value[name]);
    if (id !== null) ref[name] = id;
  }
  if (typeof value.isHidden === 'boolean') ref.isHidden = value.isHidden;
  if (editorSubTabs.includes(value.editorSubTab as EditorSubTab)) ref.editorSubTab = value.editorSubTab as EditorSubTab;
  return ref;
}

function readEntry(value: unknown): OpenTabsEntry | null {
  if (!isObject(value) || !Array.isArray(value.tabs)) return null;
  const tabs = value.tabs.map(readRef).filter((r): r is TabRef => r !== null);
  const activeTabId = typeof value.activeTabId === 'string' ? value.activeTabId : null;
  return { tabs, activeTabId };
}

export function readOpenTabs(workspaceId: Id, projectId: Id): OpenTabsEntry | null {
  return readEntry(readMap()[entryKey(workspaceId, projectId)]);
}

function writeEntries(workspaceId: Id, entries: [projectId: Id, entry: OpenTabsEntry][]): void {
  const map = readMap();
  for (const [projectId, entry] of entries) {
    const key = entryKey(workspaceId, projectId);
    // Written entries move to the end, so the map's order tells which project was used last.
    delete map[key];
    map[key] = entry;
  }
  writeMap(map);
}

function refsForProject(projectId: Id, tabs: EditorTab[], tree?: WorkspaceTree): TabRef[] {
  return tabs
    .map((t) => tabToRef(t, tree))
    .filter((r) => r.projectId === undefined || idsEqual(r.projectId, projectId));
}

export function saveOpenTabs(
  workspaceId: Id,
  projectId: Id,
  tabs: EditorTab[],
  activeTabId: string | null,
  tree?: WorkspaceTree,
): void {
  writeEntries(workspaceId, [[projectId, { tabs: refsForProject(projectId, tabs, tree), activeTabId }]]);
}

export function saveOpenTabsAllProjects(
  workspaceId: Id,
  tabs: EditorTab[],
  activeTabId: string | null,
  tree?: WorkspaceTree,
): void {
  const groups = new Map<number, EditorTab[]>();
  for (const tab of tabs) {
    const projectId = tabProjectId(tab, tree);
    if (projectId === undefined) continue;
    const group = groups.get(projectId);
    if (group) group.push(tab);
    else groups.set(projectId, [tab]);
  }
  const entries: [number, OpenTabsEntry][] = [];
  let activeEntry: [number, OpenTabsEntry] | undefined;
  for (const [projectId, group] of groups) {
    const ownsActive = group.some((t) => t.id === activeTabId);
    const active = ownsActive ? activeTabId : ([...group].reverse().find((t) => !t.isHidden)?.id ?? null);
    const entry: [number, OpenTabsEntry] = [
      projectId,
      { tabs: refsForProject(projectId, group, tree), activeTabId: active },
    ];
    if (ownsActive) activeEntry = entry;
    else entries.push(entry);
  }
  // The project of the active tab is written last: it is the one to come back to.
  if (activeEntry) entries.push(activeEntry);
  if (entries.length > 0) writeEntries(workspaceId, entries);
}

/** The project of the workspace whose entry was written last and that the tree still has. */
export function lastOpenTabsProject(workspaceId: Id, tree: WorkspaceTree): number | undefined {
  const prefix = `${workspaceId}:`;
  const keys = Object.keys(readMap()).filter((k) => k.startsWith(prefix));
  for (let i = keys.length - 1; i >= 0; i--) {
    const projectId = toPositiveId(keys[i].slice(prefix.length));
    if (projectId !== null && tree?.projects?.some((p) => idsEqual(p.id, projectId))) return projectId;
  }
  return undefined;
}

function nameOr(name: unknown, fallback: string | undefined): string {
  return typeof name === 'string' && name !== '' ? name : (fallback ?? '');
}

export function restoreOpenTabs(
  tree: WorkspaceTree,
  entry: OpenTabsEntry | null | undefined,
): { tabs: EditorTab[]; activeTabId: string | null } {
  const tabs: EditorTab[] = [];
  if (!entry) return { tabs, activeTabId: null };
  const exampleTabs: EditorTab[] = [];

  for (const ref of entry.tabs) {
    if (ref.requestId === undefined || tabs.some((t) => t.id === ref.id)) continue;
    const found = findRequest(tree, ref.requestId);
    if (!found) continue;
    const { request, folderId } = found;
    const examples = Array.isArray(request.examples) ? request.examples : [];
    const folder = toPositiveId(folderId) ?? undefined;
    const projectId = ref.projectId ?? toPositiveId(projectIdOfFolder(tree, folderId)) ?? undefined;
    const requestId = toPositiveId(request.id) ?? ref.requestId;

    if (ref.exampleId !== undefined) {
      const example = examples.find((e) => idsEqual(e.id, ref.exampleId));
      if (!example) continue;
      const tab: EditorTab = {
        id: ref.id,
        title: nameOr(example.name, ref.title),
        request: exampleStubRequest(example, request.method, request.url),
        isDirty: false,
        requestId,
        exampleId: toPositiveId(example.id) ?? ref.exampleId,
        folderId: folder,
        projectId,
        sourceExamples: examples,
        editorSubTab: ref.editorSubTab,
      };
      tabs.push(tab);
      exampleTabs.push(tab);
      continue;
    }

    const model = requestFromServer(request);
    tabs.push({
      id: ref.id,
      title: nameOr(request.name, ref.title),
      request: model,
      baselineRequest: cloneRequest(model),
      isDirty: false,
      requestId,
      folderId: folder,
      projectId,
      sourceExamples: examples,
      isHidden: ref.isHidden,
      editorSubTab: ref.editorSubTab,
    });
  }

  // Every example tab needs its request's tab, hidden when the user had not opened it.
  for (const exampleTab of exampleTabs) {
    const hasParent = tabs.some((t) => t.exampleId === undefined && idsEqual(t.requestId, exampleTab.requestId));
    if (hasParent) continue;
    const found = findRequest(tree, exampleTab.requestId);
    if (!found) continue;
    const model = requestFromServer(found.request);
    tabs.push({
      id: `parent-${exampleTab.requestId}`,
      title: nameOr(found.request.name, undefined),
      request: model,
      baselineRequest: cloneRequest(model),
      isDirty: false,
      requestId: exampleTab.requestId,
      folderId: toPositiveId(found.folderId) ?? undefined,
      projectId: exampleTab.projectId ?? toPositiveId(projectIdOfFolder(tree, found.folderId)) ?? undefined,
      sourceExamples: Array.isArray(found.request.examples) ? found.request.examples : [],
      isHidden: true,
    });
  }

  for (const tab of tabs) {
    for (const key of Object.keys(tab) as (keyof EditorTab)[]) if (tab[key] === undefined) delete tab[key];
  }
  return { tabs, activeTabId: activeOf(tabs, entry.activeTabId) };
}

/** The saved active id when a tab has it; else the last tab that is not hidden; else none. */
export function activeOf(tabs: EditorTab[], wanted: string | null): string | null {
  if (wanted !== null && tabs.some((t) => t.id === wanted)) return wanted;
  return [...tabs].reverse().find((t) => !t.isHidden)?.id ?? null;
}

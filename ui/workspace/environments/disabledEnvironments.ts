// Variables switched off on this machine, per workspace and project. Kept in local storage only;
// the variables themselves live in the cloud.

export const DISABLED_ENVIRONMENTS_KEY = 'kelu-project-env-disabled-v1';

/** workspace id → project id → variable ids switched off. */
export type DisabledEnvironmentMap = Record<string, Record<string, number[]>>;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function readDisabledEnvironmentMap(
  storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage,
): DisabledEnvironmentMap {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(DISABLED_ENVIRONMENTS_KEY) ?? '');
    return isObject(parsed) ? (parsed as DisabledEnvironmentMap) : {};
  } catch {
    return {};
  }
}

export function writeDisabledEnvironmentMap(
  map: DisabledEnvironmentMap,
  storage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage,
): void {
  try {
    storage?.setItem(DISABLED_ENVIRONMENTS_KEY, JSON.stringify(map));
  } catch {
    // Storage refused: the switches last until the page reloads.
  }
}

const asNumber = (v: unknown): number | null => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : null;
};

const key = (id: unknown): string | null => {
  const n = asNumber(id);
  return n === null ? null : String(n);
};

/** The ids switched off for one (workspace, project); empty when either is missing. */
export function disabledIdsFor(map: DisabledEnvironmentMap, workspaceId: unknown, projectId: unknown): number[] {
  const w = key(workspaceId);
  const p = key(projectId);
  if (w === null || p === null) return [];
  const list = isObject(map[w]) ? (map[w] as Record<string, unknown>)[p] : undefined;
  if (!Array.isArray(list)) return [];
  return list.map(asNumber).filter((n): n is number => n !== null);
}

/** The map with one variable switched on or off; unchanged without both ids. */
export function toggleDisabled(
  map: DisabledEnvironmentMap,
  workspaceId: unknown,
  projectId: unknown,
  variableId: unknown,
  active: boolean,
): DisabledEnvironmentMap {
  const w = key(workspaceId);
  const p = key(projectId);
  const v = asNumber(variableId);
  if (w === null || p === null || v === null) return map;
  const ids = disabledIdsFor(map, w, p);
  const next = active ? ids.filter((id) => id !== v) : ids.includes(v) ? ids : [...ids, v];
  const workspace = isObject(map[w]) ? map[w] : {};
  return { ...map, [w]: { ...workspace, [p]: next } };
}

/** The variables that stay on: all of them when none is switched off. */
export function activeVariables<T extends { id: unknown }>(variables: readonly T[], disabled: readonly number[]): T[] {
  if (disabled.length === 0) return [...variables];
  return variables.filter((v) => {
    const id = asNumber(v.id);
    return id === null || !disabled.includes(id);
  });
}

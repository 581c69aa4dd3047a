// Which workspace is open. The "workspace" search parameter is the only place that holds the
// choice: no stored preference, so a new window or a restart falls back to the first listed one.

import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useSearchParams } from 'react-router';
import type { WorkspaceListEntry } from '../../cloud/api/endpoints';
import { useWorkspacesQuery } from '../../cloud/query/queries';

export const WORKSPACE_PARAM = 'workspace';

export type MergedWorkspace = WorkspaceListEntry & { isInvited: boolean };

/** The parameter's text as a workspace id: finite and above 0, else null. */
export function parseWorkspaceId(text: string | null | undefined): number | null {
  if (text === null || text === undefined || text === '') return null;
  const n = Number(text);
  return Number.isFinite(n) && n > 0 ? n : null;
}

/** The id in the page's current location, read from the window (not the router's state). */
export function workspaceIdFromUrl(): number | null {
  if (typeof window === 'undefined') return null;
  return parseWorkspaceId(new URLSearchParams(window.location.search).get(WORKSPACE_PARAM));
}

const numeric = (id: unknown) => Number(id);

/** Own workspaces first, then invited ones whose id is not among them; ids compared as numbers. */
export function mergeWorkspaceLists(
  own: readonly WorkspaceListEntry[] | null | undefined,
  invited: readonly WorkspaceListEntry[] | null | undefined,
): MergedWorkspace[] {
  const mine = (own ?? []).map((w) => ({ ...w, isInvited: false }));
  const ownIds = new Set(mine.map((w) => numeric(w.id)));
  const shared = (invited ?? []).filter((w) => !ownIds.has(numeric(w.id))).map((w) => ({ ...w, isInvited: true }));
  return [...mine, ...shared];
}

/** The first letters of the first two words, upper-cased: "payment gateway" gives "PG". */
export function workspaceInitials(name: string | null | undefined): string {
  const parts = (name ?? '').trim().split(/\s+/).filter(Boolean).slice(0, 2);
  return parts.map((p) => p.charAt(0).toUpperCase()).join('');
}

/** The active id by the list's rules: the URL's while loading, else a listed one or the first. */
export function chooseActiveId(
  urlId: number | null,
  merged: readonly MergedWorkspace[],
  answered: boolean,
): number | null {
  if (!answered) return urlId;
  if (merged.length === 0) return null;
  const listed = urlId === null ? undefined : merged.find((w) => numeric(w.id) === urlId);
  return numeric((listed ?? merged[0]).id);
}

function sameId(a: number | null, b: number | null): boolean {
  return a === null || b === null ? a === b : a === b;
}

export function useActiveWorkspace() {
  const list = useWorkspacesQuery();
  const [searchParams, setSearchParams] = useSearchParams();
  const lastWritten = useRef<number | null | undefined>(undefined);

  const own = list.data?.workspaces;
  const invitedList = list.data?.invited_workspaces;
  const workspaces = useMemo(() => mergeWorkspaceLists(own, invitedList), [own, invitedList]);
  const invitedWorkspaces = useMemo(() => invitedList ?? [], [invitedList]);
  const answered = list.data !== undefined;
  const urlId = parseWorkspaceId(searchParams.get(WORKSPACE_PARAM));
  const activeId = chooseActiveId(urlId, workspaces, answered);
  const active = activeId === null ? null : (workspaces.find((w) => numeric(w.id) === activeId) ?? null);

  const writeParam = useCallback(
    (id: number | null) => {
      lastWritten.current = id;
      setSearchParams(
        (prev) => {
          const next = new URLSearchParams(prev);
          if (id === null) next.delete(WORKSPACE_PARAM);
          else next.set(WORKSPACE_PARAM, String(id));
          return next.toString() === prev.toString() ? prev : next;
        },
        { replace: true },
      );
    },
    [setSearchParams],
  );

  // Keep the URL in step once the list has answered.
  useEffect(() => {
    if (!answered) return;
    const current = workspaceIdFromUrl();
    if (sameId(activeId, current)) return;
    writeParam(activeId);
  }, [answered, activeId, writeParam]);

  const setActiveId = useCallback(
    (id: number | string | null) => {
      const wanted = id === null ? null : parseWorkspaceId(String(id));
      if (sameId(wanted, workspaceIdFromUrl())) return;
      writeParam(wanted);
    },
    [writeParam],
  );

  return {
    activeId,
    active,
    setActiveId,
    workspaces,
    invitedWorkspaces,
    isPending: list.isPending,
    isError: list.isError,
    refetch: list.refetch,
  };
}

export type ActiveWorkspace = ReturnType<typeof useActiveWorkspace>;

// Which project's variables apply on the workspace page, which of them are switched off on this
// machine, and the open/closed state of the Environments tab with its unsaved-changes rule.

import { useCallback, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { idsEqual } from '../../model/ids';
import type { EnvironmentVariable, Project, Workspace } from '../../model/types';
import {
  activeVariables,
  disabledIdsFor,
  readDisabledEnvironmentMap,
  toggleDisabled,
  writeDisabledEnvironmentMap,
  type DisabledEnvironmentMap,
} from './disabledEnvironments';

export interface ProjectEnvironmentsInput {
  activeId: number | string | null;
  workspace: Workspace | null | undefined;
  workspaceIdMatches: boolean;
  dataUpdatedAt: number;
  currentProjectIdForEnvironments: number | string | null;
}

type SaveAction = () => Promise<boolean>;
type DiscardAction = () => void;

/** The stored variables as the editor rebuilds its rows from them: sorted by id, compact. */
export function environmentsPayloadOf(variables: readonly EnvironmentVariable[]): string {
  const rows = [...variables]
    .sort((a, b) => Number(a.id) - Number(b.id))
    .map((v) => ({ id: v.id, name: v.name, value: v.value }));
  return JSON.stringify(rows);
}

export function useProjectEnvironments({
  activeId,
  workspace,
  workspaceIdMatches,
  dataUpdatedAt,
  currentProjectIdForEnvironments,
}: ProjectEnvironmentsInput) {
  const [disabledMap, setDisabledMap] = useState<DisabledEnvironmentMap>(() => readDisabledEnvironmentMap());
  const [environmentsOpen, setEnvironmentsOpen] = useState(false);
  const [environmentsTabActive, setEnvironmentsTabActive] = useState(false);
  const [envDirty, setEnvDirty] = useState(false);
  const [envSaving, setEnvSaving] = useState(false);
  const [pendingCloseEnv, setPendingCloseEnv] = useState(false);
  const envSaveShortcutRef: MutableRefObject<SaveAction | null> = useRef(null);
  const envDiscardRef: MutableRefObject<DiscardAction | null> = useRef(null);

  const currentProjectForEnvironments: Project | null = useMemo(() => {
    if (!workspace || currentProjectIdForEnvironments === null) return null;
    return workspace.projects?.find((p) => idsEqual(p.id, currentProjectIdForEnvironments)) ?? null;
  }, [workspace, currentProjectIdForEnvironments]);

  const allCurrentProjectEnvironments = useMemo(
    () => currentProjectForEnvironments?.environments ?? [],
    [currentProjectForEnvironments],
  );

  const disabled = useMemo(
    () => disabledIdsFor(disabledMap, activeId, currentProjectIdForEnvironments),
    [disabledMap, activeId, currentProjectIdForEnvironments],
  );

  const envs = useMemo(
    () => (currentProjectForEnvironments ? activeVariables(allCurrentProjectEnvironments, disabled) : []),
    [currentProjectForEnvironments, allCurrentProjectEnvironments, disabled],
  );

  const environmentsPayload = useMemo(
    () => (!workspaceIdMatches || !workspace ? '' : environmentsPayloadOf(allCurrentProjectEnvironments)),
    [workspaceIdMatches, workspace, allCurrentProjectEnvironments],
  );

  const isEnvironmentActive = useCallback((variableId: unknown) => !disabled.includes(Number(variableId)), [disabled]);

  const handleToggleEnvironmentActive = useCallback(
    (variableId: unknown, active: boolean) => {
      setDisabledMap((map) => {
        const next = toggleDisabled(map, activeId, currentProjectIdForEnvironments, variableId, active);
        if (next !== map) writeDisabledEnvironmentMap(next);
        return next;
      });
    },
    [activeId, currentProjectIdForEnvironments],
  );

  const registerEnvSaveShortcut = useCallback((action: SaveAction | null) => {
    envSaveShortcutRef.current = action;
  }, []);
  const registerEnvDiscard = useCallback((action: DiscardAction | null) => {
    envDiscardRef.current = action;
  }, []);

  const openEnvironmentsManager = useCallback(() => {
    setEnvironmentsOpen(true);
    setEnvironmentsTabActive(true);
  }, []);
  const closeEnvironmentsManager = useCallback(() => {
    setEnvironmentsOpen(false);
    setEnvironmentsTabActive(false);
  }, []);
  const requestCloseEnvironmentsManager = useCallback(() => {
    if (envDirty) setPendingCloseEnv(true);
    else closeEnvironmentsManager();
  }, [envDirty, closeEnvironmentsManager]);
  const resetEnvironmentsState = useCallback(() => {
    setEnvironmentsOpen(false);
    setEnvironmentsTabActive(false);
  }, []);

  return {
    environmentsOpen,
    environmentsTabActive,
    envDirty,
    envSaving,
    pendingCloseEnv,
    envs,
    environmentsPayload,
    environmentsRevision: dataUpdatedAt,
    currentProjectForEnvironments,
    allCurrentProjectEnvironments,
    setEnvironmentsTabActive,
    setPendingCloseEnv,
    setEnvDirty,
    setEnvSaving,
    isEnvironmentActive,
    handleToggleEnvironmentActive,
    registerEnvSaveShortcut,
    registerEnvDiscard,
    envSaveShortcutRef,
    envDiscardRef,
    openEnvironmentsManager,
    closeEnvironmentsManager,
    requestCloseEnvironmentsManager,
    resetEnvironmentsState,
  };
}

export type ProjectEnvironments = ReturnType<typeof useProjectEnvironments>;

import * as Dialog from '@radix-ui/react-dialog';
import * as Select from '@radix-ui/react-select';
import { Check, ChevronDown, Play, Square, Zap } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { toast } from 'sonner';
import { useCreateExampleMutation } from '../../cloud/query/mutations';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import { activeVariables, disabledIdsFor, readDisabledEnvironmentMap } from '../environments/disabledEnvironments';
import { methodClassName, type EnvironmentVariable, type Workspace } from '../../model';
import {
  applyAutoRunHistory,
  autoRunExamplePayload,
  autoRunProgress,
  collectProjectRequests,
  idleRow,
  readAutoRunHistory,
  runAutoRequest,
  writeAutoRunHistory,
  type AutoRunRow,
} from './autoRequest';
import './autoRequest.css';

export type AutoRequestDialogProps = {
  isOpen: boolean;
  workspace: Workspace | null | undefined;
  workspaceId: number | string | null | undefined;
  /** The variables of the project current in the main view; the run uses the project's own. */
  environments?: EnvironmentVariable[];
  onClose: () => void;
};

function chip(row: AutoRunRow): { text: string; tone: string } {
  switch (row.status) {
    case 'running':
      return { text: 'running', tone: 'primary' };
    case 'success':
      return { text: row.statusCode === null ? 'OK' : String(row.statusCode), tone: 'success' };
    case 'error':
      return { text: 'failed', tone: 'danger' };
    case 'skipped':
      return { text: 'skipped', tone: 'muted' };
    default:
      return { text: 'idle', tone: 'muted' };
  }
}

export function AutoRequestDialog({ isOpen, workspace, workspaceId, onClose }: AutoRequestDialogProps) {
  const [projectId, setProjectId] = useState('');
  const [rows, setRows] = useState<AutoRunRow[]>([]);
  const [running, setRunning] = useState(false);
  const stop = useRef(false);
  const createExample = useCreateExampleMutation(workspaceId ?? null);
  const projects = useMemo(() => workspace?.projects ?? [], [workspace]);

  // Keep the chosen project while it exists; else the first one.
  useEffect(() => {
    if (!isOpen || !workspace || running) return;
    setProjectId((current) =>
      current !== '' && projects.some((p) => String(p.id) === current)
        ? current
        : projects[0]
          ? String(projects[0].id)
          : '',
    );
  }, [isOpen, workspace, projects, running]);

  const targets = useMemo(() => collectProjectRequests(workspace, projectId), [workspace, projectId]);

  useEffect(() => {
    if (!isOpen || running) return;
    if (!workspace || workspaceId === null || workspaceId === undefined || projectId === '') {
      setRows([]);
      return;
    }
    setRows(applyAutoRunHistory(readAutoRunHistory(workspaceId, projectId), targets.map(idleRow)));
  }, [isOpen, running, workspace, workspaceId, projectId, targets]);

  const runAll = async () => {
    if (!workspace || workspaceId === null || workspaceId === undefined || projectId === '' || targets.length === 0)
      return;
    const wid = workspaceId;
    const pid = projectId;
    stop.current = false;
    setRunning(true);
    const project = projects.find((p) => String(p.id) === pid);
    const variables = activeVariables(
      project?.environments ?? [],
      disabledIdsFor(readDisabledEnvironmentMap(), wid, pid),
    );
    let list: AutoRunRow[] = targets.map(idleRow);
    const update = (i: number, patch: Partial<AutoRunRow>) => {
      list = list.map((r, j) => (j === i ? { ...r, ...patch } : r));
      setRows(list);
      writeAutoRunHistory(wid, pid, list);
    };
    setRows(list);
    writeAutoRunHistory(wid, pid, list);
    for (let i = 0; i < list.length; i++) {
      if (stop.current) {
        update(i, { status: 'skipped', message: 'Cancelled' });
        continue;
      }
      update(i, { status: 'running', message: null, statusCode: null, durationMs: null });
      const settings = useAppSettingsStore.getState();
      const started = performance.now();
      const outcome = await runAutoRequest(
        list[i].target,
        variables,
        settings.useSystemProxyForRequests,
        settings.customProxyUrl,
        settings.customProxyUsername,
        settings.customProxyPassword,
      );
      const measured = Math.round(performance.now() - started);
      if ('error' in outcome) {
        update(i, { status: 'error', message: outcome.error, durationMs: measured });
        continue;
      }
      const { response } = outcome;
      update(i, {
        status: 'success',
        statusCode: response.status,
        message: response.statusText,
        durationMs: response.timeMs === 0 ? measured : response.timeMs,
      });
      try {
        await createExample.mutateAsync({
          requestId: list[i].target.requestId,
          payload: autoRunExamplePayload(list[i].target, response),
        });
      } catch {
        update(i, { message: 'Response received but example save failed' });
      }
    }
    setRunning(false);
    toast.success('Auto request run finished');
  };

  const close = () => {
    stop.current = true;
    onClose();
  };

  const { completed, percent } = autoRunProgress(rows);
  const total = rows.length > 0 ? rows.length : targets.length;

  return (
    <Dialog.Root open={isOpen} onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content className="pm-dialog pm-dialog--wide pm-autorun" aria-describedby={undefined}>
          <div className="pm-autorun__header">
            <span className="pm-autorun__caption">
              <Zap size={13} aria-hidden /> Auto Request
            </span>
            <Dialog.Title className="pm-dialog__title">Run project endpoints</Dialog.Title>
            <p className="pm-autorun__text">
              Pick a project, run all requests, keep previous results, and save responses as examples.
            </p>
          </div>
          <div className="pm-autorun__body">
            <label className="pm-autorun__field">
              <span>Project</span>
              <Select.Root value={projectId || undefined} onValueChange={setProjectId} disabled={running}>
                <Select.Trigger className="pm-input pm-autorun__select" aria-label="Project">
                  <Select.Value placeholder="No project" />
                  <Select.Icon>
                    <ChevronDown size={14} />
                  </Select.Icon>
                </Select.Trigger>
                <Select.Portal>
                  <Select.Content className="pm-listbox pm-autorun__list" position="popper" sideOffset={4}>
                    <Select.Viewport>
                      {projects.map((p) => (
                        <Select.Item key={String(p.id)} value={String(p.id)} className="pm-menu__item">
                          <Select.ItemText>{p.name}</Select.ItemText>
                          <Select.ItemIndicator>
                            <Check size={12} />
                          </Select.ItemIndicator>
                        </Select.Item>
                      ))}
                    </Select.Viewport>
                  </Select.Content>
                </Select.Portal>
              </Select.Root>
            </label>
            <div className="pm-autorun__progress-line">
              <span>
                {completed}/{total} completed
              </span>
              <span>{percent}%</span>
            </div>
            <div
              className={`pm-autorun__bar${running ? ' is-running' : ''}`}
              role="progressbar"
              aria-label="Auto request progress"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent}
            >
              <span style={{ width: `${percent}%` }} />
            </div>
            <div className="pm-autorun__rows">
              {rows.length === 0 ? (
                <p className="pm-autorun__empty">No requests in this project.</p>
              ) : (
                rows.map((row) => {
                  const c = chip(row);
                  const method =
                    typeof row.target.request.method === 'string' ? row.target.request.method.toUpperCase() : 'GET';
                  const url = typeof row.target.request.url === 'string' ? row.target.request.url : '';
                  return (
                    <div className="pm-autorun__row" key={row.target.requestId} data-status={row.status}>
                      <span className={`pm-autorun__method ${methodClassName(method)}`}>{method}</span>
                      <span className="pm-autorun__main">
                        <span className="pm-autorun__name">{row.target.request.name}</span>
                        <span className="pm-autorun__url">{url || 'No URL'}</span>
                        {row.message ? <span className="pm-autorun__message">{row.message}</span> : null}
                      </span>
                      <span className={`pm-autorun__chip pm-autorun__chip--${c.tone}`}>{c.text}</span>
                      <span className="pm-autorun__time">
                        {row.durationMs === null ? '' : `${Math.round(row.durationMs)} ms`}
                      </span>
                    </div>
                  );
                })
              )}
            </div>
          </div>
          <div className="pm-dialog__footer">
            <button type="button" className="pm-btn" disabled={!running} onClick={() => (stop.current = true)}>
              <Square size={13} aria-hidden /> Stop
            </button>
            <button
              type="button"
              className="pm-btn pm-btn--primary"
              disabled={running || targets.length === 0}
              onClick={() => void runAll()}
            >
              <Play size={13} aria-hidden /> {running ? 'Running…' : 'Run all'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

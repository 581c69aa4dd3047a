// The subscription of the open workspace's private channel. Events that arrive before the page
// holds that workspace's tree wait in a queue and are applied in order once it does.
import { type QueryClient, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { workspaceQueryKey } from '../query/queryKeys';
import { getMemberToken } from '../session/memberSession';
import { useSessionExpiredStore } from '../session/sessionExpiredStore';
import { useIsSignedIn } from '../session/signIn';
import { idsEqual, toNumericId } from '../../model/ids';
import type { Workspace } from '../../model/types';
import { applyWorkspaceEvent, workspaceEventNames } from './applyWorkspaceEvent';
import { unwrapDataDeep } from './payloadReaders';
import { ensureRealtimeClient } from './realtimeClient';
import { useRealtimeStatusStore } from './realtimeStatusStore';

export type RealtimeEvent = { event: string; payload: unknown };

export function workspaceChannelName(workspaceId: number | string): string {
  return `private-workspace.${toNumericId(workspaceId) ?? workspaceId}`;
}

function hasTree(qc: QueryClient, workspaceId: number | string): boolean {
  const tree = qc.getQueryData<Workspace | null>(workspaceQueryKey(workspaceId));
  return !!tree && idsEqual(tree.id, workspaceId);
}

type WorkspaceId = number | string | null | undefined;

export function useWorkspaceChannel(workspaceId: WorkspaceId, options: { enabled: boolean }): void {
  const queryClient = useQueryClient();
  const reconnectSession = useRealtimeStatusStore((s) => s.reconnectSession);
  const signedIn = useIsSignedIn();
  const expired = useSessionExpiredStore((s) => s.isOpen);
  const enabledRef = useRef(options.enabled);
  enabledRef.current = options.enabled;
  const queue = useRef<RealtimeEvent[]>([]);
  const hasWorkspace = workspaceId !== null && workspaceId !== undefined && workspaceId !== '';
  const wid = hasWorkspace ? (toNumericId(workspaceId) ?? workspaceId) : null;

  useEffect(() => {
    if (wid === null || !signedIn || expired || !getMemberToken()) return;
    const client = ensureRealtimeClient();
    if (!client) return;
    const name = workspaceChannelName(wid);
    const channel = client.subscribe(name);
    const bound: [string, (data?: unknown) => void][] = [];
    for (const event of workspaceEventNames) {
      const handler = (data?: unknown) => {
        const payload = unwrapDataDeep(data);
        if (event !== 'project.imported' && (!enabledRef.current || !hasTree(queryClient, wid))) {
          queue.current.push({ event, payload });
          return;
        }
        applyWorkspaceEvent(queryClient, wid, event, payload);
      };
      // The socket client reports events under their name as sent; the dotted form covers a
      // server that names them with a leading dot.
      channel.bind(event, handler);
      channel.bind(`.${event}`, handler);
      bound.push([event, handler], [`.${event}`, handler]);
    }
    return () => {
      for (const [event, handler] of bound) channel.unbind(event, handler);
      client.unsubscribe(name);
      queue.current = [];
    };
  }, [wid, queryClient, reconnectSession, signedIn, expired]);

  useEffect(() => {
    if (!options.enabled || wid === null) return;
    const pending = queue.current;
    queue.current = [];
    for (const e of pending) applyWorkspaceEvent(queryClient, wid, e.event, e.payload);
  }, [options.enabled, queryClient, wid]);
}

export const useWorkspaceLiveSync = useWorkspaceChannel;

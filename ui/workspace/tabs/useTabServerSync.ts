import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { subscribeExampleChanges, subscribeRequestChanges } from '../../cloud/live/changeBuses';
import { workspaceQueryKey } from '../../cloud/query/queryKeys';
import { idsEqual } from '../../model/ids';
import type { RecordId, Workspace } from '../../model/types';
import {
  cancelAllTabRefreshes,
  reconcileTabsWithTree,
  refreshExampleTabsFromServer,
  refreshRequestTabsFromServer,
} from './tabServerSync';

/** Follows server changes in the open tabs of the active workspace. */
export function useTabServerSync(activeId: RecordId | null, workspace: Workspace | null, dataUpdatedAt: number): void {
  const queryClient = useQueryClient();

  useEffect(() => {
    if (activeId === null || activeId === undefined || activeId === '') return;
    const cachedTree = () => {
      const tree = queryClient.getQueryData<Workspace | null>(workspaceQueryKey(activeId));
      return tree && idsEqual(tree.id, activeId) ? tree : null;
    };
    const offRequests = subscribeRequestChanges((notice) => {
      if (Number(notice.workspaceId) !== Number(activeId)) return;
      const tree = cachedTree();
      if (tree) reconcileTabsWithTree(queryClient, tree, { requestIds: [notice.requestId], fromSocket: true });
      if (notice.event === 'request.updated') refreshRequestTabsFromServer(queryClient, activeId, notice.requestId);
    });
    const offExamples = subscribeExampleChanges((notice) => {
      if (Number(notice.workspaceId) !== Number(activeId)) return;
      const tree = cachedTree();
      if (tree) {
        reconcileTabsWithTree(queryClient, tree, {
          requestIds: [notice.requestId],
          exampleIds: [notice.exampleId],
          fromSocket: true,
        });
      }
      if (notice.event === 'example.updated') {
        refreshExampleTabsFromServer(queryClient, activeId, notice.requestId, notice.exampleId);
      }
    });
    return () => {
      offRequests();
      offExamples();
      cancelAllTabRefreshes();
    };
  }, [activeId, queryClient]);

  useEffect(() => {
    if (!workspace || activeId === null || !idsEqual(workspace.id, activeId)) return;
    reconcileTabsWithTree(queryClient, workspace);
  }, [workspace, dataUpdatedAt, activeId, queryClient]);
}

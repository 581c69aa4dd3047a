// The tabs whose request changed on the service after they were loaded while they held unsaved
// edits, with the service's copy. A save of such a tab asks before it overwrites that copy.
import { create } from 'zustand';
import type { RequestModel } from '../../model/types';

type ConflictAsk = { tabId: string; title: string; server: RequestModel; resolve: (overwrite: boolean) => void };

type ServerCopiesState = {
  newer: Record<string, RequestModel>;
  asking: ConflictAsk | null;
};

export const useServerCopiesStore = create<ServerCopiesState>(() => ({ newer: {}, asking: null }));

export function markServerCopyNewer(tabId: string, server: RequestModel): void {
  useServerCopiesStore.setState((s) => ({ newer: { ...s.newer, [tabId]: server } }));
}

export function clearServerCopy(tabId: string): void {
  const { newer } = useServerCopiesStore.getState();
  if (!(tabId in newer)) return;
  const next = { ...newer };
  delete next[tabId];
  useServerCopiesStore.setState({ newer: next });
}

export function newerServerCopy(tabId: string): RequestModel | undefined {
  return useServerCopiesStore.getState().newer[tabId];
}

/**
 * Resolves true when the save may go ahead: nothing newer on the service, or the user chose to
 * overwrite it. Keeping the edits resolves false and leaves the tab as it is.
 */
export function confirmSaveOverServerCopy(tabId: string, title: string): Promise<boolean> {
  const server = newerServerCopy(tabId);
  if (!server) return Promise.resolve(true);
  const previous = useServerCopiesStore.getState().asking;
  previous?.resolve(false);
  return new Promise((resolve) => {
    useServerCopiesStore.setState({
      asking: {
        tabId,
        title,
        server,
        resolve: (overwrite) => {
          useServerCopiesStore.setState({ asking: null });
          if (overwrite) clearServerCopy(tabId);
          resolve(overwrite);
        },
      },
    });
  });
}

// A handle for the end-to-end tests: only installed (by the boot) while WebDriver drives the page,
// which is then marked by navigator.webdriver, so the tests can watch the server-data cache and
// run the real mutations before the workspace screens exist around them.
import { MutationObserver } from '@tanstack/react-query';
import { apiErrorMessage } from '../api/envelope';
import * as cacheEdits from './cacheEdits';
import * as mutations from './mutations';
import { queryClient } from './queryClient';
import { workspaceTreeQueryOptions } from './queries';

type Factory = (qc: typeof queryClient, ...args: never[]) => ConstructorParameters<typeof MutationObserver>[1];

declare global {
  interface Window {
    __keluCloud?: {
      data(key: unknown[]): unknown;
      loadTree(workspaceId: number | string): Promise<unknown>;
      mutate(
        name: string,
        bound: unknown[],
        variables: unknown,
      ): Promise<{ ok: boolean; value?: unknown; error?: string }>;
      edit(name: string, ...args: unknown[]): unknown;
    };
  }
}

/** Installs `window.__keluCloud` when WebDriver drives the page; does nothing otherwise. */
export function installAutomationProbe(): void {
  if (typeof window === 'undefined' || typeof navigator === 'undefined' || navigator.webdriver !== true) return;
  const factories = mutations as unknown as Record<string, Factory>;
  window.__keluCloud = {
    data: (key) => queryClient.getQueryData(key),
    edit(name, ...args) {
      const fn = (cacheEdits as unknown as Record<string, (...a: unknown[]) => unknown>)[name];
      if (typeof fn !== 'function') throw new Error(`no cache edit ${name}`);
      return fn(queryClient, ...args);
    },
    loadTree: (workspaceId) => queryClient.fetchQuery(workspaceTreeQueryOptions(workspaceId)),
    async mutate(name, bound, variables) {
      const factory = factories[`${name}Mutation`];
      if (typeof factory !== 'function') return { ok: false, error: `no mutation ${name}` };
      const observer = new MutationObserver(queryClient, factory(queryClient, ...(bound as never[])));
      try {
        return { ok: true, value: await observer.mutate(variables as never) };
      } catch (e) {
        return { ok: false, error: apiErrorMessage(e) };
      }
    },
  };
}

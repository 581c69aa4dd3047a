import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { normalizeWorkspace } from '../api/normalizers';
import { workspaceQueryKey } from '../query/queryKeys';
import { resetSessionEnd, saveMemberToken } from '../session/memberSession';
import type { Workspace } from '../../model/types';
import { fakeFactory, testConfig } from './fakeSocket.testkit';
import { disconnectRealtime, resetRealtimeModule, setRealtimeTestHooks } from './realtimeClient';
import { useRealtimeStatusStore } from './realtimeStatusStore';
import { useWorkspaceChannel } from './useWorkspaceChannel';

const tree = () =>
  normalizeWorkspace({
    id: 7,
    projects: [{ id: 1, name: 'P', folders: [{ id: 10, name: 'F', requests: [{ id: 1, name: 'a', order: 0 }] }] }],
  });

let fake: ReturnType<typeof fakeFactory>;
let qc: QueryClient;

beforeEach(async () => {
  resetRealtimeModule();
  fake = fakeFactory();
  setRealtimeTestHooks({ factory: fake.factory, config: testConfig });
  resetSessionEnd();
  await saveMemberToken('token');
  qc = new QueryClient();
});
afterEach(() => {
  cleanup();
  disconnectRealtime(true);
});

function render(initial: { id: number | null; enabled: boolean }) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={qc}>{children}</QueryClientProvider>
  );
  return renderHook((p: { id: number | null; enabled: boolean }) => useWorkspaceChannel(p.id, { enabled: p.enabled }), {
    wrapper,
    initialProps: initial,
  });
}

const names = () =>
  (qc.getQueryData<Workspace>(workspaceQueryKey(7))?.projects[0].folders[0].requests ?? []).map((r) => r.name);
const channel = () => fake.last().channels.get('private-workspace.7')!;
const send = (event: string, payload: unknown) => act(() => channel().emit(event, JSON.stringify(payload)));

describe('useWorkspaceChannel', () => {
  it('queues events while the tree loads and applies them in order once the page is enabled', () => {
    const view = render({ id: 7, enabled: false });
    send('request.created', { request: { id: 2, folder_id: 10, name: 'b', order: 1 } });
    send('request.updated', { request: { id: 2, folder_id: 10, name: 'b2' } });
    send('project.imported', { workspace_id: 7 });
    qc.setQueryData(workspaceQueryKey(7), tree());
    expect(names()).toEqual(['a']);
    view.rerender({ id: 7, enabled: true });
    expect(names()).toEqual(['a', 'b2']);
    send('request.deleted', { request: { id: 1, folder_id: 10 } });
    expect(names()).toEqual(['b2']);
  });

  it('applies a project import at once even while other events wait', () => {
    qc.setQueryData(workspaceQueryKey(7), tree());
    render({ id: 7, enabled: false });
    send('project.imported', { workspace_id: 7 });
    expect(qc.getQueryState(workspaceQueryKey(7))?.isInvalidated).toBe(true);
  });

  it('subscribes anew on a reconnect and on a workspace change, dropping the old queue', () => {
    const view = render({ id: 7, enabled: false });
    send('request.created', { request: { id: 2, folder_id: 10, name: 'b' } });
    act(() => useRealtimeStatusStore.getState().bumpReconnectSession());
    expect(fake.last().unsubscribed).toEqual(['private-workspace.7']);
    qc.setQueryData(workspaceQueryKey(7), tree());
    view.rerender({ id: 7, enabled: true });
    expect(names()).toEqual(['a']);
    view.rerender({ id: 8, enabled: false });
    expect([...fake.last().channels.keys()]).toEqual(['private-workspace.8']);
    view.unmount();
    expect(fake.last().channels.size).toBe(0);
  });

  it('subscribes to nothing without a workspace', () => {
    render({ id: null, enabled: false });
    expect(fake.made).toHaveLength(0);
  });
});

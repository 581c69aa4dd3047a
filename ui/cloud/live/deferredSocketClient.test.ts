import { describe, expect, it, vi } from 'vitest';
import { deferredSocketClient } from './deferredSocketClient';
import type { Handler, SocketClient } from './socketTypes';

function fakeClient() {
  const channel = { bind: vi.fn(), unbind: vi.fn() };
  const client = {
    connection: { state: 'connecting', bind: vi.fn(), unbind: vi.fn(), connection: { transport: null } },
    subscribe: vi.fn(() => channel),
    unsubscribe: vi.fn(),
    disconnect: vi.fn(),
  };
  return { client, channel, real: client as unknown as SocketClient };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('a socket client still loading', () => {
  it('hands over what was bound and subscribed meanwhile, and forwards everything after', async () => {
    const { client, channel, real } = fakeClient();
    let arrive: (c: SocketClient) => void = () => {};
    const deferred = deferredSocketClient(() => new Promise((r) => (arrive = r)));
    const onState: Handler = () => {};
    const dropped: Handler = () => {};
    const onEvent: Handler = () => {};
    expect(deferred.connection.state).toBe('initialized');
    deferred.connection.bind('state_change', onState);
    deferred.connection.bind('error', dropped);
    deferred.connection.unbind('error', dropped);
    const pending = deferred.subscribe('private-workspace.1');
    expect(deferred.subscribe('private-workspace.1')).toBe(pending);
    pending.bind('request.updated', onEvent);
    pending.bind('request.deleted', dropped);
    pending.unbind('request.deleted', dropped);
    deferred.subscribe('private-workspace.2');
    deferred.unsubscribe('private-workspace.2');

    await settle();
    arrive(real);
    await settle();
    expect(client.connection.bind.mock.calls).toEqual([['state_change', onState]]);
    expect(client.subscribe.mock.calls).toEqual([['private-workspace.1']]);
    expect(channel.bind.mock.calls).toEqual([['request.updated', onEvent]]);
    expect(deferred.connection.state).toBe('connecting');
    expect(deferred.connection.connection).toBe(client.connection.connection);

    pending.unbind('request.updated', onEvent);
    expect(channel.unbind).toHaveBeenCalledWith('request.updated', onEvent);
    deferred.unsubscribe('private-workspace.1');
    deferred.disconnect();
    expect(client.unsubscribe).toHaveBeenCalledWith('private-workspace.1');
    expect(client.disconnect).toHaveBeenCalledTimes(1);
  });

  it('is never started when disconnected at once, and is stopped when it arrives after a disconnect', async () => {
    const start = vi.fn(() => Promise.resolve(fakeClient().real));
    deferredSocketClient(start).disconnect();
    await settle();
    expect(start).not.toHaveBeenCalled();

    const { client, real } = fakeClient();
    let arrive: (c: SocketClient) => void = () => {};
    const late = deferredSocketClient(() => new Promise((r) => (arrive = r)));
    await settle();
    late.disconnect();
    arrive(real);
    await settle();
    expect(client.disconnect).toHaveBeenCalledTimes(1);
    expect(late.connection.state).toBe('disconnected');
  });

  it('reports a chunk that does not load as a failed connection', async () => {
    const deferred = deferredSocketClient(() => Promise.reject(new Error('no chunk')));
    const onState = vi.fn();
    deferred.connection.bind('state_change', onState);
    await settle();
    expect(onState).toHaveBeenCalledWith({ current: 'failed' });
    expect(deferred.connection.state).toBe('failed');
  });
});

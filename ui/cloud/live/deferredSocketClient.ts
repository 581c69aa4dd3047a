// A socket client that stands in for one still being loaded (the protocol client comes from its
// own chunk, after the first screen): what is bound and subscribed meanwhile is handed over when
// the client arrives; a disconnect before that means it is never started.
import type { Handler, SocketChannel, SocketClient, SocketConnection } from './socketTypes';

type Binding = [event: string, fn: Handler];

function removeBinding(list: Binding[], event?: string, fn?: Handler): void {
  for (let i = list.length - 1; i >= 0; i--) {
    const [e, f] = list[i];
    if ((event === undefined || e === event) && (fn === undefined || f === fn)) list.splice(i, 1);
  }
}

class PendingChannel implements SocketChannel {
  readonly bindings: Binding[] = [];
  real: SocketChannel | null = null;
  bind(event: string, fn: Handler): unknown {
    if (this.real) return this.real.bind(event, fn);
    this.bindings.push([event, fn]);
    return this;
  }
  unbind(event?: string, fn?: Handler): unknown {
    if (this.real) return this.real.unbind(event, fn);
    removeBinding(this.bindings, event, fn);
    return this;
  }
}

export function deferredSocketClient(start: () => Promise<SocketClient>): SocketClient {
  let real: SocketClient | null = null;
  let stopped = false;
  let failed = false;
  const connectionBindings: Binding[] = [];
  const channels = new Map<string, PendingChannel>();

  const connection: SocketConnection = {
    get state() {
      if (real) return real.connection.state;
      return failed ? 'failed' : stopped ? 'disconnected' : 'initialized';
    },
    bind(event, fn) {
      if (real) return real.connection.bind(event, fn);
      connectionBindings.push([event, fn]);
      return connection;
    },
    unbind(event, fn) {
      if (real) return real.connection.unbind(event, fn);
      removeBinding(connectionBindings, event, fn);
      return connection;
    },
    get connection() {
      return real?.connection.connection ?? null;
    },
  };

  void Promise.resolve()
    .then(() => (stopped ? null : start()))
    .then(
      (client) => {
        if (!client) return;
        if (stopped) {
          client.disconnect();
          return;
        }
        real = client;
        for (const [event, fn] of connectionBindings.splice(0)) client.connection.bind(event, fn);
        for (const [name, pending] of channels) {
          pending.real = client.subscribe(name);
          for (const [event, fn] of pending.bindings.splice(0)) pending.real.bind(event, fn);
        }
        channels.clear();
      },
      () => {
        // The chunk did not load: the connection stays down, as one that never connected.
        failed = true;
        for (const [event, fn] of connectionBindings) if (event === 'state_change') fn({ current: 'failed' });
      },
    );

  return {
    connection,
    subscribe(name) {
      if (real) return real.subscribe(name);
      let pending = channels.get(name);
      if (!pending) {
        pending = new PendingChannel();
        channels.set(name, pending);
      }
      return pending;
    },
    unsubscribe(name) {
      if (real) real.unsubscribe(name);
      else channels.delete(name);
    },
    disconnect() {
      if (real) real.disconnect();
      else stopped = true;
    },
  };
}

// A stand-in for the socket client: the test drives its connection states and its websocket.
import type { Handler, SocketClient, SocketClientOptions, WatchableSocket } from './socketTypes';

export class FakeWebSocket implements WatchableSocket {
  readyState = 1;
  sent: unknown[] = [];
  private listeners = new Set<(ev: { data: unknown }) => void>();
  send = (data: unknown) => {
    this.sent.push(data);
  };
  addEventListener(_t: 'message', fn: (ev: { data: unknown }) => void) {
    this.listeners.add(fn);
  }
  removeEventListener(_t: 'message', fn: (ev: { data: unknown }) => void) {
    this.listeners.delete(fn);
  }
  receive(data: unknown) {
    for (const fn of [...this.listeners]) fn({ data });
  }
}

export class FakeChannel {
  handlers = new Map<string, Set<Handler>>();
  bind(event: string, fn: Handler) {
    if (!this.handlers.has(event)) this.handlers.set(event, new Set());
    this.handlers.get(event)!.add(fn);
  }
  unbind(event?: string, fn?: Handler) {
    if (event && fn) this.handlers.get(event)?.delete(fn);
  }
  emit(event: string, data: unknown) {
    for (const fn of [...(this.handlers.get(event) ?? [])]) fn(data);
  }
}

export class FakeClient implements SocketClient {
  socket = new FakeWebSocket();
  channels = new Map<string, FakeChannel>();
  unsubscribed: string[] = [];
  disconnected = false;
  private handlers = new Map<string, Set<Handler>>();
  connection = {
    state: 'connecting',
    bind: (event: string, fn: Handler) => {
      if (!this.handlers.has(event)) this.handlers.set(event, new Set());
      this.handlers.get(event)!.add(fn);
    },
    unbind: (event: string, fn?: Handler) => {
      if (fn) this.handlers.get(event)?.delete(fn);
    },
    connection: { transport: { socket: this.socket as WatchableSocket } },
  };
  constructor(readonly options: SocketClientOptions) {}
  setState(current: string) {
    const previous = this.connection.state;
    this.connection.state = current;
    for (const fn of [...(this.handlers.get('state_change') ?? [])]) fn({ previous, current });
  }
  fire(event: string, data?: unknown) {
    for (const fn of [...(this.handlers.get(event) ?? [])]) fn(data);
  }
  subscribe(name: string) {
    const ch = new FakeChannel();
    this.channels.set(name, ch);
    return ch;
  }
  unsubscribe(name: string) {
    this.unsubscribed.push(name);
    this.channels.delete(name);
  }
  disconnect() {
    this.disconnected = true;
  }
}

export function fakeFactory() {
  const made: FakeClient[] = [];
  return {
    made,
    factory: (o: SocketClientOptions) => {
      const c = new FakeClient(o);
      made.push(c);
      return c;
    },
    last: () => made[made.length - 1],
  };
}

export const testConfig = {
  apiBaseUrl: 'http://127.0.0.1:1/api/users',
  appKey: 'key',
  host: '127.0.0.1',
  port: 1,
  useTls: false,
  authUrl: 'http://127.0.0.1:1/api/users/broadcasting/auth',
};

let hidden = false;
export function setPageHidden(value: boolean) {
  hidden = value;
  Object.defineProperty(document, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  document.dispatchEvent(new Event('visibilitychange'));
}

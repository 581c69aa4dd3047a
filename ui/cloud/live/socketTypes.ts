// The few parts of the socket client that live sync uses, so tests can stand in for it.

export type Handler = (data?: unknown) => void;

export interface WatchableSocket {
  readyState?: number;
  send: (data: unknown) => void;
  addEventListener: (type: 'message', fn: (ev: { data: unknown }) => void) => void;
  removeEventListener: (type: 'message', fn: (ev: { data: unknown }) => void) => void;
}

export interface SocketConnection {
  state: string;
  bind: (event: string, fn: Handler) => unknown;
  unbind: (event: string, fn?: Handler) => unknown;
  /** The transport that carries the connection right now, as the protocol client keeps it. */
  connection?: { transport?: { socket?: WatchableSocket | null } | null } | null;
}

export interface SocketChannel {
  bind: (event: string, fn: Handler) => unknown;
  unbind: (event?: string, fn?: Handler) => unknown;
}

export interface SocketClient {
  connection: SocketConnection;
  subscribe: (channelName: string) => SocketChannel;
  unsubscribe: (channelName: string) => void;
  disconnect: () => void;
}

export type SocketClientOptions = {
  appKey: string;
  host: string;
  port: number;
  useTls: boolean;
  authorize: (
    params: { socketId: string; channelName: string },
    callback: (e: Error | null, d: unknown) => void,
  ) => void;
};

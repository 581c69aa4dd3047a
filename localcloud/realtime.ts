// A Pusher Channels protocol 7 endpoint on `ws`: connection, private-channel subscription with
// signature check, ping and pong, and broadcast of change events to every subscriber.
import { createHmac, randomInt, timingSafeEqual } from 'node:crypto';
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocket, WebSocketServer } from 'ws';

export type RealtimeFaults = {
  /** Do not answer the client's pings. */
  noPong: boolean;
  /** Refuse new socket connections. */
  refuse: boolean;
};

/** Subscribed channels, each with the member it was authorised for (null: signed elsewhere). */
type Client = { socket: WebSocket; socketId: string; channels: Map<string, number | null> };

export class Realtime {
  readonly faults: RealtimeFaults = { noPong: false, refuse: false };
  /** Seconds of silence after which clients ping; tests shorten it to watch unanswered pings. */
  activityTimeout = 120;
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: 1 << 20 });
  private readonly clients = new Set<Client>();
  /** Who each issued signature was for, keyed by socket id and channel. */
  private readonly grants = new Map<string, number>();
  /** Whether a member may still hear a channel; a removed member stops receiving at once. */
  mayReceive: (userId: number, channel: string) => boolean = () => true;

  constructor(
    private readonly appKey: string,
    private readonly appSecret: string,
  ) {}

  /** A signature issued to a member, remembered so that the subscription knows its member. */
  grant(socketId: string, channel: string, userId: number): string {
    this.grants.set(`${socketId}:${channel}`, userId);
    if (this.grants.size > 10_000) this.grants.delete(this.grants.keys().next().value as string);
    return this.sign(socketId, channel);
  }

  /** The signature that a subscription to the channel must carry for the socket. */
  sign(socketId: string, channel: string): string {
    const sig = createHmac('sha256', this.appSecret).update(`${socketId}:${channel}`).digest('hex');
    return `${this.appKey}:${sig}`;
  }

  private validAuth(socketId: string, channel: string, auth: unknown): boolean {
    if (typeof auth !== 'string') return false;
    const want = Buffer.from(this.sign(socketId, channel));
    const got = Buffer.from(auth);
    return want.length === got.length && timingSafeEqual(want, got);
  }

  /** Handles an HTTP upgrade under /app/<key>; gives false when the path is not ours. */
  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer): boolean {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    const m = /^\/app\/([^/]+)$/.exec(path);
    if (!m) return false;
    if (this.faults.refuse) {
      socket.end('HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return true;
    }
    const key = decodeURIComponent(m[1]);
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      if (key !== this.appKey) {
        ws.send(frame('pusher:error', { code: 4001, message: `App key ${key} not in this cluster` }));
        ws.close(4001, 'Unknown app key');
        return;
      }
      this.accept(ws);
    });
    return true;
  }

  private accept(ws: WebSocket): void {
    const client: Client = {
      socket: ws,
      socketId: `${randomInt(1, 2 ** 31)}.${randomInt(1, 2 ** 31)}`,
      channels: new Map(),
    };
    this.clients.add(client);
    ws.on('close', () => this.clients.delete(client));
    ws.on('error', () => this.clients.delete(client));
    ws.on('message', (raw) => this.onMessage(client, raw.toString()));
    ws.send(
      JSON.stringify({
        event: 'pusher:connection_established',
        data: JSON.stringify({ socket_id: client.socketId, activity_timeout: this.activityTimeout }),
      }),
    );
  }

  private onMessage(client: Client, text: string): void {
    let msg: { event?: unknown; data?: unknown; channel?: unknown };
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    let data = msg.data;
    if (typeof data === 'string') {
      try {
        data = JSON.parse(data);
      } catch {
        // leave it as text
      }
    }
    const d = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
    switch (msg.event) {
      case 'pusher:ping':
        if (!this.faults.noPong) client.socket.send(frame('pusher:pong', {}));
        return;
      case 'pusher:subscribe': {
        const channel = typeof d.channel === 'string' ? d.channel : '';
        const needsAuth = channel.startsWith('private-') || channel.startsWith('presence-');
        if (channel === '' || (needsAuth && !this.validAuth(client.socketId, channel, d.auth))) {
          client.socket.send(
            JSON.stringify({
              event: 'pusher:subscription_error',
              channel,
              data: JSON.stringify({ type: 'AuthError', error: 'Invalid signature', status: 401 }),
            }),
          );
          return;
        }
        const grantKey = `${client.socketId}:${channel}`;
        client.channels.set(channel, this.grants.get(grantKey) ?? null);
        this.grants.delete(grantKey);
        client.socket.send(JSON.stringify({ event: 'pusher_internal:subscription_succeeded', channel, data: '{}' }));
        return;
      }
      case 'pusher:unsubscribe':
        if (typeof d.channel === 'string') client.channels.delete(d.channel);
        return;
      default:
        return;
    }
  }

  /** Sends one event to every subscriber of the channel, the actor included. Gives the count. */
  broadcast(channel: string, event: string, payload: unknown): number {
    const text = JSON.stringify({ event, channel, data: JSON.stringify(payload) });
    let n = 0;
    for (const c of this.clients) {
      if (!c.channels.has(channel)) continue;
      const userId = c.channels.get(channel);
      if (typeof userId === 'number' && !this.mayReceive(userId, channel)) {
        c.channels.delete(channel);
        continue;
      }
      if (c.socket.readyState === WebSocket.OPEN) {
        c.socket.send(text);
        n += 1;
      }
    }
    return n;
  }

  /** Channels with at least one subscriber, with their counts. */
  subscriptions(): Record<string, number> {
    const out: Record<string, number> = {};
    for (const c of this.clients) for (const ch of c.channels.keys()) out[ch] = (out[ch] ?? 0) + 1;
    return out;
  }

  /** Ends every subscription of a channel (its workspace is gone). */
  closeChannel(channel: string): number {
    let n = 0;
    for (const c of this.clients) if (c.channels.delete(channel)) n += 1;
    return n;
  }

  /** Ends the subscriptions of one member to a channel (the member was removed). */
  evictUser(channel: string, userId: number): number {
    let n = 0;
    for (const c of this.clients) {
      if (c.channels.get(channel) === userId) {
        c.channels.delete(channel);
        n += 1;
      }
    }
    return n;
  }

  /** Drops every socket without a closing handshake, as a lost network would. */
  dropAll(): number {
    const n = this.clients.size;
    for (const c of [...this.clients]) c.socket.terminate();
    this.clients.clear();
    return n;
  }

  close(): void {
    this.dropAll();
    this.wss.close();
  }
}

function frame(event: string, data: unknown): string {
  return JSON.stringify({ event, data });
}

export function workspaceChannel(workspaceId: number): string {
  return `private-workspace.${workspaceId}`;
}

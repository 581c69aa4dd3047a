// The page side of the native bridge. The host installs `window.__KELU__` at document start in
// the main frame of its own origin; outside the desktop shell it is absent and every helper here
// says so instead of failing later.

export type NativeBridge = {
  invoke(cmd: string, args: unknown): Promise<unknown>;
  registerCallback(fn: (payload: unknown) => void): number;
  unregisterCallback(id: number): void;
};

declare global {
  interface Window {
    __KELU__?: NativeBridge;
  }
}

function bridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__KELU__;
}

export function isDesktopShell(): boolean {
  return bridge() !== undefined;
}

/** A host-to-page message stream passed as a command argument (`{ "__channel": id }`). */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    const b = bridge();
    this.id = b ? b.registerCallback((payload) => this.onmessage(payload as T)) : -1;
  }

  close(): void {
    if (this.id >= 0) bridge()?.unregisterCallback(this.id);
  }

  toJSON(): { __channel: number } {
    return { __channel: this.id };
  }
}

type InFlight = { cmd: string; args: Record<string, unknown>; done: Promise<unknown> };
const inFlight = new Set<InFlight>();

/** The calls still waiting for their answer whose command and arguments pass the filter. */
export function pendingInvokes(filter: (cmd: string, args: Record<string, unknown>) => boolean): Promise<unknown>[] {
  return [...inFlight].filter((c) => filter(c.cmd, c.args)).map((c) => c.done);
}

/** A rejected call's reason as the host's plain error text. */
export function hostErrorText(e: unknown): string {
  return typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
}

/**
 * Calls a native command. Resolves with its JSON answer; rejects with the host's plain error text
 * (a string, as the native side wrote it).
 */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const b = bridge();
  if (!b) throw 'Not running inside the desktop shell';
  // Channels and other objects with toJSON travel as plain JSON.
  const plain = JSON.parse(JSON.stringify(args ?? {}));
  const call = b.invoke(cmd, plain);
  const entry: InFlight = { cmd, args: plain, done: call };
  inFlight.add(entry);
  try {
    return (await call) as T;
  } catch (e) {
    throw hostErrorText(e);
  } finally {
    inFlight.delete(entry);
  }
}

export type NativeEvent<T> = { event: string; id: number; payload: T };
export type UnlistenFn = () => void;

/** Listens to a host event (for example "kelu://close-requested"). */
export async function listen<T>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  const b = bridge();
  if (!b) return () => {};
  const id = b.registerCallback((payload) => handler(payload as NativeEvent<T>));
  await invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
  return () => {
    b.unregisterCallback(id);
    void invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
  };
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null });
}

/** The close request of the main window: the page may prevent it and close later itself. */
export const CLOSE_REQUESTED_EVENT = 'kelu://close-requested';

export type CloseRequestedEvent = { preventDefault(): void; isPreventDefault(): boolean };

export async function onCloseRequested(handler: (e: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn> {
  return listen<null>(CLOSE_REQUESTED_EVENT, async () => {
    let prevented = false;
    const e: CloseRequestedEvent = {
      preventDefault: () => {
        prevented = true;
      },
      isPreventDefault: () => prevented,
    };
    await handler(e);
    if (!prevented) await invoke('plugin:window|close', { label: 'main' }).catch(() => {});
  });
}

/** The program was told to end from outside (a signal): a close that cannot be refused. */
export const EXIT_REQUESTED_EVENT = 'kelu://exit-requested';

export function onExitRequested(handler: () => void): Promise<UnlistenFn> {
  return listen<null>(EXIT_REQUESTED_EVENT, () => handler());
}

import { beforeEach, describe, expect, it, vi } from 'vitest';

const store = vi.hoisted(() => ({
  value: null as string | null,
  failRead: false,
  failWrite: false,
  mangle: false,
  deletes: 0,
  /** When set, a write completes only once this resolves. */
  gate: null as Promise<void> | null,
}));

vi.mock('../../base/native', () => ({ isDesktopShell: () => true, invoke: vi.fn() }));
vi.mock('../../base/credentials', () => ({
  MEMBER_SESSION_CREDENTIAL: 'memberSession',
  readCredential: async (name: string) => {
    expect(name).toBe('memberSession');
    if (store.failRead) throw 'Object does not exist at path';
    return store.value;
  },
  writeCredential: async (_name: string, secret: string) => {
    if (store.failWrite) throw 'store failed';
    if (store.gate) await store.gate;
    store.value = store.mangle ? `${secret}x` : secret;
  },
  deleteCredential: async () => {
    store.deletes += 1;
    store.value = null;
  },
}));

type Session = typeof import('./memberSession');
async function fresh(): Promise<Session> {
  vi.resetModules();
  return import('./memberSession');
}

beforeEach(() => {
  Object.assign(store, { value: null, failRead: false, failWrite: false, mangle: false, deletes: 0, gate: null });
  localStorage.clear();
});

describe('loading the session', () => {
  it.each([
    ['a stored token', '  tok  ', null, 'tok', null],
    ['nothing stored', null, null, null, null],
    ['a legacy session is moved into the store', null, '{"member_token":" old "}', 'old', null],
    ['the store wins over a legacy session', 'new', '{"member_token":"old"}', 'new', null],
    ['a blank legacy token is dropped', null, '{"member_token":"  "}', null, null],
    ['a legacy value that is not an object is dropped', null, '"tok"', null, null],
  ])('%s', async (_name, stored, legacy, expected, legacyAfter) => {
    store.value = stored;
    if (legacy !== null) localStorage.setItem('memberSession', legacy);
    const s = await fresh();
    await s.loadMemberSession();
    expect(s.getMemberToken()).toBe(expected);
    expect(s.hasStoredSession()).toBe(expected !== null);
    expect(localStorage.getItem('memberSession')).toBe(legacyAfter);
    if (legacy !== null && expected === 'old') expect(store.value).toBe('old');
  });

  it('counts a failing store as no session and keeps a legacy copy it could not move', async () => {
    store.failRead = true;
    let s = await fresh();
    await s.loadMemberSession();
    expect(s.hasStoredSession()).toBe(false);

    store.failRead = false;
    store.failWrite = true;
    localStorage.setItem('memberSession', '{"member_token":"old"}');
    s = await fresh();
    await s.loadMemberSession();
    expect(s.hasStoredSession()).toBe(false);
    expect(localStorage.getItem('memberSession')).not.toBeNull();
  });
});

describe('saving and clearing', () => {
  it('saves a trimmed token only when the store gives it back, and tells the listeners', async () => {
    const s = await fresh();
    const heard = vi.fn();
    const stop = s.subscribeSession(heard);
    expect(await s.saveMemberToken('   ')).toBe(false);
    expect(heard).not.toHaveBeenCalled();

    store.mangle = true;
    expect(await s.saveMemberToken('abc')).toBe(false);
    expect(s.hasStoredSession()).toBe(false);

    store.mangle = false;
    expect(await s.saveMemberToken(' abc ')).toBe(true);
    expect(s.getMemberToken()).toBe('abc');
    expect(store.value).toBe('abc');
    expect(heard).toHaveBeenCalledTimes(1);

    s.clearMemberSession();
    expect(s.getMemberToken()).toBeNull();
    expect(heard).toHaveBeenCalledTimes(2);
    await Promise.resolve();
    expect(store.deletes).toBe(1);
    stop();
    await s.saveMemberToken('again');
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it('holds a token only once the store has written it, and clears the session-end guard', async () => {
    const s = await fresh();
    s.setSessionEndHandled(true);
    let release!: () => void;
    store.gate = new Promise<void>((r) => (release = r));
    const saving = s.saveMemberToken('late');
    await new Promise((r) => setTimeout(r, 0));
    expect(s.hasStoredSession()).toBe(false);
    release();
    expect(await saving).toBe(true);
    expect(s.getMemberToken()).toBe('late');
    expect(s.isSessionEndHandled()).toBe(false);
  });

  it('expires the cookies the page can see', async () => {
    const s = await fresh();
    document.cookie = 'a=1;path=/';
    document.cookie = 'b=2;path=/';
    s.clearMemberSession();
    expect(document.cookie).toBe('');
  });

  it('stops live sync through the teardown hook', async () => {
    const s = await fresh();
    const { onSessionTeardown } = await import('./sessionTeardown');
    const stopRealtime = vi.fn();
    onSessionTeardown(stopRealtime);
    s.clearMemberSession();
    expect(stopRealtime).toHaveBeenCalledTimes(1);
  });
});

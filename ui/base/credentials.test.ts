import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));
vi.mock('./native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./native')>()),
  invoke: native.invoke,
}));

import { CREDENTIAL_TIMEOUT_MESSAGE, deleteCredential, readCredential, writeCredential } from './credentials';

const startScript = readFileSync(resolve(import.meta.dirname, '../public/start-credentials.js'), 'utf8');

afterEach(() => {
  native.invoke.mockReset();
  vi.useRealTimers();
  delete (window as { __KELU__?: unknown }).__KELU__;
  delete window.__keluStartCredentials;
});

/** The document starts: the start script asks the host's bridge, which answers with `answer`. */
function startDocument(answer: (name: string) => Promise<unknown>) {
  const bridge = vi.fn((_cmd: string, args: { name: string }) => answer(args.name));
  (window as { __KELU__?: unknown }).__KELU__ = { invoke: bridge };
  window.eval(startScript);
  return bridge;
}

describe('credential store access', () => {
  it.each([
    ['a secret', 'abc', 'abc'],
    ['no credential', null, null],
    ['an odd answer', 42, null],
  ])('read of %s', async (_name, answer, expected) => {
    native.invoke.mockResolvedValue(answer);
    await expect(readCredential('memberSession')).resolves.toBe(expected);
    expect(native.invoke).toHaveBeenCalledWith('read_credential_cmd', { name: 'memberSession' });
  });

  it('passes the host error text on', async () => {
    native.invoke.mockRejectedValue('Secret Service unavailable');
    await expect(readCredential('customProxyPassword')).rejects.toBe('Secret Service unavailable');
  });

  it('gives up on a store that does not answer', async () => {
    vi.useFakeTimers();
    native.invoke.mockReturnValue(new Promise(() => {}));
    const read = readCredential('memberSession', { timeoutMs: 3000 });
    const outcome = expect(read).rejects.toBe(CREDENTIAL_TIMEOUT_MESSAGE);
    await vi.advanceTimersByTimeAsync(3000);
    await outcome;
  });

  it('writes and deletes by name', async () => {
    native.invoke.mockResolvedValue(null);
    await writeCredential('customProxyPassword', 's3cret');
    await deleteCredential('customProxyPassword');
    expect(native.invoke.mock.calls).toEqual([
      ['write_credential_cmd', { name: 'customProxyPassword', secret: 's3cret' }],
      ['delete_credential_cmd', { name: 'customProxyPassword' }],
    ]);
  });
});

describe('reads begun as the document starts', () => {
  it('answers the first read of each secret from the start, later ones from the store', async () => {
    const bridge = startDocument((name) => Promise.resolve(name === 'memberSession' ? 'tok' : null));
    expect(bridge.mock.calls.map((c) => c[1].name)).toEqual(['memberSession', 'customProxyPassword']);
    native.invoke.mockResolvedValue('from the store');
    await expect(readCredential('memberSession')).resolves.toBe('tok');
    await expect(readCredential('customProxyPassword')).resolves.toBeNull();
    expect(native.invoke).not.toHaveBeenCalled();
    await expect(readCredential('memberSession')).resolves.toBe('from the store');
  });

  it('passes a failed start read on as the host error text', async () => {
    startDocument(() => Promise.reject('Secret Service unavailable'));
    await expect(readCredential('memberSession')).rejects.toBe('Secret Service unavailable');
  });

  it('never answers with a secret from before a write or a removal', async () => {
    startDocument(() => Promise.resolve('old'));
    native.invoke.mockResolvedValue(null);
    await writeCredential('memberSession', 'new');
    await deleteCredential('customProxyPassword');
    native.invoke.mockResolvedValue('now');
    await expect(readCredential('memberSession')).resolves.toBe('now');
    await expect(readCredential('customProxyPassword')).resolves.toBe('now');
  });

  it('gives up on a start read that does not answer', async () => {
    vi.useFakeTimers();
    startDocument(() => new Promise(() => {}));
    const read = readCredential('memberSession', { timeoutMs: 3000 });
    const outcome = expect(read).rejects.toBe(CREDENTIAL_TIMEOUT_MESSAGE);
    await vi.advanceTimersByTimeAsync(3000);
    await outcome;
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));
vi.mock('./native', () => ({ invoke: native.invoke }));

import { CREDENTIAL_TIMEOUT_MESSAGE, deleteCredential, readCredential, writeCredential } from './credentials';

afterEach(() => {
  native.invoke.mockReset();
  vi.useRealTimers();
});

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

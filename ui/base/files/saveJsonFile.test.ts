import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  desktop: true,
  invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));
vi.mock('../native', () => ({ isDesktopShell: () => native.desktop, invoke: native.invoke }));

import { jsonFileText, saveJsonFile } from './saveJsonFile';

beforeEach(() => {
  native.desktop = true;
  native.invoke.mockReset();
});

describe('saveJsonFile', () => {
  it.each([
    ['a.json', 'a.json'],
    ['a', 'a.json'],
    ['a.JSON', 'a.JSON.json'],
  ])('proposes %s as %s', async (name, proposed) => {
    native.invoke.mockResolvedValue(null);
    expect(await saveJsonFile(name, {})).toEqual({ status: 'cancelled' });
    expect(native.invoke).toHaveBeenCalledTimes(1);
    expect(native.invoke.mock.calls[0][1]).toEqual({
      options: { defaultPath: proposed, filters: [{ name: 'JSON', extensions: ['json'] }] },
    });
  });

  it('writes two-space JSON in the value order, without a final line break', async () => {
    native.invoke.mockResolvedValueOnce('/tmp/x.json').mockResolvedValueOnce(null);
    expect(await saveJsonFile('x', { b: 1, a: [1, { c: null }] })).toEqual({ status: 'saved', path: '/tmp/x.json' });
    expect(native.invoke.mock.calls[1]).toEqual([
      'plugin:fs|write_text_file',
      { path: '/tmp/x.json', contents: '{\n  "b": 1,\n  "a": [\n    1,\n    {\n      "c": null\n    }\n  ]\n}' },
    ]);
  });

  it('rejects with the write failure', async () => {
    native.invoke.mockResolvedValueOnce('/root/x.json').mockRejectedValueOnce('forbidden path: /root/x.json');
    await expect(saveJsonFile('x', 1)).rejects.toBe('forbidden path: /root/x.json');
  });

  it('downloads under the name as passed outside the shell', async () => {
    native.desktop = false;
    const created: Blob[] = [];
    URL.createObjectURL = vi.fn((b: Blob) => (created.push(b), 'blob:x'));
    URL.revokeObjectURL = vi.fn();
    const clicks: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this.download);
    });
    expect(await saveJsonFile('logs', [1])).toEqual({ status: 'saved', path: 'logs' });
    expect(clicks).toEqual(['logs']);
    expect(created[0].type).toBe('application/json');
    expect(await created[0].text()).toBe(jsonFileText([1]));
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:x');
    expect(native.invoke).not.toHaveBeenCalled();
  });
});

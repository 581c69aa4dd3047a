import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('../../base/native', () => ({
  isDesktopShell: () => true,
  invoke: native.invoke,
  Channel: class {
    close() {}
  },
}));

import { downloadInstaller, numberedFileName } from './downloadInstaller';

function shell(download: (destPath: string) => Promise<number>) {
  native.invoke.mockImplementation((cmd: string, args: Record<string, unknown>) => {
    if (cmd === 'plugin:path|resolve_directory') return Promise.resolve('/home/u/Downloads');
    if (cmd === 'plugin:path|join') return Promise.resolve((args.paths as string[]).join('/'));
    if (cmd === 'download_release') return download(args.destPath as string);
    return Promise.reject(`unexpected ${cmd}`);
  });
}

beforeEach(() => {
  native.invoke.mockReset();
});

describe('downloadInstaller in the desktop shell', () => {
  it.each([
    ['setup.exe', 1, 'setup (1).exe'],
    ['kelu-setup', 2, 'kelu-setup (2)'],
    ['Kelu 1.2.tar.gz', 1, 'Kelu 1.2.tar (1).gz'],
    ['.hidden', 1, '.hidden (1)'],
  ])('numbers %s as %s', (name, n, expected) => {
    expect(numberedFileName(name, n)).toBe(expected);
  });

  it('takes a free name instead of replacing an installer already in Downloads', async () => {
    const taken = new Set(['/home/u/Downloads/setup.exe', '/home/u/Downloads/setup (1).exe']);
    shell((dest) =>
      taken.has(dest)
        ? Promise.reject(`Save error: ${dest.split('/').pop()} already exists in the Downloads folder`)
        : Promise.resolve(12),
    );
    await expect(downloadInstaller('https://x.example/dl/setup.exe', () => {})).resolves.toBe(
      '/home/u/Downloads/setup (2).exe',
    );
  });

  it.each([
    ['Download failed (404 Not Found)', 'Download failed (404 Not Found)'],
    [
      'Save error: No space left on device (os error 28)',
      'Could not download from update server. Save error: No space left on device (os error 28)',
    ],
    ['Download read error: timeout', 'Could not download from update server. Download read error: timeout'],
  ])('reports %s as %s', async (text, expected) => {
    shell(() => Promise.reject(text));
    await expect(downloadInstaller('https://x.example/setup.exe', () => {})).rejects.toThrow(expected);
  });

  it('refuses an empty address', async () => {
    await expect(downloadInstaller('  ', () => {})).rejects.toThrow('No download URL');
  });
});

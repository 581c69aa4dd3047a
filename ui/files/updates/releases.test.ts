import { afterEach, describe, expect, it, vi } from 'vitest';
import { downloadUrlForPlatform, installerFileName, isNewerVersion, pickCandidateRelease } from './releases';

afterEach(() => vi.unstubAllGlobals());

describe('pickCandidateRelease', () => {
  it.each([
    ['an empty list', [], null],
    [
      'the first entry marked "latest"',
      [{ version: '1.0.9' }, { version: '1.0.8', status: 'latest' }, { version: '2.0.0', status: 'latest' }],
      '1.0.8',
    ],
    [
      '"Latest" does not count: the highest version',
      [{ version: '1.0.9', status: 'Latest' }, { version: '1.0.10' }],
      '1.0.10',
    ],
    ['a release above its pre-release', [{ version: '1.0.7-beta' }, { version: '1.0.7' }], '1.0.7'],
    [
      'the earlier of equal versions',
      [
        { version: '1.2.0', description: 'a' },
        { version: 'v1.2.0', description: 'b' },
      ],
      '1.2.0',
    ],
    ['entries with a version above those without', [{ description: 'x' }, { version: '0.1.0' }], '0.1.0'],
  ])('%s', (_name, list, expected) => {
    expect(pickCandidateRelease(list)?.version ?? null).toBe(expected);
  });
});

describe('isNewerVersion', () => {
  it.each([
    ['1.0.8', '1.0.7', true],
    ['1.0.7', '1.0.7', false],
    ['1.0.10', '1.0.9', true],
    ['1.0.7-beta', '1.0.7', false],
    ['1.0.7', '1.0.7-beta', true],
    ['2.0.0', 'v1.0.0', true],
    ['v1.0.0', '2.0.0', false],
    ['1.0.7-beta.2', '1.0.7-beta.10', false],
    ['', '1.0.0', false],
    ['   ', null, false],
    ['1.0.0', null, true],
    ['1.0.0', ' ', true],
  ])('%j over %j: %s', (candidate, installed, expected) => {
    expect(isNewerVersion(candidate, installed)).toBe(expected);
  });
});

describe('installerFileName', () => {
  it.each([
    ['https://cdn.example.com/releases/Kelu%20Setup%201.2.exe', 'Kelu Setup 1.2.exe'],
    ['https://cdn.example.com/releases/', 'kelu-setup'],
    ['https://cdn.example.com/dl/a%2Fb%5Csetup.exe', 'setup.exe'],
    ['https://cdn.example.com/dl/..', 'kelu-setup'],
    ['https://cdn.example.com/dl/%2E%2E', 'kelu-setup'],
    ['https://cdn.example.com/dl/c%3Asetup.exe', 'kelu-setup'],
    ['https://cdn.example.com/dl/bad%E0%A4%A', 'kelu-setup'],
    ['downloads/setup.exe', 'kelu-setup'],
    ['https://cdn.example.com/setup.exe?token=1#x', 'setup.exe'],
  ])('%s gives %s', (address, expected) => {
    expect(installerFileName(address)).toBe(expected);
  });
});

describe('downloadUrlForPlatform', () => {
  it('resolves relative addresses against the API origin and keeps absolute ones', () => {
    expect(downloadUrlForPlatform({ windows_url: ' downloads/setup.exe ' }, 'windows')).toMatch(
      /^http:\/\/127\.0\.0\.1:\d+\/downloads\/setup\.exe$/,
    );
    expect(downloadUrlForPlatform({ mac_url: '', macos_url: 'HTTPS://x.example/k.dmg' }, 'mac')).toBe(
      'HTTPS://x.example/k.dmg',
    );
    expect(downloadUrlForPlatform({ linuxUrl: '  ' }, 'linux')).toBe('');
  });
});

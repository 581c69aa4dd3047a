import { describe, expect, it } from 'vitest';
import {
  updateErrorMessage,
  updateNetworkMessage,
  updateNotPublishedMessage,
  updateSignatureMessage,
} from './updateErrorMessage';

describe('updateErrorMessage', () => {
  it.each([
    ['Update check failed: the update server answered HTTP 404', updateNotPublishedMessage],
    ['Update check failed: the update server answered HTTP 410', updateNotPublishedMessage],
    [new Error('Update download failed: the update server answered HTTP 404'), updateNotPublishedMessage],
    ['Update signature check failed: the package does not match its signature', updateSignatureMessage],
    ['minisign: bad key', updateSignatureMessage],
    [
      'Update check failed: the update server answered HTTP 503',
      'The update server is not available right now (HTTP 503). Please try again later.',
    ],
    ['Update check failed: network error: Could not connect to server', updateNetworkMessage],
    ['Failed to fetch', updateNetworkMessage],
    // Digits elsewhere are no status: a version or a port with 404 in it is not "not published".
    [
      'Update check failed: the update manifest\'s version "1.404.0" is not a version',
      'Update check failed: the update manifest\'s version "1.404.0" is not a version',
    ],
    [
      'Update install failed: cannot replace /opt/kelu404/kelu: Permission denied',
      'Update install failed: cannot replace /opt/kelu404/kelu: Permission denied',
    ],
    ['', 'Could not check for updates.'],
    [null, 'Could not check for updates.'],
  ])('%j', (failure, expected) => {
    expect(updateErrorMessage(failure)).toBe(expected);
  });
});

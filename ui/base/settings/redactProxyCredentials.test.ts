import { describe, expect, it } from 'vitest';
import { redactProxyCredentials } from './redactProxyCredentials';

describe('redactProxyCredentials', () => {
  it('redacts the user information of every address', () => {
    expect(redactProxyCredentials('socks5h://u:p@h:1 and http://x@y/ and http://plain/')).toBe(
      'socks5h://***@h:1 and http://***@y/ and http://plain/',
    );
  });
});

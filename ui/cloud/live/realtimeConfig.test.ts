import { describe, expect, it } from 'vitest';
import { resolveRealtimeConfig } from './realtimeConfig';

describe('resolveRealtimeConfig', () => {
  it.each([
    ['loopback host speaks plain ws', 'http://127.0.0.1:8787/api/users', '127.0.0.1', '8787', false, 8787, '127.0.0.1'],
    ['localhost too', 'http://localhost:1/api/users', 'localhost', '9', false, 9, 'localhost'],
    [
      'any other host is TLS only, port 443 by default',
      'https://api.example/api/users',
      '',
      '',
      true,
      443,
      'api.example',
    ],
    ['a bad port falls back to 443', 'https://api.example/api/users', 'ws.example', 'x', true, 443, 'ws.example'],
  ])('%s', (_n, base, host, port, tls, wantPort, wantHost) => {
    const c = resolveRealtimeConfig({ apiBaseUrl: base, pusherKey: ' key ', pusherHost: host, pusherPort: port });
    expect([c.useTls, c.port, c.host, c.appKey]).toEqual([tls, wantPort, wantHost, 'key']);
    expect(c.authUrl).toBe(`${base}/broadcasting/auth`);
  });
});

import { describe, expect, it } from 'vitest';
import type { ErrorEvent, EventHint } from '@sentry/react';
import {
  errorText,
  installRejectionFilter,
  isIgnoredCrash,
  isSilencedRejection,
  prepareCrashEvent,
  scrubCrashEvent,
} from './crashReporting';

class Canceled extends Error {
  constructor() {
    super('operation stopped');
    this.name = 'Canceled';
  }
}

describe('rejection filter', () => {
  const cases: [string, unknown, boolean][] = [
    ['the text Canceled', 'Canceled', true],
    ['an error with message Canceled', new Error('Canceled'), true],
    ['an error named Canceled', new Canceled(), true],
    ['a text that only contains Canceled', 'Request Canceled by user', false],
    ['the refused window destroy', 'Command plugin:window|destroy not allowed by ACL', true],
    ['another refused window command', new Error('Command plugin:window|set_focusable not allowed by ACL'), true],
    ['a refused command elsewhere', 'Command plugin:fs|read_text_file not allowed by ACL', false],
    ['a plain failure', new Error('Network error'), false],
    ['nothing', undefined, false],
    ['a number', 42, false],
  ];
  it.each(cases)('%s', (_name, reason, silenced) => {
    expect(isSilencedRejection(reason)).toBe(silenced);
  });

  it('marks silenced rejections handled and leaves the others', () => {
    const target = new EventTarget() as unknown as Window;
    installRejectionFilter(target);
    const fire = (reason: unknown) => {
      const e = new Event('unhandledrejection', { cancelable: true }) as PromiseRejectionEvent;
      Object.defineProperty(e, 'reason', { value: reason });
      target.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(fire('Canceled')).toBe(true);
    expect(fire(new Error('boom'))).toBe(false);
  });
});

describe('crash ignore rules', () => {
  const cases: [string, boolean][] = [
    ['Canceled', true],
    ['Request Canceled', true],
    ['Command plugin:window|destroy not allowed by ACL', true],
    ['Command plugin:window|close not allowed by ACL', false],
    ['TypeError: x is undefined', false],
  ];
  it.each(cases)('%s', (message, ignored) => {
    expect(isIgnoredCrash(message)).toBe(ignored);
  });

  it('errorText', () => {
    expect([errorText('a'), errorText(new Error('b')), errorText(null), errorText(undefined), errorText(3)]).toEqual([
      'a',
      'b',
      '',
      '',
      '3',
    ]);
  });

  it('drops ignored events and silenced rejections, keeps the others', () => {
    const event = (value: string, mechanism = 'onerror') =>
      ({
        exception: { values: [{ type: 'Error', value, mechanism: { type: mechanism, handled: false } }] },
      }) as ErrorEvent;
    expect(prepareCrashEvent(event('Canceled'), {} as EventHint, [])).toBeNull();
    const refusedClose = 'Command plugin:window|close not allowed by ACL';
    expect(
      prepareCrashEvent(
        event(refusedClose, 'auto.browser.global_handlers.onunhandledrejection'),
        { originalException: refusedClose },
        [],
      ),
    ).toBeNull();
    expect(prepareCrashEvent(event(refusedClose), { originalException: new Error(refusedClose) }, [])).not.toBeNull();
    expect(prepareCrashEvent(event('boom'), {}, [])).not.toBeNull();
  });
});

describe('scrubbing', () => {
  const token = 'tok_abcdef123456';
  const password = 'hunter2-proxy';

  it('removes tokens, passwords, bodies and query strings', () => {
    const event = {
      message: `failed with Bearer ${token} at https://api.example.com/api/users/workspaces?token=${token}&x=1`,
      request: {
        url: 'https://api.example.com/api/users/login?code=123456',
        data: '{"mobile":"0912"}',
        query_string: 'code=123456',
        cookies: { session: 'abc' },
        headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
      },
      extra: { proxy: { customProxyPassword: password }, note: `password was ${password}` },
      breadcrumbs: [
        {
          category: 'fetch',
          data: { url: 'http://127.0.0.1:8787/api/users/x?member_token=zzz', method: 'GET', body: '{"a":1}' },
        },
        { category: 'console', message: `token ${token}` },
      ],
    };
    const scrubbed = scrubCrashEvent(event, [token, password]);
    const text = JSON.stringify(scrubbed);
    expect(text).not.toContain(token);
    expect(text).not.toContain(password);
    expect(text).not.toContain('123456');
    expect(text).not.toContain('zzz');
    expect(text).not.toContain('"mobile"');
    expect(scrubbed.request.url).toBe('https://api.example.com/api/users/login');
    expect(scrubbed.request.headers.Accept).toBe('application/json');
    expect(scrubbed.breadcrumbs[0]!.data!.method).toBe('GET');
    expect(text).toContain('https://api.example.com/api/users/workspaces');
  });

  it('strips the url of a breadcrumb itself', () => {
    const crumb = scrubCrashEvent(
      { category: 'navigation', data: { from: '/?workspace=7', to: 'kelu://localhost/login?next=a' } },
      [],
    );
    expect(crumb.data).toEqual({ from: '/', to: 'kelu://localhost/login' });
  });
});

// Crash reporting and the unhandled-rejection filter. The reporting target is a build setting;
// empty means no reporter at all. Reports never carry secrets: tokens, passwords, request bodies
// and URL query strings are scrubbed before anything leaves the program.
import type * as Sentry from '@sentry/react';

export const TRACE_SAMPLE_RATE = 0.2;

/** A rejection reason or error as text: strings unchanged, errors by message, nothing as "". */
export function errorText(reason: unknown): string {
  if (reason === undefined || reason === null) return '';
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  try {
    return String(reason);
  } catch {
    return '';
  }
}

const REFUSED_DESTROY = 'plugin:window|destroy not allowed by ACL';

/** Errors that are never reported: cancellations, and the refused window destroy after a close. */
export function isIgnoredCrash(message: string): boolean {
  return message.includes('Canceled') || message.includes(REFUSED_DESTROY);
}

/** Rejections that are marked handled, so they are neither logged nor reported. */
export function isSilencedRejection(reason: unknown): boolean {
  const text = errorText(reason);
  if (text === 'Canceled') return true;
  if (reason instanceof Error && reason.name === 'Canceled') return true;
  return text.includes('not allowed by ACL') && (text.includes('window') || text.includes('destroy'));
}

export function installRejectionFilter(target: Window = window): void {
  target.addEventListener('unhandledrejection', (e: PromiseRejectionEvent) => {
    if (isSilencedRejection(e.reason)) e.preventDefault();
  });
}

const REDACTED = '[redacted]';
const SENSITIVE_KEY = /authorization|cookie|password|passwd|secret|token|member_token|api[-_]?key/i;
const BEARER = /\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=-]+/gi;
// Query strings and fragments of any address inside a text.
const URL_QUERY = /\b([a-z][a-z0-9+.-]*:\/\/[^\s?#"'<>]*)[?#][^\s"'<>]*/gi;

export function stripQuery(url: string): string {
  const cut = url.search(/[?#]/);
  return cut < 0 ? url : url.slice(0, cut);
}

export function scrubText(text: string, secrets: readonly string[]): string {
  let out = text;
  for (const secret of secrets) {
    if (secret.length >= 4) out = out.split(secret).join(REDACTED);
  }
  return out.replace(BEARER, `$1 ${REDACTED}`).replace(URL_QUERY, '$1');
}

function scrubValue(value: unknown, secrets: readonly string[], depth: number): unknown {
  if (typeof value === 'string') return scrubText(value, secrets);
  if (depth > 12 || value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map((v) => scrubValue(v, secrets, depth + 1));
  const out: Record<string, unknown> = {};
  for (const [key, v] of Object.entries(value as Record<string, unknown>)) {
    out[key] =
      SENSITIVE_KEY.test(key) && v !== null && v !== undefined && v !== ''
        ? REDACTED
        : scrubValue(v, secrets, depth + 1);
  }
  return out;
}

type Scrubbable = Record<string, unknown> & {
  request?: Record<string, unknown>;
  breadcrumbs?: unknown[];
};

/** A copy of the event or breadcrumb without secrets, bodies or query strings. */
export function scrubCrashEvent<T extends object>(event: T, secrets: readonly string[]): T {
  const copy = scrubValue(event, secrets, 0) as Scrubbable;
  if (copy.request && typeof copy.request === 'object') {
    const request = { ...copy.request };
    delete request.data;
    delete request.cookies;
    delete request.query_string;
    if (typeof request.url === 'string') request.url = stripQuery(request.url);
    copy.request = request;
  }
  const data = (copy as { data?: unknown }).data;
  if (data && typeof data === 'object' && !Array.isArray(data)) {
    const d = { ...(data as Record<string, unknown>) };
    for (const key of ['url', 'from', 'to']) {
      if (typeof d[key] === 'string') d[key] = stripQuery(d[key] as string);
    }
    delete d.body;
    delete d.request_body;
    delete d.response_body;
    (copy as { data?: unknown }).data = d;
  }
  return copy as T;
}

function eventMessage(event: Sentry.ErrorEvent, hint: Sentry.EventHint): string {
  const texts = [errorText(hint.originalException), event.message ?? ''];
  for (const ex of event.exception?.values ?? []) texts.push(ex.value ?? '', ex.type ?? '');
  return texts.join('\n');
}

function isRejectionEvent(event: Sentry.ErrorEvent): boolean {
  return (event.exception?.values ?? []).some((ex) => ex.mechanism?.type?.includes('unhandledrejection'));
}

/** Decides and cleans one report: null drops it. */
export function prepareCrashEvent(
  event: Sentry.ErrorEvent,
  hint: Sentry.EventHint,
  secrets: readonly string[],
): Sentry.ErrorEvent | null {
  if (isIgnoredCrash(eventMessage(event, hint))) return null;
  if (isRejectionEvent(event) && isSilencedRejection(hint.originalException)) return null;
  return scrubCrashEvent(event, secrets);
}

export type CrashReportingOptions = {
  dsn: string;
  release?: string;
  /** The secrets held now (member token, proxy password), read at each report. */
  secrets: () => string[];
};

let started = false;

/**
 * Starts the reporter when a target is configured; returns whether it started. The reporting
 * library is a chunk of its own, fetched only then: a build without a target never loads it.
 */
export function startCrashReporting({ dsn, release, secrets }: CrashReportingOptions): boolean {
  if (started || dsn.trim() === '') return false;
  started = true;
  void import('@sentry/react').then((Sentry) =>
    Sentry.init({
      dsn,
      release,
      dataCollection: { userInfo: false, cookies: false, httpHeaders: false, httpBodies: [], urlQueryParams: false },
      integrations: [Sentry.browserTracingIntegration()],
      tracesSampleRate: TRACE_SAMPLE_RATE,
      beforeSend: (event, hint) => prepareCrashEvent(event, hint, secrets()),
      beforeSendTransaction: (event) => scrubCrashEvent(event, secrets()),
      beforeBreadcrumb: (breadcrumb) => scrubCrashEvent(breadcrumb, secrets()),
    }),
  );
  return true;
}

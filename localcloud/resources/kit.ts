// What every resource module shares: the reply envelope, the failure that becomes one, field
// readers, and the shape of a route.
import type { User } from '../state';

export type Reply = { status: number; body: unknown; contentType?: string };

export type Ctx = {
  method: string;
  path: string;
  /** The numeric captures of the route's pattern, in order. */
  p: number[];
  body: Record<string, unknown>;
  rawBody: unknown;
  user: User;
  token: string;
};

/** One authenticated route: method, pattern over the path under /api/users, handler. */
export type Route = [method: string, pattern: RegExp, handler: (c: Ctx) => Reply];

/** Thrown anywhere below a handler; the router turns it into the error envelope. */
export class Fail extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly errors?: Record<string, string[]>,
  ) {
    super(message);
  }
}

export const now = () => new Date().toISOString();

export function ok(data: unknown, message: string | null = null, status = 200): Reply {
  return { status, body: { status: true, success: true, message, data } };
}

export function failReply(status: number, message: string, errors?: Record<string, string[]>): Reply {
  const body: Record<string, unknown> = { status: false, success: false, message };
  if (errors) body.errors = errors;
  return { status, body };
}

export function requiredName(body: Record<string, unknown>, field = 'name'): string {
  const v = body[field];
  const text = typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '';
  if (text === '')
    throw new Fail(422, `The ${field} field is required.`, { [field]: [`The ${field} field is required.`] });
  if (text.length > 255) {
    throw new Fail(422, `The ${field} may not be greater than 255 characters.`, {
      [field]: [`The ${field} may not be greater than 255 characters.`],
    });
  }
  return text;
}

export function textField(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v === 'string') return v;
  return JSON.stringify(v);
}

/** A record id from a body: null for "none", undefined for absent or unusable. */
export function idOf(v: unknown): number | null | undefined {
  if (v === null || v === 'null') return null;
  if (v === undefined) return undefined;
  const n = Number(v);
  return Number.isInteger(n) && n > 0 ? n : undefined;
}

export const MOBILE_PATTERN = /^\+?[0-9]{10,15}$/;

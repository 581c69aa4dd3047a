import type { HttpMethod } from './types';

/** The methods of the method menu, in its order. */
export const httpMethods: readonly HttpMethod[] = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'HEAD', 'OPTIONS'];

/** Whether the text is exactly one of `httpMethods` (case matters). */
export function isHttpMethod(text: unknown): text is HttpMethod {
  return typeof text === 'string' && (httpMethods as readonly string[]).includes(text);
}

/** The method upper-cased when it is a known one, else "GET". */
export function normalizeMethod(text: unknown): HttpMethod {
  if (typeof text !== 'string') return 'GET';
  const upper = text.toUpperCase();
  return isHttpMethod(upper) ? upper : 'GET';
}

/** The style class that colours a method label. */
export function methodClassName(method?: string | null): string {
  return 'pm-method-' + (method ? method.toUpperCase() : 'GET');
}

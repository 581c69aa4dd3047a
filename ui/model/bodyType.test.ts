import { describe, expect, it } from 'vitest';
import { isFormBodyType, toClientBodyType, toServerBodyType } from './bodyType';
import { httpMethods, isHttpMethod, methodClassName, normalizeMethod } from './methods';
import type { BodyType } from './types';

describe('toClientBodyType', () => {
  it.each([
    [undefined, 'none'],
    [null, 'none'],
    ['', 'none'],
    ['none', 'none'],
    ['NONE', 'none'],
    [' none', 'json'], // not trimmed
    ['json', 'json'],
    ['JSON', 'json'],
    ['text', 'json'],
    ['plain', 'json'],
    ['raw', 'json'],
    ['XML', 'json'],
    ['graphql', 'json'],
    ['multipart', 'multipart'],
    ['multipartform', 'multipart'],
    ['multipart_form', 'multipart'],
    ['multipart-form', 'multipart'],
    ['Multipart-Form', 'multipart'],
    ['form_url_encoded', 'form_urlencoded'],
    ['Form-URL-Encoded', 'form_urlencoded'],
    ['form_urlencoded', 'form_urlencoded'],
    ['form_url_uncode', 'form_urlencoded'],
    ['x-www-form-urlencoded', 'form_urlencoded'],
    ['form', 'form_urlencoded'],
  ])('%j reads as %s', (stored, expected) => {
    expect(toClientBodyType(stored)).toBe(expected);
  });
});

describe('toServerBodyType and isFormBodyType', () => {
  it.each([
    ['none', 'none', false],
    ['json', 'json', false],
    ['multipart', 'multipart_form', true],
    ['form_urlencoded', 'form_url_encoded', true],
    ['other', 'json', false],
  ])('%s', (type, server, form) => {
    expect(toServerBodyType(type as BodyType)).toBe(server);
    expect(isFormBodyType(type as BodyType)).toBe(form);
  });
});

describe('methods', () => {
  it('lists the seven methods in menu order', () => {
    expect(httpMethods).toEqual(['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'HEAD', 'OPTIONS']);
  });

  it.each([
    ['post', false, 'POST'],
    ['POST', true, 'POST'],
    ['Options', false, 'OPTIONS'],
    ['TRACE', false, 'GET'],
    [undefined, false, 'GET'],
  ])('%j', (text, exact, normalized) => {
    expect(isHttpMethod(text)).toBe(exact);
    expect(normalizeMethod(text)).toBe(normalized);
  });

  it('names the method style class', () => {
    expect(methodClassName('patch')).toBe('pm-method-PATCH');
    expect(methodClassName(undefined)).toBe('pm-method-GET');
  });
});

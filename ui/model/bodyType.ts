import type { BodyType } from './types';

const clientBodyTypes: Record<string, BodyType> = {
  '': 'none',
  none: 'none',
  json: 'json',
  text: 'json',
  plain: 'json',
  raw: 'json',
  xml: 'json',
  multipart: 'multipart',
  multipartform: 'multipart',
  multipart_form: 'multipart',
  form_url_encoded: 'form_urlencoded',
  form_urlencoded: 'form_urlencoded',
  form_url_uncode: 'form_urlencoded',
  x_www_form_urlencoded: 'form_urlencoded',
  form: 'form_urlencoded',
};

/** Reads any spelling of a stored `body_type`; a missing one is `none`, an unknown word `json`. */
export function toClientBodyType(text: unknown): BodyType {
  if (text === undefined || text === null) return 'none';
  const word = String(text).toLowerCase().replace(/-/g, '_');
  return Object.prototype.hasOwnProperty.call(clientBodyTypes, word) ? clientBodyTypes[word] : 'json';
}

const serverBodyTypes: Record<BodyType, string> = {
  none: 'none',
  json: 'json',
  multipart: 'multipart_form',
  form_urlencoded: 'form_url_encoded',
};

/** The canonical service spelling of a body type. */
export function toServerBodyType(bodyType: BodyType): string {
  return Object.prototype.hasOwnProperty.call(serverBodyTypes, bodyType) ? serverBodyTypes[bodyType] : 'json';
}

export function isFormBodyType(bodyType: BodyType): boolean {
  return bodyType === 'multipart' || bodyType === 'form_urlencoded';
}

import { prettyJson } from './prettyJson';

/**
 * Bodies longer than this are shown as they came: formatting them would hold the window for longer
 * than a user waits for input to answer.
 */
export const FORMAT_LIMIT = 1_000_000;

export interface FormattedBody {
  text: string;
  isJson: boolean;
}

/** The body as the viewer shows it; the content type does not matter, only whether it reads as JSON. */
export function formatResponseBody(body: string, _contentType?: string): FormattedBody {
  if (body === '') return { text: '', isJson: false };
  if (body.length > FORMAT_LIMIT) return { text: body, isJson: false };
  const pretty = prettyJson(body);
  return pretty ? { text: pretty.text, isJson: true } : { text: body, isJson: false };
}

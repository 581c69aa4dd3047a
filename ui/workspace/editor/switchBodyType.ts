import {
  createBodyFieldRow,
  formRowsToJsonText,
  isFormBodyType,
  jsonTextToFormRows,
  type BodyFieldRow,
  type BodyType,
  type RequestModel,
} from '../../model';

/**
 * The rows a switch starts from: the form rows of a form body, else the members of the JSON text.
 * A body switched off keeps its rows; when its text gives none they are taken, so a form body
 * switched to none and back keeps its fields.
 */
function rowsForSwitch(request: Pick<RequestModel, 'bodyType' | 'body' | 'bodyFields'>): BodyFieldRow[] {
  if (isFormBodyType(request.bodyType)) return request.bodyFields;
  const rows = jsonTextToFormRows(request.body ?? '');
  if (rows.length === 0 && request.bodyType === 'none') return request.bodyFields;
  return rows;
}

/**
 * The patch that switches the body type. "none" keeps body and rows so that switching back finds
 * them; JSON and the form types carry the rows over.
 */
export function switchBodyType(
  request: Pick<RequestModel, 'bodyType' | 'body' | 'bodyFields'>,
  next: BodyType,
): Partial<RequestModel> {
  if (next === request.bodyType || next === 'none') return { bodyType: next };
  const rows = rowsForSwitch(request);
  if (next === 'json') return { bodyType: next, body: formRowsToJsonText(rows, false), bodyFields: rows };
  return { bodyType: next, body: '', bodyFields: rows.length > 0 ? rows : [createBodyFieldRow()] };
}

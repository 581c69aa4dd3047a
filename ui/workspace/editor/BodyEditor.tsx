import { useRef, useState } from 'react';
import { isFormBodyType, prettyJsonText, type BodyType, type RequestModel } from '../../model';
import { BodyFieldsTable } from './BodyFieldsTable';
import { CodeEditor } from './CodeEditor';
import { flushAllEditors } from './editorRegistry';
import { repairJsonText } from './repairJsonText';
import { switchBodyType } from './switchBodyType';
import './editor.css';

export const bodyTypeOptions: readonly { value: BodyType; label: string }[] = [
  { value: 'none', label: 'none' },
  { value: 'json', label: 'JSON' },
  { value: 'multipart', label: 'multipart/form-data' },
  { value: 'form_urlencoded', label: 'x-www-form-urlencoded' },
];

export const CONVERT_FAILED_MESSAGE = 'Could not convert — check syntax';

export interface BodyEditorProps {
  request: RequestModel;
  requestId?: string | number | null;
  onChange: (patch: Partial<RequestModel>) => void;
  onSend?: () => void;
  editorSyncKey?: number | string;
}

/** The Beautify step: 2-space JSON of the text, or of "{}" when it is empty; none when not JSON. */
export function beautifyBody(text: string): string | undefined {
  return prettyJsonText(text.trim() === '' ? '{}' : text);
}

export function BodyEditor({ request, requestId, onChange, onSend, editorSyncKey = 0 }: BodyEditorProps) {
  const [convertError, setConvertError] = useState<string | null>(null);
  const type = request.bodyType;
  const innerKey = `${editorSyncKey}:${type}`;

  // The editor hands its text over after the frame that shows it; the tools take it at once, so a
  // click that does not move focus out of the editor still works on the text on screen.
  const shownBody = useRef(request.body ?? '');
  const knownBody = useRef(request.body);
  if (knownBody.current !== request.body) {
    knownBody.current = request.body;
    shownBody.current = request.body ?? '';
  }
  const currentBody = () => {
    flushAllEditors();
    return shownBody.current;
  };
  const editorChanged = (body: string) => {
    shownBody.current = body;
    onChange({ body });
  };

  const beautify = (text: string) => {
    const pretty = beautifyBody(text);
    if (pretty !== undefined) onChange({ body: pretty });
  };
  const convert = () => {
    const repaired = repairJsonText(currentBody());
    if (repaired === undefined) {
      setConvertError(CONVERT_FAILED_MESSAGE);
      return;
    }
    setConvertError(null);
    onChange({ body: repaired });
  };

  return (
    <div className="pm-body">
      <div className="pm-body__bar">
        <div className="pm-seg" role="radiogroup" aria-label="Body type">
          {bodyTypeOptions.map((option) => (
            <button
              key={option.value}
              type="button"
              role="radio"
              aria-checked={type === option.value}
              className={`pm-seg__btn${type === option.value ? ' pm-seg__btn--on' : ''}`}
              onClick={() => onChange(switchBodyType(request, option.value))}
            >
              {option.label}
            </button>
          ))}
        </div>
        {type === 'json' ? (
          <div className="pm-body__tools">
            {convertError ? (
              <span className="pm-body__error" role="alert">
                {convertError}
              </span>
            ) : null}
            <button type="button" className="pm-body__tool" title="Quote string values, keep numbers" onClick={convert}>
              Convert to JSON
            </button>
            <button type="button" className="pm-body__tool" title="Shift+Alt+F" onClick={() => beautify(currentBody())}>
              Beautify
            </button>
          </div>
        ) : null}
      </div>
      {type === 'none' ? <div className="pm-dashed">This request does not have a body.</div> : null}
      {isFormBodyType(type) ? (
        <>
          <p className="pm-note">Field descriptions are documentation only and are not sent with the request.</p>
          <BodyFieldsTable
            key={innerKey}
            rows={request.bodyFields}
            requestId={requestId}
            showTypeColumn={type === 'multipart'}
            onChange={(bodyFields) => onChange({ bodyFields })}
          />
        </>
      ) : null}
      {type === 'json' ? (
        <div className="pm-body__code">
          <CodeEditor
            key={innerKey}
            value={request.body ?? ''}
            language="json"
            height="100%"
            options={{ ariaLabel: 'Request body' }}
            onChange={editorChanged}
            editorShortcuts={{ onFormat: beautify, onSend }}
          />
        </div>
      ) : null}
    </div>
  );
}

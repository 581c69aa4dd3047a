// The editable status of an example's response: a three-digit code field, presets, and the
// status message.
import { Fragment, useEffect, useState, type KeyboardEvent } from 'react';
import {
  isOkStatus,
  parseStatusInput,
  statusKind,
  statusPresets,
  statusTextFor,
  type StoredResponseInfo,
} from '../../model';

export type StatusCodeEditorProps = {
  status: number;
  statusText: string;
  onChange: (patch: Pick<StoredResponseInfo, 'status' | 'statusText' | 'ok'>) => void;
};

const statusFieldText = (status: number) => (Number.isFinite(status) && status > 0 ? String(status) : '');

export function StatusCodeEditor({ status, statusText, onChange }: StatusCodeEditorProps) {
  const [typed, setTyped] = useState(() => statusFieldText(status));
  useEffect(() => setTyped(statusFieldText(status)), [status]);

  const effective = parseStatusInput(typed) ?? (Number.isFinite(status) && status > 0 ? status : 0);
  const kind = statusKind(effective);

  const commit = () => {
    const next = parseStatusInput(typed);
    if (next === undefined) {
      setTyped(statusFieldText(status));
      return;
    }
    const oldPhrase = statusTextFor(status);
    const newPhrase = statusTextFor(next);
    const followsPhrase = statusText.trim() === '' || statusText === oldPhrase;
    const text = followsPhrase && newPhrase !== '' ? newPhrase : statusText;
    onChange({ status: next, statusText: text, ok: isOkStatus(next) });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      e.currentTarget.blur();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setTyped(statusFieldText(status));
      // Leaving the field must not commit what was typed.
      const field = e.currentTarget;
      requestAnimationFrame(() => field.blur());
    }
  };

  const phrase = statusTextFor(effective);
  const showsOwnText = statusText.trim() !== '' && statusText !== phrase;

  return (
    <div className="pm-status-editor" data-testid="status-code-editor">
      <input
        className={`pm-input pm-status-editor__code pm-status--${kind}`}
        aria-label="HTTP status code"
        inputMode="numeric"
        value={typed}
        onChange={(e) => setTyped(e.target.value.replace(/\D/g, '').slice(0, 3))}
        onKeyDown={onKeyDown}
        onBlur={commit}
      />
      <div className="pm-status-editor__presets" role="group" aria-label="Common HTTP status presets">
        {statusPresets.map((group, gi) => (
          <Fragment key={group.kind}>
            {gi > 0 ? <span className="pm-status-editor__divider" aria-hidden="true" /> : null}
            {group.codes.map((code) => {
              const codePhrase = statusTextFor(code);
              return (
                <button
                  key={code}
                  type="button"
                  className={`pm-status-editor__preset pm-status--${statusKind(code)}`}
                  aria-pressed={code === effective}
                  aria-label={`Set status ${code}${codePhrase ? ` ${codePhrase}` : ''}`}
                  title={codePhrase || undefined}
                  onClick={() => {
                    setTyped(String(code));
                    onChange({ status: code, statusText: codePhrase || statusText, ok: isOkStatus(code) });
                  }}
                >
                  {code}
                </button>
              );
            })}
          </Fragment>
        ))}
      </div>
      <input
        className="pm-input pm-status-editor__message"
        aria-label="HTTP status message"
        value={showsOwnText ? statusText : ''}
        placeholder={phrase || 'Status message'}
        onChange={(e) => onChange({ status, statusText: e.target.value, ok: isOkStatus(status) })}
      />
    </div>
  );
}

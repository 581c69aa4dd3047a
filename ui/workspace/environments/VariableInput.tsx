// Stand-in for the variable field: a plain single-line input with the final field's properties and
// its undo history. Reference colouring, suggestions and the variable popover come with the real one.

import { useRef, type ChangeEvent, type FocusEvent, type KeyboardEvent } from 'react';
import { isEnterKey } from '../../shell/common/keyboard';
import type { EnvironmentVariable } from '../model';
import { useInputHistory } from '../editor/useInputHistory';

export type DeferredEnvSave =
  | { kind: 'create'; name: string; value: string }
  | { kind: 'update'; envId: EnvironmentVariable['id']; name: string; value: string };

export interface VariableInputProps {
  value: string;
  onChange: (value: string) => void;
  onEnter?: () => void;
  onBlur?: () => void;
  placeholder?: string;
  className?: string;
  inputClassName?: string;
  highlight?: boolean;
  readOnly?: boolean;
  type?: string;
  id?: string;
  deferBackendSync?: boolean;
  onDeferredEnvSave?: (event: DeferredEnvSave) => void;
  environmentOverrides?: Pick<EnvironmentVariable, 'id' | 'name' | 'value'>[];
  openPopoverOnFocus?: boolean;
  openVariableOnHover?: boolean;
  historyKey?: string;
  /** Accessible name of the input. */
  'aria-label'?: string;
}

export function VariableInput({
  value,
  onChange,
  onEnter,
  onBlur,
  placeholder = '',
  className = '',
  inputClassName = '',
  readOnly = false,
  type = 'text',
  id,
  historyKey,
  'aria-label': ariaLabel,
}: VariableInputProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  const history = useInputHistory(value, onChange, historyKey, inputRef);

  const handleChange = (e: ChangeEvent<HTMLInputElement>) => {
    history.record(e.target.value, e.target.selectionStart ?? e.target.value.length);
  };

  const handleKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (history.handleKeyDown(e)) return;
    if (isEnterKey(e) && onEnter) onEnter();
  };

  const handleBlur = (e: FocusEvent<HTMLInputElement>) => {
    if (onBlur && !e.currentTarget.parentElement?.contains(e.relatedTarget as Node | null)) onBlur();
  };

  return (
    <div className={`pm-var-input ${className}`.trim()}>
      <input
        ref={inputRef}
        id={id}
        type={type}
        className={`pm-var-input__field ${inputClassName}`.trim()}
        value={value}
        placeholder={placeholder}
        readOnly={readOnly}
        spellCheck={false}
        autoComplete="off"
        aria-label={ariaLabel}
        onChange={handleChange}
        onKeyDown={handleKeyDown}
        onBlur={handleBlur}
      />
    </div>
  );
}

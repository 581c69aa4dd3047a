// The single-line field for values that may hold `{{name}}` references: each reference is coloured
// by its variable's state on a layer under a transparent input, a "{{" closes itself and offers the
// project's variables, and a reference opens a small popover to read, set or create its variable.
// All transient state stays inside the field so typing re-renders nothing above it but onChange.

import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ChangeEvent,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
} from 'react';
import { isEnterKey, isModKeyPressed } from '../../base/common/keyboard';
import { putInputText } from '../../base/common/putInputText';
import { useInputHistory } from '../editor/useInputHistory';
import { useEnvironmentLists } from './EnvironmentProvider';
import { positionUnderMouse } from './textMeasure';
import { useVariablePopover } from './useVariablePopover';
import { VariableDropdown, type DropdownContent } from './VariableDropdown';
import type { DeferredEnvSave, VariableOverride } from './variableEdits';
import {
  findVariable,
  highlightSegments,
  insertVariableRef,
  partialRefBefore,
  suggestionsFor,
  variableRefAt,
  variableRefTooltip,
  variableState,
  autoCloseBraces,
  type VariableRef,
} from './variableText';
import { workspaceIdFromUrl } from '../workspaces/useActiveWorkspace';
import './VariableInput.css';

export type { DeferredEnvSave, VariableOverride } from './variableEdits';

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
  environmentOverrides?: VariableOverride[];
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
  highlight = true,
  readOnly = false,
  type = 'text',
  id,
  deferBackendSync = false,
  onDeferredEnvSave,
  environmentOverrides,
  openPopoverOnFocus = true,
  openVariableOnHover = true,
  historyKey,
  'aria-label': ariaLabel,
}: VariableInputProps) {
  const wrapperRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const dropdownRef = useRef<HTMLDivElement>(null);
  const addFieldRef = useRef<HTMLInputElement>(null);
  const hover = openVariableOnHover;
  const highlighting = highlight && type === 'text';

  const lists = useEnvironmentLists();
  const lookup: readonly VariableOverride[] = environmentOverrides ?? lists.allEnvironments;
  const active = lists.environments;

  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(0);
  const [caret, setCaret] = useState(() => value.length);
  const [pinned, setPinned] = useState<VariableRef | null>(null);

  const valueRef = useRef(value);
  valueRef.current = value;
  const lastSelection = useRef({ start: value.length, end: value.length });
  const justInserted = useRef(false);

  const history = useInputHistory(value, onChange, historyKey, inputRef, () => setOpen(false));

  // What the dropdown shows at the moment.
  const partial = partialRefBefore(value, caret);
  const suggestions = partial ? suggestionsFor(partial.partial, active) : [];
  const partialName = partial?.partial.trim() ?? '';
  const canAdd = workspaceIdFromUrl() !== null && partialName !== '' && !active.some((v) => v.name === partialName);
  const chosenBase = hover ? pinned : variableRefAt(value, caret, lookup);
  const chosen: VariableRef<VariableOverride> | null = chosenBase
    ? { ...chosenBase, env: findVariable(chosenBase.name, lookup) }
    : null;
  const highlightIndex = Math.min(highlighted, Math.max(0, suggestions.length - 1));
  let content: DropdownContent | null = null;
  if (open && partial && (suggestions.length > 0 || canAdd)) {
    content = { mode: 'suggest', suggestions, highlightIndex, partialName, canAdd };
  } else if (open && !partial && chosen) {
    content = { mode: 'popover', chosen };
  }
  const visible = content !== null;
  const lastContent = useRef<DropdownContent | null>(null);
  if (content) lastContent.current = content;

  const { display, shown, position, hoverKeyRef, clearTimer, startClose, cancelClose, closeAndFocus, schedulePin } =
    useVariablePopover({
      inputRef,
      visible,
      hover,
      chosen,
      suggestionCount: suggestions.length,
      value,
      caret,
      setOpen,
      setPinned,
    });

  // The layer follows the input's horizontal scroll.
  const syncScroll = useCallback(() => {
    const input = inputRef.current;
    const layer = contentRef.current;
    if (input && layer) layer.style.transform = `translateX(${-input.scrollLeft}px)`;
  }, []);
  useLayoutEffect(syncScroll, [value, syncScroll]);

  // A text this field rewrites itself (closed or collapsed braces, a picked name) goes into the
  // input with its caret before the handler returns: the next key, however soon it comes, types at
  // that caret, and the render that follows finds the input already holding its value.
  const putText = useCallback(
    (text: string, at: number) => {
      const input = inputRef.current;
      if (!input) return;
      putInputText(input, text, at);
      syncScroll();
    },
    [syncScroll],
  );

  const isInside = (node: EventTarget | null) =>
    node instanceof Node && (!!wrapperRef.current?.contains(node) || !!dropdownRef.current?.contains(node));

  /** Puts a picked or created name into the text at the live selection. */
  const insert = useCallback(
    (name: string) => {
      const input = inputRef.current;
      const text = input?.value ?? valueRef.current;
      const start = input?.selectionStart ?? lastSelection.current.start;
      const end = input?.selectionEnd ?? lastSelection.current.end;
      const r = insertVariableRef(text, name, start, end);
      if (!r) return;
      history.record(r.value, r.cursor, false);
      setOpen(false);
      setPinned(null);
      setCaret(r.cursor);
      lastSelection.current = { start: r.cursor, end: r.cursor };
      justInserted.current = true;
      putText(r.value, r.cursor);
      window.setTimeout(() => {
        justInserted.current = false;
      }, 0);
    },
    [history, putText],
  );

  const rememberSelection = (input: HTMLInputElement) => {
    const start = input.selectionStart ?? input.value.length;
    lastSelection.current = { start, end: input.selectionEnd ?? start };
    setCaret(start);
    return start;
  };

  const handleChange = (e: ChangeEvent<HTMLInputElement>) => {
    const input = e.target;
    const text = input.value;
    const at = rememberSelection(input);
    const r = autoCloseBraces(text, at, valueRef.current);
    if (r?.openSuggestions) {
      putText(r.value, r.cursor);
      history.record(r.value, r.cursor, false);
      setCaret(r.cursor);
      setHighlighted(0);
      setOpen(true);
      return;
    }
    const next = r ? r.value : text;
    const c = Math.min(at, next.length);
    if (r) putText(next, c);
    setCaret(c);
    if (partialRefBefore(next, c)) {
      setHighlighted(0);
      setOpen(true);
    } else if (!hover && openPopoverOnFocus) {
      setOpen(variableRefAt(next, c, lookup) !== null);
    } else if (!variableRefAt(next, c, lookup)) {
      setOpen(false);
    }
    history.record(next, c);
  };

  const handleKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (history.handleKeyDown(e)) return;
    if (content?.mode === 'suggest') {
      if (isEnterKey(e) && isModKeyPressed(e)) return;
      const n = suggestions.length;
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        if (n > 0) setHighlighted((highlightIndex + (e.key === 'ArrowDown' ? 1 : n - 1)) % n);
        return;
      }
      if (isEnterKey(e) || e.key === 'Tab') {
        if (n > 0) {
          e.preventDefault();
          insert((suggestions[highlightIndex] ?? suggestions[0]).name);
        } else if (canAdd) {
          e.preventDefault();
          addFieldRef.current?.focus();
        }
        return;
      }
      if (e.key === 'Escape') {
        e.preventDefault();
        setOpen(false);
        return;
      }
    }
    if (isEnterKey(e)) {
      onEnter?.();
      return;
    }
    if (e.key === 'Escape' && content) {
      setOpen(false);
      setPinned(null);
    }
  };

  // The engine repeats a mouse move at the same spot when the text changes under a resting mouse;
  // only a real move may pin a reference, or typing past the mouse would open a popover and lose
  // the keys that follow to its edit field.
  const lastMouse = useRef<{ x: number; y: number } | null>(null);
  const handleMouseMove = (e: MouseEvent<HTMLInputElement>) => {
    const last = lastMouse.current;
    lastMouse.current = { x: e.clientX, y: e.clientY };
    if (last && last.x === e.clientX && last.y === e.clientY) return;
    if (!hover || readOnly || justInserted.current) return;
    const input = e.currentTarget;
    if (partialRefBefore(input.value, caret)) return;
    schedulePin(variableRefAt(input.value, positionUnderMouse(input, e.clientX), lookup));
  };

  const handleMouseLeave = (e: MouseEvent<HTMLInputElement>) => {
    lastMouse.current = null;
    clearTimer('hover');
    if (!pinned) hoverKeyRef.current = '';
    if (!isInside(e.relatedTarget)) startClose();
  };

  const handleClick = (e: MouseEvent<HTMLInputElement>) => {
    const input = e.currentTarget;
    if (e.detail > 1) {
      clearTimer('hover');
      hoverKeyRef.current = '';
      setPinned(null);
      setOpen(false);
      return;
    }
    const at = rememberSelection(input);
    const ref = variableRefAt(input.value, at, lookup);
    if (ref) {
      if (hover) schedulePin(ref);
      else setOpen(true);
    } else if (partialRefBefore(input.value, at)) {
      setHighlighted(0);
      setOpen(true);
    }
  };

  const handleSelect = (e: React.SyntheticEvent<HTMLInputElement>) => {
    const input = e.currentTarget;
    const at = rememberSelection(input);
    // A text set without an input event (an automation "clear", for one) would be put back by the
    // next render; it is taken as an edit instead. The field's own writes are known already.
    if (input.value !== history.knownValue()) history.record(input.value, at, false);
    syncScroll();
    if (!hover && openPopoverOnFocus && !justInserted.current && variableRefAt(input.value, at, lookup)) setOpen(true);
  };

  const handleFocus = (e: FocusEvent<HTMLInputElement>) => {
    cancelClose();
    if (hover || !openPopoverOnFocus || justInserted.current) return;
    const input = e.currentTarget;
    const at = input.selectionStart ?? input.value.length;
    if (partialRefBefore(input.value, at) || variableRefAt(input.value, at, lookup)) setOpen(true);
  };

  const handleBlur = (e: FocusEvent<HTMLElement>) => {
    if (isInside(e.relatedTarget)) return;
    if (open) startClose();
    onBlur?.();
  };

  const segments = useMemo(() => (highlighting ? highlightSegments(value) : []), [highlighting, value]);

  const dropdownContent = content ?? lastContent.current;

  return (
    <div ref={wrapperRef} className={`pm-var-input ${highlighting ? 'pm-env-input' : ''} ${className}`.trim()}>
      {highlighting ? (
        <div className={`pm-var-input__field ${inputClassName} pm-env-highlight-layer`.trim()} aria-hidden="true">
          <div ref={contentRef} className="pm-env-highlight-content">
            {value === '' ? (
              <span className="pm-env-ref-placeholder">{placeholder}</span>
            ) : (
              segments.map((s, i) =>
                s.kind === 'plain' ? (
                  <span key={i} className="pm-env-ref-plain">
                    {s.text}
                  </span>
                ) : (
                  <span
                    key={i}
                    className={`pm-env-ref-${variableState(s.name, lookup)}`}
                    data-env-name={s.name}
                    data-env-start={s.start}
                    data-env-end={s.end}
                    title={variableRefTooltip(s.name, lookup, hover)}
                  >
                    {s.text}
                  </span>
                ),
              )
            )}
          </div>
        </div>
      ) : null}
      <input
        ref={inputRef}
        id={id}
        type={type}
        className={`pm-var-input__field ${inputClassName} ${highlighting ? 'pm-env-input-mirror' : ''}`.trim()}
        value={value}
        placeholder={highlighting ? undefined : placeholder}
        readOnly={readOnly}
        spellCheck={false}
        autoComplete="off"
        aria-label={ariaLabel}
        aria-expanded={highlighting ? visible : undefined}
        onChange={handleChange}
        onKeyDown={handleKeyDown}
        onBlur={handleBlur}
        onFocus={handleFocus}
        onClick={handleClick}
        onSelect={handleSelect}
        onScroll={syncScroll}
        onKeyUp={syncScroll}
        onMouseMove={handleMouseMove}
        onMouseLeave={handleMouseLeave}
      />
      {shown && dropdownContent ? (
        <VariableDropdown
          ref={dropdownRef}
          addFieldRef={addFieldRef}
          content={dropdownContent}
          display={display}
          position={position}
          deferred={deferBackendSync}
          onDeferredEnvSave={onDeferredEnvSave}
          onHighlight={setHighlighted}
          onPick={insert}
          onCloseAndFocus={closeAndFocus}
          onMouseEnter={cancelClose}
          onMouseLeave={(e) => {
            if (hover) {
              setPinned(null);
              hoverKeyRef.current = '';
            }
            if (!isInside(e.relatedTarget)) startClose();
          }}
          onFocusInside={cancelClose}
          onBlurInside={handleBlur}
        />
      ) : null}
    </div>
  );
}

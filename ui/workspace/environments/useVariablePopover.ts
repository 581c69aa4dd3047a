// The variable dropdown's life in a field: it enters, stays open and leaves on timers, follows the
// input on scroll and resize, and a reference under a resting mouse pins it after a short delay.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import type { DropdownPosition } from './VariableDropdown';
import { dropdownPositionFor } from './textMeasure';
import type { VariableRef } from './variableText';

const HOVER_DELAY_MS = 200;
const CLOSE_DELAY_HOVER_MS = 320;
const CLOSE_DELAY_CLICK_MS = 220;
const LEAVE_MS = 180;

type Display = 'absent' | 'entering' | 'open' | 'leaving';

const refKey = (r: Pick<VariableRef, 'name' | 'start' | 'end'> | null) => (r ? `${r.name}:${r.start}:${r.end}` : '');

export function useVariablePopover({
  inputRef,
  visible,
  hover,
  chosen,
  suggestionCount,
  value,
  caret,
  setOpen,
  setPinned,
}: {
  inputRef: RefObject<HTMLInputElement | null>;
  /** Whether the dropdown has something to show now. */
  visible: boolean;
  hover: boolean;
  chosen: VariableRef | null;
  suggestionCount: number;
  value: string;
  caret: number;
  setOpen: (open: boolean) => void;
  setPinned: (ref: VariableRef | null) => void;
}) {
  const [display, setDisplay] = useState<Display>('absent');
  const displayRef = useRef(display);
  displayRef.current = display;
  const [position, setPosition] = useState<DropdownPosition>({ top: 0, left: 0, width: 280 });

  const hoverKey = useRef('');
  const timers = useRef<{ hover?: number; close?: number; remove?: number }>({});

  const clearTimer = useCallback((name: 'hover' | 'close' | 'remove') => {
    const t = timers.current[name];
    if (t !== undefined) window.clearTimeout(t);
    timers.current[name] = undefined;
  }, []);
  useEffect(
    () => () => {
      clearTimer('hover');
      clearTimer('close');
      clearTimer('remove');
    },
    [clearTimer],
  );

  // Entering, open, leaving, absent.
  useLayoutEffect(() => {
    if (visible) {
      clearTimer('remove');
      setDisplay((d) => (d === 'absent' ? 'entering' : 'open'));
    } else if (displayRef.current !== 'absent') {
      setDisplay('leaving');
      clearTimer('remove');
      timers.current.remove = window.setTimeout(() => setDisplay('absent'), LEAVE_MS);
    }
  }, [visible, clearTimer]);
  useEffect(() => {
    if (display !== 'entering') return;
    const frame = requestAnimationFrame(() => setDisplay('open'));
    return () => cancelAnimationFrame(frame);
  }, [display]);

  const shown = display !== 'absent';
  const chosenKey = refKey(chosen);
  const reposition = useCallback(() => {
    const input = inputRef.current;
    if (input) setPosition(dropdownPositionFor(input));
  }, [inputRef]);
  useLayoutEffect(() => {
    if (shown) reposition();
  }, [shown, reposition, suggestionCount, value, caret, chosenKey]);
  useEffect(() => {
    if (!shown) return;
    window.addEventListener('scroll', reposition, true);
    window.addEventListener('resize', reposition);
    return () => {
      window.removeEventListener('scroll', reposition, true);
      window.removeEventListener('resize', reposition);
    };
  }, [shown, reposition]);

  const startClose = useCallback(() => {
    clearTimer('close');
    timers.current.close = window.setTimeout(
      () => {
        setOpen(false);
        setPinned(null);
        hoverKey.current = '';
      },
      hover ? CLOSE_DELAY_HOVER_MS : CLOSE_DELAY_CLICK_MS,
    );
  }, [hover, clearTimer, setOpen, setPinned]);
  const cancelClose = useCallback(() => clearTimer('close'), [clearTimer]);

  const closeAndFocus = useCallback(() => {
    setOpen(false);
    setPinned(null);
    hoverKey.current = '';
    inputRef.current?.focus();
  }, [inputRef, setOpen, setPinned]);

  const schedulePin = (ref: VariableRef | null) => {
    if (!ref) {
      clearTimer('hover');
      hoverKey.current = '';
      setPinned(null);
      return;
    }
    const key = refKey(ref);
    cancelClose();
    if (key === hoverKey.current) return;
    hoverKey.current = key;
    clearTimer('hover');
    timers.current.hover = window.setTimeout(() => {
      if (hoverKey.current !== key) return;
      setPinned(ref);
      setOpen(true);
    }, HOVER_DELAY_MS);
  };

  return {
    display,
    shown,
    position,
    hoverKeyRef: hoverKey,
    clearTimer,
    startClose,
    cancelClose,
    closeAndFocus,
    schedulePin,
  };
}

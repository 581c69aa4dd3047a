// Where things are in a single-line input: the character under the mouse, and the place below (or
// above) it for the variable dropdown.
import type { DropdownPosition } from './VariableDropdown';

let measureContext: CanvasRenderingContext2D | null | undefined;
function textContext(): CanvasRenderingContext2D | null {
  if (measureContext === undefined) {
    try {
      measureContext = document.createElement('canvas').getContext('2d');
    } catch {
      measureContext = null;
    }
  }
  return measureContext;
}

/** The text position under the mouse, measured in the input's own font; -1 past the text's end. */
export function positionUnderMouse(input: HTMLInputElement, clientX: number): number {
  const ctx = textContext();
  if (!ctx) return input.selectionStart ?? 0;
  const style = getComputedStyle(input);
  const rect = input.getBoundingClientRect();
  const left = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.borderLeftWidth) || 0);
  const x = Math.max(0, clientX - rect.left - left) + input.scrollLeft;
  ctx.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const text = input.value;
  // Prefix widths only grow: the first prefix wider than x, found by halving.
  let lo = 1;
  let hi = text.length;
  let first = text.length + 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (ctx.measureText(text.slice(0, mid)).width > x) {
      first = mid;
      hi = mid - 1;
    } else lo = mid + 1;
  }
  // Past the end of the text the mouse is over no character, so over no reference either.
  return first > text.length ? -1 : first - 1;
}

export function dropdownPositionFor(input: HTMLElement): DropdownPosition {
  const r = input.getBoundingClientRect();
  const width = Math.max(r.width, 280);
  const below = window.innerHeight - r.bottom;
  const top = below < 280 && r.top > 296 ? r.top - 284 : r.bottom + 4;
  const left = Math.max(8, Math.min(r.left, window.innerWidth - 8 - width));
  return { top, left, width };
}

/**
 * Writes text and caret into a field at once, so a key typed right after lands at that caret; the
 * render that follows finds the value already in place.
 */
export function putInputText(input: HTMLInputElement, text: string, caret: number): void {
  if (input.value !== text) input.value = text;
  if (document.activeElement !== input) input.focus();
  try {
    input.setSelectionRange(caret, caret);
  } catch {
    // Input types without a selection.
  }
}

import { CODE_EDITOR_SELECTOR } from '../common/keyboard';

// Stand-in for the request editor's helper: takes the text selection and focus away from the
// editors.
export function clearEditorSelection(): void {
  window.getSelection()?.removeAllRanges();
  const active = document.activeElement;
  if (active instanceof HTMLElement) active.blur();
  document.querySelectorAll<HTMLElement>(`${CODE_EDITOR_SELECTOR} [contenteditable]`).forEach((el) => el.blur());
}

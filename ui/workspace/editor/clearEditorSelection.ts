import { forEachEditor } from './editorRegistry';

/** Takes the text selection and focus away from the page's fields and from every code editor. */
export function clearEditorSelection(): void {
  if (typeof window === 'undefined') return;
  window.getSelection()?.removeAllRanges();
  const active = document.activeElement;
  if (active instanceof HTMLElement && active !== document.body) active.blur();
  forEachEditor((editor) => editor.clearSelection());
}

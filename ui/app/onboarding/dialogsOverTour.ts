// A dialog that opens while the tour shows is drawn above the tour (onboarding.css) and keeps the
// keys. The tour listens on the window: Escape skips it, the arrows move it and Tab is held inside
// its popover. While a dialog is open, key events stop at the document, before the window.
const OPEN_DIALOG = 'body > [role="dialog"]:not(.driver-popover)';

function dialogOpen(): boolean {
  return document.querySelector(OPEN_DIALOG) !== null;
}

/** Keeps the keys of open dialogs from the tour while `tourShows`; gives the remover. */
export function keepDialogKeysFromTour(tourShows: () => boolean): () => void {
  // Keys pressed inside a dialog are let go after it may have closed (Escape closes it on the press).
  const held = new Set<string>();
  const onKeyDown = (e: KeyboardEvent) => {
    if (!tourShows() || !dialogOpen()) return;
    held.add(e.code || e.key);
    e.stopPropagation();
  };
  const onKeyUp = (e: KeyboardEvent) => {
    if (held.delete(e.code || e.key) || (tourShows() && dialogOpen())) e.stopPropagation();
  };
  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('keyup', onKeyUp);
  return () => {
    document.removeEventListener('keydown', onKeyDown);
    document.removeEventListener('keyup', onKeyUp);
  };
}

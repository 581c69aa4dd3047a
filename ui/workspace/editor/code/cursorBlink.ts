// The cursor blinks by a timer that hides and shows it every 600 ms rather than by the editor's
// CSS animation, which the web view runs as a composited animation: without a GPU that kept the
// compositor redrawing the whole window every frame while an editor had focus (about 40 % of a
// core, and a key's frame waited behind those frames). Now only each blink draws a frame.
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';

/** Half of the blink: shown this long, then hidden this long, as the animation did. */
export const CURSOR_BLINK_HALF_MS = 600;

const OFF = 'cm-cursorLayer--off';

class CursorBlink {
  private timer: ReturnType<typeof setInterval> | undefined;

  constructor(private readonly view: EditorView) {
    this.restart();
  }

  update(update: ViewUpdate) {
    if (update.selectionSet || update.docChanged || update.focusChanged) this.restart();
  }

  destroy() {
    clearInterval(this.timer);
  }

  /** Shown at once after a move or a key, then blinking while the editor has focus. */
  private restart() {
    clearInterval(this.timer);
    this.timer = undefined;
    const layer = this.layer();
    layer?.classList.remove(OFF);
    if (layer && this.view.hasFocus) this.timer = setInterval(() => layer.classList.toggle(OFF), CURSOR_BLINK_HALF_MS);
  }

  private layer(): HTMLElement | null {
    return this.view.scrollDOM.querySelector<HTMLElement>(':scope > .cm-cursorLayer');
  }
}

export const timedCursorBlink = [
  EditorView.theme({
    '&.cm-focused > .cm-scroller > .cm-cursorLayer': { animation: 'none !important' },
    [`.${OFF}`]: { visibility: 'hidden' },
  }),
  ViewPlugin.fromClass(CursorBlink),
];

import { EditorState } from '@codemirror/state';
import { drawSelection, EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CURSOR_BLINK_HALF_MS, timedCursorBlink } from './cursorBlink';

let view: EditorView;
const hidden = () => view.scrollDOM.querySelector('.cm-cursorLayer')!.classList.contains('cm-cursorLayer--off');

beforeEach(() => {
  vi.useFakeTimers();
  view = new EditorView({
    state: EditorState.create({ doc: '{"a": 1}', extensions: [drawSelection(), timedCursorBlink] }),
    parent: document.body,
  });
});

afterEach(() => {
  view.destroy();
  vi.useRealTimers();
});

describe('the editor cursor blink', () => {
  it('blinks only while the editor has focus, and shows again at once after a key or a move', () => {
    vi.spyOn(view, 'hasFocus', 'get').mockReturnValue(true);
    view.dispatch({ selection: { anchor: 1 } });
    expect(hidden()).toBe(false);
    vi.advanceTimersByTime(CURSOR_BLINK_HALF_MS);
    expect(hidden()).toBe(true);
    vi.advanceTimersByTime(CURSOR_BLINK_HALF_MS);
    expect(hidden()).toBe(false);
    vi.advanceTimersByTime(CURSOR_BLINK_HALF_MS);
    expect(hidden()).toBe(true);

    view.dispatch({ changes: { from: 1, insert: 'x' } });
    expect(hidden()).toBe(false);
    vi.advanceTimersByTime(CURSOR_BLINK_HALF_MS - 1);
    expect(hidden()).toBe(false);

    vi.spyOn(view, 'hasFocus', 'get').mockReturnValue(false);
    view.dispatch({ selection: { anchor: 2 } });
    vi.advanceTimersByTime(CURSOR_BLINK_HALF_MS * 5);
    expect(hidden()).toBe(false);
  });

  it('leaves no timer behind once the editor is gone', () => {
    vi.spyOn(view, 'hasFocus', 'get').mockReturnValue(true);
    view.dispatch({ selection: { anchor: 1 } });
    view.destroy();
    expect(vi.getTimerCount()).toBe(0);
  });
});

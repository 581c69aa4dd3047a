import { cleanup, render, waitFor } from '@testing-library/react';
import { forEachDiagnostic } from '@codemirror/lint';
import type { EditorState } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { scaled } from '../../testTiming';
import { CodeEditor } from './CodeEditor';
import { clearEditorSelection } from './clearEditorSelection';

afterEach(cleanup);

function diagnosticCount(state: EditorState): number {
  let n = 0;
  forEachDiagnostic(state, () => n++);
  return n;
}

async function mount(props: Partial<React.ComponentProps<typeof CodeEditor>> = {}) {
  let view: EditorView | undefined;
  const onChange = vi.fn();
  const utils = render(
    <CodeEditor
      value='{"a": 1}'
      language="json"
      height={200}
      onChange={onChange}
      onMount={(v) => (view = v)}
      {...props}
    />,
  );
  await waitFor(() => expect(view).toBeDefined(), { timeout: scaled(15_000) });
  return { ...utils, view: view as EditorView, onChange };
}

function press(target: Element, init: KeyboardEventInit) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

describe('CodeEditor', () => {
  it('Mod+Enter sends when a send handler is given, and Mod+S passes through', async () => {
    const onSend = vi.fn();
    const { view } = await mount({ editorShortcuts: { onSend } });
    expect(press(view.contentDOM, { key: 'Enter', code: 'Enter', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(onSend).toHaveBeenCalledTimes(1);
    expect(press(view.contentDOM, { key: 's', code: 'KeyS', ctrlKey: true }).defaultPrevented).toBe(false);
  });

  it('Mod+Enter without a send handler is left alone', async () => {
    const { view } = await mount({ options: { readOnly: true } });
    const seen = vi.fn();
    window.addEventListener('keydown', seen);
    try {
      press(view.contentDOM, { key: 'Enter', code: 'Enter', ctrlKey: true });
      expect(seen).toHaveBeenCalled();
    } finally {
      window.removeEventListener('keydown', seen);
    }
  });

  it('Shift+Alt+F hands the current text to the format handler', async () => {
    const onFormat = vi.fn();
    const { view, onChange } = await mount({ editorShortcuts: { onFormat } });
    view.dispatch({ changes: { from: view.state.doc.length, insert: ' ' } });
    press(view.contentDOM, { key: 'F', code: 'KeyF', shiftKey: true, altKey: true });
    expect(onFormat).toHaveBeenCalledWith('{"a": 1} ');
    expect(onChange).toHaveBeenCalledWith('{"a": 1} ');
  });

  it('reports typing, ignores its own value coming back and takes a new value from outside', async () => {
    const { view, onChange, rerender } = await mount();
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: '[1' } });
    view.dispatch({ changes: { from: 2, insert: ']' } });
    // Handed over once the frame showing the edits is painted, both edits together.
    expect(onChange).not.toHaveBeenCalled();
    await waitFor(() => expect(onChange).toHaveBeenLastCalledWith('[1]'));
    rerender(<CodeEditor value="[1]" language="json" onChange={onChange} />);
    expect(view.state.doc.toString()).toBe('[1]');
    rerender(<CodeEditor value='{"b": 2}' language="json" onChange={onChange} />);
    expect(view.state.doc.toString()).toBe('{"b": 2}');
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('hands typed text over at once when the editor loses the focus', async () => {
    const { view, onChange } = await mount();
    view.dispatch({ changes: { from: 0, insert: ' ' } });
    view.contentDOM.dispatchEvent(new FocusEvent('blur'));
    expect(onChange).toHaveBeenCalledWith(' {"a": 1}');
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('F1 opens the command palette of the editor commands', async () => {
    const { view } = await mount();
    press(view.contentDOM, { key: 'F1', code: 'F1' });
    const palette = view.dom.querySelector('.pm-cm-palette');
    expect(palette).not.toBeNull();
    const labels = [...palette!.querySelectorAll('[role=option] span')].map((n) => n.textContent);
    expect(labels).toContain('Format Document');
    expect(labels).toContain('Find and Replace');
  });

  it('clearEditorSelection collapses the selection', async () => {
    const { view } = await mount();
    view.dispatch({ selection: { anchor: 0, head: 4 } });
    clearEditorSelection();
    expect(view.state.selection.main.empty).toBe(true);
  });

  it('marks a JSON fault after a change and clears it once the text reads again, comments allowed', async () => {
    const { view } = await mount({ value: '{"a": 1, // note\n}' });
    const marked = () => diagnosticCount(view.state);
    await waitFor(() => expect(marked()).toBe(0), { timeout: scaled(5_000) });
    view.dispatch({ changes: { from: 1, insert: '#' } });
    await waitFor(() => expect(marked()).toBe(1), { timeout: scaled(5_000) });
    view.dispatch({ changes: { from: 1, to: 2 } });
    await waitFor(() => expect(marked()).toBe(0), { timeout: scaled(5_000) });
  });
});

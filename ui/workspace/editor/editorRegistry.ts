// The mounted code editors, known to the light part of the editor so that the page can act on all
// of them without loading the editor's code: take selection and focus away, and hand pending text
// to its owner before a window shortcut reads the tab.

export interface EditorHandle {
  /** Drops the editor's selection and focus. */
  clearSelection: () => void;
  /** Reports text typed but not yet handed to the owner. */
  flush: () => void;
  /** Whether the node lies inside this editor. */
  contains: (node: Node) => boolean;
}

const editors = new Set<EditorHandle>();

export function registerEditor(handle: EditorHandle): () => void {
  editors.add(handle);
  return () => {
    editors.delete(handle);
  };
}

export function forEachEditor(fn: (handle: EditorHandle) => void): void {
  for (const handle of [...editors]) fn(handle);
}

export function flushAllEditors(): void {
  forEachEditor((e) => e.flush());
}

// Large documents hand their text over after a pause in typing. A shortcut of the window (save,
// send) must see the latest text, so pending text is handed over before any listener of the page
// runs: this listener is added when the module loads, ahead of every one added by a component.
if (typeof window !== 'undefined') {
  window.addEventListener(
    'keydown',
    (e) => {
      if (!(e.ctrlKey || e.metaKey) || !(e.target instanceof Node)) return;
      const target = e.target;
      forEachEditor((editor) => {
        if (editor.contains(target)) editor.flush();
      });
    },
    true,
  );
}

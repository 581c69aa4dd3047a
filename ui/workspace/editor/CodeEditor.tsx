// The shared code editor. Its code is a separate chunk of our own assets, loaded on first use, so
// the initial script stays small; until it arrives a quiet box of the same size stands in.

import { lazy, Suspense } from 'react';
import type { CodeEditorProps } from './codeEditorTypes';
import './editorRegistry';
import './codeEditor.css';

export type { CodeEditorOptions, CodeEditorProps, EditorShortcuts } from './codeEditorTypes';

const CodeMirrorEditor = lazy(() => import('./code/CodeMirrorEditor'));

/** Starts loading the editor's code ahead of its first display. */
export function preloadCodeEditor(): void {
  void import('./code/CodeMirrorEditor');
}

export function CodeEditor(props: CodeEditorProps) {
  const height = typeof props.height === 'number' ? `${props.height}px` : (props.height ?? '100%');
  return (
    <Suspense
      fallback={
        <div
          className={`pm-code-editor pm-code-editor--loading ${props.className ?? ''}`.trim()}
          style={{ height }}
          aria-busy="true"
        />
      }
    >
      <CodeMirrorEditor {...props} />
    </Suspense>
  );
}

// Stand-in for the shared code editor until it lands: CodeMirror with the same inputs, the JSON
// language when asked for, wrapping on, read-only when no change handler is given.
import { json } from '@codemirror/lang-json';
import { EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import CodeMirror from '@uiw/react-codemirror';
import { useMemo } from 'react';

export type CodeEditorProps = {
  value: string;
  language?: string;
  height?: string | number;
  options?: { readOnly?: boolean; [option: string]: unknown };
  onChange?: (value: string) => void;
  beforeMount?: (component: unknown) => void;
  onMount?: (component: unknown, editor: unknown) => void;
  editorShortcuts?: { onFormat?: () => void; onSend?: () => void };
};

export function CodeEditor({ value, language, height = '100%', options, onChange }: CodeEditorProps) {
  const readOnly = options?.readOnly === true || !onChange;
  const extensions = useMemo(() => {
    const list: Extension[] = [EditorView.lineWrapping];
    if (language === 'json') list.push(json());
    if (readOnly) list.push(EditorState.readOnly.of(true));
    return list;
  }, [language, readOnly]);
  const dark = typeof document !== 'undefined' && document.documentElement.classList.contains('dark');
  return (
    <CodeMirror
      className="pm-code-editor"
      value={value}
      height={typeof height === 'number' ? `${height}px` : height}
      theme={dark ? 'dark' : 'light'}
      editable={!readOnly}
      extensions={extensions}
      basicSetup={{ foldGutter: false, highlightActiveLine: !readOnly }}
      onChange={onChange}
    />
  );
}

import type { EditorView } from '@codemirror/view';

export interface CodeEditorOptions {
  readOnly?: boolean;
  wordWrap?: 'on' | 'off';
  lineNumbers?: 'on' | 'off';
  fontSize?: number;
  fontFamily?: string;
  /** JSON checking; on by default for JSON. */
  lint?: boolean;
  placeholder?: string;
  /** Accessible name of the text area. */
  ariaLabel?: string;
}

export interface EditorShortcuts {
  /** Shift+Alt+F; handed the editor's current text. */
  onFormat?: (text: string) => void;
  /** Mod+Enter. */
  onSend?: () => void;
}

export interface CodeEditorProps {
  value: string;
  /** "json" colours and checks JSON; anything else is plain text. */
  language?: string;
  height?: number | string;
  options?: CodeEditorOptions;
  onChange?: (value: string) => void;
  beforeMount?: () => void;
  onMount?: (view: EditorView) => void;
  editorShortcuts?: EditorShortcuts;
  className?: string;
}

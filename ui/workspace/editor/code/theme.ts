// The editor theme "pm-editor", drawn from the interface's theme variables at the moment it is
// built, over the built-in light or dark theme whose token colours it keeps.

import { defaultHighlightStyle, syntaxHighlighting } from '@codemirror/language';
import type { Extension } from '@codemirror/state';
import { Prec } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { oneDark } from '@codemirror/theme-one-dark';

interface Palette {
  background: string;
  activeLine: string;
  lineNumbers: string;
  activeLineNumber: string;
  indentGuide: string;
}

const fallbacks: Record<'dark' | 'light', Palette> = {
  dark: {
    background: '#1a1a1a',
    activeLine: '#212121',
    lineNumbers: '#777777',
    activeLineNumber: '#a0a0a0',
    indentGuide: '#3a3a3a',
  },
  light: {
    background: '#f3f4f6',
    activeLine: '#fafafa',
    lineNumbers: '#888888',
    activeLineNumber: '#5c5c5c',
    indentGuide: '#e0e0e0',
  },
};

export function isDarkDocument(): boolean {
  return typeof document !== 'undefined' && document.documentElement.classList.contains('dark');
}

function variable(style: CSSStyleDeclaration | null, name: string, fallback: string): string {
  const value = style?.getPropertyValue(name).trim() ?? '';
  return value !== '' ? value : fallback;
}

export const EDITOR_FONT_FAMILY = "'JetBrains Mono', 'Fira Code', monospace";

export function buildEditorTheme(fontSize = 13, fontFamily = EDITOR_FONT_FAMILY): Extension {
  const dark = isDarkDocument();
  const style = typeof document !== 'undefined' ? getComputedStyle(document.documentElement) : null;
  const f = fallbacks[dark ? 'dark' : 'light'];
  const p: Palette = {
    background: variable(style, '--pm-code-bg', f.background),
    activeLine: variable(style, '--pm-bg-2', f.activeLine),
    lineNumbers: variable(style, '--pm-text-dim', f.lineNumbers),
    activeLineNumber: variable(style, '--pm-text-muted', f.activeLineNumber),
    indentGuide: variable(style, '--pm-border', f.indentGuide),
  };
  const pmEditor = EditorView.theme(
    {
      '&': { backgroundColor: p.background, fontSize: `${fontSize}px`, height: '100%' },
      '.cm-scroller': { fontFamily, lineHeight: '1.5' },
      '.cm-content': { padding: '12px 0' },
      '.cm-gutters': { backgroundColor: p.background, color: p.lineNumbers, border: 'none' },
      '.cm-lineNumbers .cm-gutterElement': { minWidth: '3ch', padding: '0 8px 0 10px' },
      '.cm-activeLine': { backgroundColor: p.activeLine },
      '.cm-activeLineGutter': { backgroundColor: p.activeLine, color: p.activeLineNumber },
      '.cm-foldGutter .cm-gutterElement': { color: p.indentGuide },
      '&.cm-focused': { outline: 'none' },
    },
    { dark },
  );
  const base = dark ? oneDark : syntaxHighlighting(defaultHighlightStyle, { fallback: true });
  return [base, Prec.high(pmEditor)];
}

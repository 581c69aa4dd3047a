// The code editor itself, on CodeMirror 6. Loaded on first use as its own chunk of our assets.

import { autocompletion, closeBrackets, startCompletion } from '@codemirror/autocomplete';
import {
  defaultKeymap,
  history,
  historyKeymap,
  indentWithTab,
  redo,
  selectAll,
  toggleComment,
  undo,
} from '@codemirror/commands';
import { json, jsonLanguage } from '@codemirror/lang-json';
import { bracketMatching, foldAll, foldGutter, foldKeymap, indentOnInput, unfoldAll } from '@codemirror/language';
import { linter, type Diagnostic } from '@codemirror/lint';
import {
  gotoLine,
  highlightSelectionMatches,
  openSearchPanel,
  search,
  searchKeymap,
  searchPanelOpen,
  selectNextOccurrence,
} from '@codemirror/search';
import { Annotation, Compartment, EditorState, type Extension } from '@codemirror/state';
import {
  EditorView,
  drawSelection,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
  placeholder as placeholderExt,
  tooltips,
} from '@codemirror/view';
import { useEffect, useLayoutEffect, useRef } from 'react';
import { nextFrame } from '../../../base/common/nextFrame';
import { prettyJsonText } from '../../../model';
import type { CodeEditorOptions, CodeEditorProps } from '../codeEditorTypes';
import { registerEditor } from '../editorRegistry';
import { commandPalette, openCommandPalette, type PaletteCommand } from './commandPalette';
import { timedCursorBlink } from './cursorBlink';
import { docText, docTextInSlices, knowDocText } from './docText';
import { checkRelaxedJson, checkRelaxedJsonInSlices, type JsonFault } from './relaxedJsonCheck';
import { editorShortcutFor, type EditorShortcutAction } from './shortcuts';
import { buildEditorTheme, isDarkDocument } from './theme';

/** Documents above this size hand their text to the owner after a pause in typing, not per key. */
export const LARGE_DOCUMENT_CHARS = 200_000;
const LARGE_DOCUMENT_PAUSE_MS = 300;

const fromOutside = Annotation.define<boolean>();

// ---- the shared theme, rebuilt two frames after a theme change and applied to every editor ----

const themeCompartment = new Compartment();
const liveViews = new Set<EditorView>();
let currentTheme: Extension | null = null;
let watchedDark: boolean | null = null;

function themeExtension(): Extension {
  if (!currentTheme) currentTheme = buildEditorTheme();
  return currentTheme;
}

function afterTwoFrames(fn: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(fn));
}

function rebuildThemeForAll(): void {
  currentTheme = buildEditorTheme();
  for (const view of liveViews) view.dispatch({ effects: themeCompartment.reconfigure(currentTheme) });
}

let themeObserver: MutationObserver | null = null;
function watchTheme(): void {
  if (themeObserver || typeof MutationObserver === 'undefined') return;
  watchedDark = isDarkDocument();
  themeObserver = new MutationObserver(() => {
    const dark = isDarkDocument();
    if (dark === watchedDark) return;
    watchedDark = dark;
    afterTwoFrames(rebuildThemeForAll);
  });
  themeObserver.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
}

// ---- JSON checking that allows comments and trailing commas ----

function diagnosticsOf(fault: JsonFault | null | undefined): Diagnostic[] {
  if (!fault) return [];
  return [{ from: fault.from, to: Math.max(fault.to, fault.from), severity: 'error', message: fault.message }];
}

/** Resolves once the frame after this moment has been drawn. */
function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

function relaxedJsonDiagnostics(view: EditorView): Diagnostic[] | Promise<Diagnostic[]> {
  const doc = view.state.doc;
  // A small document is checked after every change, once the frame that shows the change is
  // drawn: the key typed does not wait for its check.
  if (doc.length <= LARGE_DOCUMENT_CHARS)
    return afterNextFrame().then(() => (view.state.doc !== doc ? [] : diagnosticsOf(checkRelaxedJson(docText(doc)))));
  // A large document is read and checked in slices; an answer for an older version is not wanted.
  const stale = () => view.state.doc !== doc;
  return docTextInSlices(doc, stale)
    .then((text) => (text === undefined ? undefined : checkRelaxedJsonInSlices(text, stale)))
    .then(diagnosticsOf);
}

const jsonCommentTokens = jsonLanguage.data.of({ commentTokens: { line: '//', block: { open: '/*', close: '*/' } } });

function languageExtension(language: string | undefined, options: CodeEditorOptions, docLength: number): Extension {
  if (language !== 'json') return [];
  const checks =
    options.lint === false || options.readOnly
      ? []
      : linter(relaxedJsonDiagnostics, { delay: docLength > LARGE_DOCUMENT_CHARS ? 750 : 0 });
  return [json(), jsonCommentTokens, checks];
}

// ---- commands ----

function focusSearchField(view: EditorView, selector: string): void {
  const field = view.dom.querySelector<HTMLInputElement>(selector);
  if (field) {
    field.focus();
    field.select();
  }
}

function openFind(view: EditorView, field: 'search' | 'replace'): void {
  const selector = field === 'search' ? '.cm-search input[main-field]' : '.cm-search input[name=replace]';
  if (searchPanelOpen(view.state)) {
    focusSearchField(view, selector);
    return;
  }
  openSearchPanel(view);
  requestAnimationFrame(() => focusSearchField(view, selector));
}

function formatDocument(view: EditorView): void {
  const pretty = prettyJsonText(docText(view.state.doc));
  if (pretty === undefined) return;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: pretty }, userEvent: 'input.format' });
}

export default function CodeMirrorEditor(props: CodeEditorProps) {
  const { value, language, height, options = {}, className = '' } = props;
  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const lastKnown = useRef(value);
  const propsRef = useRef(props);
  const pendingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const compartments = useRef({
    language: new Compartment(),
    readOnly: new Compartment(),
    wrap: new Compartment(),
    gutter: new Compartment(),
    placeholder: new Compartment(),
  });
  useLayoutEffect(() => {
    propsRef.current = props;
  });

  // Creation, once per instance.
  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const c = compartments.current;
    const initial = propsRef.current;
    const opts = initial.options ?? {};
    initial.beforeMount?.();

    const cancelPending = () => {
      if (pendingTimer.current !== null) clearTimeout(pendingTimer.current);
      pendingTimer.current = null;
    };
    // Whether the user edited since the last hand-over: a flush of an untouched editor (a response
    // viewer's large text at every Send) then costs nothing.
    let edited = false;
    const emit = () => {
      cancelPending();
      const view = viewRef.current;
      if (!view || !edited) return;
      edited = false;
      const text = docText(view.state.doc);
      if (text === lastKnown.current) return;
      lastKnown.current = text;
      propsRef.current.onChange?.(text);
    };

    // A small document's text is handed over once the frame that shows the edit is painted, so
    // the owner's render (the tab's unsaved mark, the request's state) never holds that frame up;
    // edits before it go over together.
    let handOverQueued = false;
    const handOverAfterFrame = () => {
      if (handOverQueued) return;
      handOverQueued = true;
      void nextFrame().then(() => {
        handOverQueued = false;
        emit();
      });
    };

    // After a pause, the text of a large document is built in slices, then handed over; an edit
    // meanwhile starts the pause again. Either way a flush (send, save, blur) hands it over at once.
    const handOverInSlices = () => {
      pendingTimer.current = null;
      const doc = viewRef.current?.state.doc;
      if (!doc) return;
      const stale = () => viewRef.current?.state.doc !== doc;
      void docTextInSlices(doc, stale).then((text) => {
        if (text !== undefined && !stale()) emit();
      });
    };

    const run = (action: EditorShortcutAction, view: EditorView) => {
      const shortcuts = propsRef.current.editorShortcuts;
      switch (action) {
        case 'find':
          return openFind(view, 'search');
        case 'replace':
          return openFind(view, 'replace');
        case 'format':
          if (shortcuts?.onFormat) {
            emit();
            shortcuts.onFormat(docText(view.state.doc));
          } else formatDocument(view);
          return;
        case 'palette':
          return openCommandPalette(view);
        case 'send':
          emit();
          shortcuts?.onSend?.();
          return;
        case 'undo':
          return void undo(view);
        case 'redo':
          return void redo(view);
        case 'selectAll':
          return void selectAll(view);
        case 'addNextOccurrence':
          return void selectNextOccurrence(view);
        case 'gotoLine':
          return void gotoLine(view);
        case 'toggleComment':
          return void toggleComment(view);
        case 'suggest':
          return void startCompletion(view);
      }
    };

    const paletteCommands = (): PaletteCommand[] => [
      { label: 'Undo', shortcut: 'Ctrl+Z', run: (v) => run('undo', v) },
      { label: 'Redo', shortcut: 'Ctrl+Y', run: (v) => run('redo', v) },
      { label: 'Select All', shortcut: 'Ctrl+A', run: (v) => run('selectAll', v) },
      { label: 'Find', shortcut: 'Ctrl+F', run: (v) => run('find', v) },
      { label: 'Find and Replace', shortcut: 'Ctrl+H', run: (v) => run('replace', v) },
      { label: 'Go to Line', shortcut: 'Ctrl+G', run: (v) => run('gotoLine', v) },
      { label: 'Add Next Occurrence', shortcut: 'Ctrl+D', run: (v) => run('addNextOccurrence', v) },
      { label: 'Toggle Line Comment', shortcut: 'Ctrl+/', run: (v) => run('toggleComment', v) },
      { label: 'Format Document', shortcut: 'Shift+Alt+F', run: (v) => run('format', v) },
      { label: 'Trigger Suggest', shortcut: 'Ctrl+Space', run: (v) => run('suggest', v) },
      { label: 'Fold All', run: (v) => void foldAll(v) },
      { label: 'Unfold All', run: (v) => void unfoldAll(v) },
    ];

    const state = EditorState.create({
      doc: initial.value,
      extensions: [
        themeCompartment.of(themeExtension()),
        c.gutter.of(opts.lineNumbers === 'off' ? [] : [lineNumbers(), foldGutter(), highlightActiveLineGutter()]),
        c.wrap.of(opts.wordWrap === 'off' ? [] : EditorView.lineWrapping),
        c.readOnly.of(EditorState.readOnly.of(opts.readOnly === true)),
        c.language.of(languageExtension(initial.language, opts, initial.value.length)),
        c.placeholder.of(opts.placeholder ? placeholderExt(opts.placeholder) : []),
        history(),
        drawSelection(),
        timedCursorBlink,
        highlightActiveLine(),
        indentOnInput(),
        bracketMatching(),
        closeBrackets(),
        autocompletion(),
        highlightSelectionMatches(),
        search({ top: true }),
        tooltips({ position: 'fixed', parent: document.body }),
        commandPalette(paletteCommands),
        keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...foldKeymap, indentWithTab]),
        EditorView.contentAttributes.of(opts.ariaLabel ? { 'aria-label': opts.ariaLabel } : {}),
        EditorView.updateListener.of((update) => {
          if (!update.docChanged) return;
          if (update.transactions.some((tr) => tr.annotation(fromOutside))) return;
          edited = true;
          if (update.state.doc.length > LARGE_DOCUMENT_CHARS) {
            cancelPending();
            pendingTimer.current = setTimeout(handOverInSlices, LARGE_DOCUMENT_PAUSE_MS);
          } else {
            handOverAfterFrame();
          }
        }),
        EditorView.domEventHandlers({ blur: () => emit() }),
      ],
    });
    knowDocText(state.doc, initial.value);
    const view = new EditorView({ state, parent: host });
    viewRef.current = view;
    liveViews.add(view);
    watchTheme();
    // Once after the first display, in case the theme variables settled after creation.
    afterTwoFrames(() => {
      if (liveViews.has(view)) view.dispatch({ effects: themeCompartment.reconfigure(themeExtension()) });
    });

    const onKeyDown = (e: KeyboardEvent) => {
      if (!(e.target instanceof Node) || !view.dom.contains(e.target)) return;
      const inWidget = e.target instanceof Element && e.target.closest('.cm-panel, .cm-tooltip') !== null;
      const action = editorShortcutFor(e, { inWidget, hasOnSend: !!propsRef.current.editorShortcuts?.onSend });
      if (!action) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      run(action, view);
    };
    window.addEventListener('keydown', onKeyDown, true);

    const unregister = registerEditor({
      flush: emit,
      contains: (node) => view.dom.contains(node),
      clearSelection: () => {
        const head = view.state.selection.main.head;
        view.dispatch({ selection: { anchor: head } });
        view.contentDOM.blur();
      },
    });
    propsRef.current.onMount?.(view);

    return () => {
      emit();
      unregister();
      window.removeEventListener('keydown', onKeyDown, true);
      liveViews.delete(view);
      view.destroy();
      viewRef.current = null;
    };
  }, []);

  // A value from outside: ignored when known, remembered when the editor already shows it.
  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view || value === lastKnown.current) return;
    if (pendingTimer.current !== null) clearTimeout(pendingTimer.current);
    pendingTimer.current = null;
    lastKnown.current = value;
    if (docText(view.state.doc) === value) return;
    view.dispatch({
      changes: { from: 0, to: view.state.doc.length, insert: value },
      annotations: fromOutside.of(true),
    });
    knowDocText(view.state.doc, value);
  }, [value]);

  // Options that may change while the editor lives.
  const { readOnly, wordWrap, lineNumbers: gutter, lint, placeholder } = options;
  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const c = compartments.current;
    view.dispatch({
      effects: [
        c.readOnly.reconfigure(EditorState.readOnly.of(readOnly === true)),
        c.wrap.reconfigure(wordWrap === 'off' ? [] : EditorView.lineWrapping),
        c.gutter.reconfigure(gutter === 'off' ? [] : [lineNumbers(), foldGutter(), highlightActiveLineGutter()]),
        c.language.reconfigure(languageExtension(language, { readOnly, lint }, view.state.doc.length)),
        c.placeholder.reconfigure(placeholder ? placeholderExt(placeholder) : []),
      ],
    });
  }, [readOnly, wordWrap, gutter, lint, placeholder, language]);

  const style = { height: typeof height === 'number' ? `${height}px` : (height ?? '100%') };
  return <div ref={hostRef} className={`pm-code-editor ${className}`.trim()} style={style} />;
}

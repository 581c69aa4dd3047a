// F1: a small command palette of the editor's own commands, shown as a panel at the top of the
// editor. Type to filter, arrows to move, Enter to run, Escape to close.

import { Facet, StateEffect, StateField } from '@codemirror/state';
import { EditorView, showPanel, type Panel } from '@codemirror/view';

export interface PaletteCommand {
  label: string;
  shortcut?: string;
  run: (view: EditorView) => void;
}

const togglePalette = StateEffect.define<boolean>();

const paletteCommands = Facet.define<() => PaletteCommand[], () => PaletteCommand[]>({
  combine: (values) => values[0] ?? (() => []),
});

const paletteField = StateField.define<boolean>({
  create: () => false,
  update(open, tr) {
    for (const e of tr.effects) if (e.is(togglePalette)) open = e.value;
    return open;
  },
  provide: (field) =>
    showPanel.from(field, (open) => (open ? (view) => createPanel(view, view.state.facet(paletteCommands)()) : null)),
});

function createPanel(view: EditorView, commands: PaletteCommand[]): Panel {
  const dom = document.createElement('div');
  dom.className = 'pm-cm-palette';
  const input = document.createElement('input');
  input.className = 'pm-cm-palette__input';
  input.placeholder = 'Type a command';
  input.setAttribute('aria-label', 'Editor command');
  input.setAttribute('role', 'combobox');
  input.setAttribute('aria-expanded', 'true');
  const list = document.createElement('ul');
  list.className = 'pm-cm-palette__list';
  list.setAttribute('role', 'listbox');
  dom.append(input, list);

  let shown: PaletteCommand[] = commands;
  let highlighted = 0;

  const close = () => {
    view.dispatch({ effects: togglePalette.of(false) });
    view.focus();
  };
  const run = (command: PaletteCommand | undefined) => {
    if (!command) return;
    close();
    command.run(view);
  };
  const render = () => {
    list.replaceChildren(
      ...shown.map((command, index) => {
        const item = document.createElement('li');
        item.className = 'pm-cm-palette__item';
        item.setAttribute('role', 'option');
        item.setAttribute('aria-selected', String(index === highlighted));
        const label = document.createElement('span');
        label.textContent = command.label;
        item.append(label);
        if (command.shortcut) {
          const keys = document.createElement('kbd');
          keys.textContent = command.shortcut;
          item.append(keys);
        }
        item.addEventListener('mousedown', (e) => {
          e.preventDefault();
          run(command);
        });
        return item;
      }),
    );
    list.children[highlighted]?.scrollIntoView?.({ block: 'nearest' });
  };
  input.addEventListener('input', () => {
    const q = input.value.trim().toLowerCase();
    shown = commands.filter((c) => c.label.toLowerCase().includes(q));
    highlighted = 0;
    render();
  });
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (shown.length === 0) return;
      highlighted = (highlighted + (e.key === 'ArrowDown' ? 1 : shown.length - 1)) % shown.length;
      render();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      run(shown[highlighted]);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      close();
    }
  });
  input.addEventListener('blur', () => {
    // Clicking elsewhere closes the palette.
    setTimeout(() => {
      if (!dom.contains(document.activeElement) && view.state.field(paletteField, false)) {
        view.dispatch({ effects: togglePalette.of(false) });
      }
    }, 0);
  });
  render();
  return {
    dom,
    top: true,
    mount: () => input.focus(),
  };
}

/** The palette extension; `commands` is read each time the palette opens. */
export function commandPalette(commands: () => PaletteCommand[]) {
  return [paletteCommands.of(commands), paletteField];
}

export function openCommandPalette(view: EditorView): void {
  view.dispatch({ effects: togglePalette.of(true) });
}

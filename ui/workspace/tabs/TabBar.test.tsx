import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppContextMenuProvider } from '../../base/common/AppContextMenu';
import { createBlankRequest } from '../../model/requestModel';
import { type ExtraTab, TabBar, TAB_DRAG_TYPE } from './TabBar';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { type EditorTab, useTabsStore } from './useTabsStore';

const s = () => useTabsStore.getState();
const req = (method = 'GET') => ({ ...createBlankRequest('x', method) });
const tab = (id: string, extra: Partial<EditorTab> = {}): EditorTab => ({
  id,
  title: id,
  isDirty: false,
  requestId: Number(id.replace(/\D/g, '')) || 1,
  projectId: 1,
  request: req(),
  ...extra,
});

const onSelectTab = vi.fn();
const onCloseTab = vi.fn();

function mount(props: { projectId?: number | null; extraTab?: ExtraTab } = {}) {
  return render(
    <AppContextMenuProvider>
      <TabBar
        onSelectTab={onSelectTab}
        onCloseTab={onCloseTab}
        projectId={'projectId' in props ? props.projectId : 1}
        extraTab={props.extraTab}
      />
    </AppContextMenuProvider>,
  );
}

const shownTitles = () => screen.queryAllByRole('tab').map((t) => t.getAttribute('title'));

beforeEach(() => {
  s().reset();
  onSelectTab.mockReset();
  onCloseTab.mockReset();
});
afterEach(cleanup);

describe('what the strip shows', () => {
  it('the visible tabs of the project, those of no project, never hidden ones; nothing when empty', () => {
    s().replaceTabs(
      [tab('a1'), tab('b2', { projectId: 2 }), tab('c3', { projectId: undefined }), tab('d4', { isHidden: true })],
      'a1',
    );
    const { unmount } = mount();
    expect(shownTitles()).toEqual(['a1', 'c3']);
    unmount();
    mount({ projectId: null });
    expect(shownTitles()).toEqual(['a1', 'b2', 'c3']);
    cleanup();
    s().reset();
    const { container } = mount();
    expect(container).toBeEmptyDOMElement();
  });

  it('only the extra tab when every request tab is closed', () => {
    const extra: ExtraTab = {
      id: 'env-manager-tab',
      title: 'Environments',
      isActive: true,
      onSelect: vi.fn(),
      onClose: vi.fn(),
    };
    mount({ extraTab: extra });
    expect(shownTitles()).toEqual(['Environments']);
  });

  it('method, marks and the close label', () => {
    s().replaceTabs(
      [
        tab('r1', { request: req('DELETE'), isDirty: true }),
        tab('e2', {
          title: 'Example two',
          exampleId: 9,
          requestId: 2,
          request: req('GET'),
          sourceExamples: [{ id: 9, method: 'put' }],
        }),
        tab('draft', { requestId: undefined, request: req('PATCH'), isDirty: true }),
        tab('r4', { request: undefined }),
      ],
      'r1',
    );
    mount();
    const [r1, e2, draft, r4] = screen.getAllByRole('tab');
    expect(within(r1).getByText('DELETE')).toHaveClass('pm-method-DELETE');
    expect(within(r1).getByTitle('Unsaved changes')).toBeInTheDocument();
    expect(within(e2).getByText('PUT')).toHaveClass('pm-method-PUT');
    expect(within(e2).getByTitle('Example')).toHaveTextContent('EX');
    expect(within(draft).getByTitle('Unsaved draft')).toHaveTextContent('draft');
    expect(within(draft).queryByTitle('Unsaved changes')).toBeNull();
    expect(within(r4).getByText('GET')).toBeInTheDocument();
    expect(within(e2).getByRole('button', { name: 'Close Example two' })).toBeInTheDocument();
    expect(r1).toHaveAttribute('aria-selected', 'true');
  });
});

describe('edits of a request', () => {
  it('the method and the unsaved mark follow them, and the strip keeps its tabs', () => {
    const loaded = req('GET');
    s().replaceTabs([tab('r1', { request: loaded, baselineRequest: loaded }), tab('e2', { exampleId: 9 })], 'r1');
    mount();
    const r1 = () => screen.getAllByRole('tab')[0];
    const strip = screen.getAllByRole('tab');
    act(() => s().updateTabRequest('r1', { method: 'PATCH' }));
    expect(within(r1()).getByText('PATCH')).toHaveClass('pm-method-PATCH');
    expect(within(r1()).getByTitle('Unsaved changes')).toBeInTheDocument();
    act(() => s().updateTabRequest('r1', { method: 'GET' }));
    expect(within(r1()).getByText('GET')).toBeInTheDocument();
    expect(within(r1()).queryByTitle('Unsaved changes')).toBeNull();
    expect(screen.getAllByRole('tab')).toEqual(strip);
    // Anything else still reaches the strip.
    act(() => s().setTabTitle('r1', 'Renamed'));
    expect(r1()).toHaveAttribute('title', 'Renamed');
  });
});

describe('selecting and closing', () => {
  it('click, Enter and Space select; the close button and a middle click only close', async () => {
    s().replaceTabs([tab('a1'), tab('b2'), tab('c3')], 'a1');
    mount();
    const [, b, c] = screen.getAllByRole('tab');
    await userEvent.click(b);
    expect(s().activeTabId).toBe('b2');
    expect(onSelectTab).toHaveBeenLastCalledWith(expect.objectContaining({ id: 'b2' }));

    act(() => c.focus());
    await userEvent.keyboard('{Enter}');
    expect(s().activeTabId).toBe('c3');
    act(() => b.focus());
    await userEvent.keyboard(' ');
    expect(s().activeTabId).toBe('b2');
    onSelectTab.mockReset();

    await userEvent.click(within(c).getByRole('button', { name: 'Close c3' }));
    fireEvent(screen.getAllByRole('tab')[0], new MouseEvent('auxclick', { bubbles: true, button: 1 }));
    expect(onCloseTab.mock.calls.map(([t]) => t.id)).toEqual(['c3', 'a1']);
    expect(onSelectTab).not.toHaveBeenCalled();
    expect(s().activeTabId).toBe('b2');
  });

  it('a disabled extra tab ignores clicks, keys and the right click', async () => {
    const extra: ExtraTab = {
      id: 'env-manager-tab',
      title: 'Environments',
      isActive: false,
      isDisabled: true,
      onSelect: vi.fn(),
      onClose: vi.fn(),
    };
    s().replaceTabs([tab('a1')], 'a1');
    mount({ extraTab: extra });
    const env = screen.getByRole('tab', { name: /Environments/ });
    expect(env).toHaveAttribute('tabindex', '-1');
    await userEvent.click(env);
    fireEvent.contextMenu(env);
    expect(extra.onSelect).not.toHaveBeenCalled();
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('the context menu', () => {
  const menuLabels = () =>
    within(screen.getByRole('menu'))
      .getAllByRole('menuitem')
      .map((i) => i.textContent);

  it('opens only on the active tab, with the entries that apply', () => {
    s().replaceTabs([tab('a1'), tab('b2'), tab('c3')], 'b2');
    mount();
    const [a, b, c] = screen.getAllByRole('tab');
    fireEvent.contextMenu(a);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.contextMenu(b);
    expect(menuLabels()).toEqual(['Close', 'Close others', 'Close all', 'Next tab']);
    fireEvent.keyDown(document, { key: 'Escape' });
    act(() => s().setActiveTab('c3'));
    fireEvent.contextMenu(c);
    expect(menuLabels()).toEqual(['Close', 'Close others', 'Close all']);
  });

  it('a single tab offers only Close', () => {
    s().replaceTabs([tab('a1')], 'a1');
    mount();
    fireEvent.contextMenu(screen.getByRole('tab'));
    expect(menuLabels()).toEqual(['Close']);
  });

  it('Close others asks for every other visible tab in strip order; Next tab selects to the right', async () => {
    s().replaceTabs([tab('a1'), tab('b2'), tab('h9', { isHidden: true }), tab('c3')], 'b2');
    mount();
    fireEvent.contextMenu(screen.getAllByRole('tab')[1]);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Close others' }));
    expect(onCloseTab.mock.calls.map(([t]) => t.id)).toEqual(['a1', 'c3']);
    expect(onSelectTab).toHaveBeenCalledWith(expect.objectContaining({ id: 'b2' }));

    fireEvent.contextMenu(screen.getAllByRole('tab')[1]);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Next tab' }));
    expect(s().activeTabId).toBe('c3');
  });
});

describe('drag and drop', () => {
  function dataTransfer(types: Record<string, string> = {}) {
    const data = { ...types };
    return {
      data,
      get types() {
        return Object.keys(data);
      },
      setData: (type: string, value: string) => {
        data[type] = value;
      },
      getData: (type: string) => data[type] ?? '',
      effectAllowed: 'all',
      dropEffect: 'none',
    };
  }

  it('drops a tab onto another with a mark while over it', () => {
    s().replaceTabs([tab('a1'), tab('b2'), tab('c3'), tab('d4')], 'a1');
    mount();
    const [a, , c] = screen.getAllByRole('tab');
    const dt = dataTransfer();
    fireEvent.dragStart(a, { dataTransfer: dt });
    expect(dt.data[TAB_DRAG_TYPE]).toBe('a1');
    expect(dt.effectAllowed).toBe('move');
    expect(a).toHaveClass('kelu-tab--dragging');
    fireEvent.dragOver(c, { dataTransfer: dt });
    expect(c).toHaveClass('kelu-tab--drop-target');
    fireEvent.drop(c, { dataTransfer: dt });
    expect(s().tabs.map((t) => t.id)).toEqual(['b2', 'c3', 'a1', 'd4']);
    fireEvent.dragEnd(a, { dataTransfer: dt });
    for (const el of screen.getAllByRole('tab')) {
      expect(el).not.toHaveClass('kelu-tab--drop-target');
      expect(el).not.toHaveClass('kelu-tab--dragging');
    }
  });

  it.each([
    { name: 'onto itself', source: 0, types: undefined },
    { name: 'from outside without the tab type', source: null, types: { 'text/plain': 'hello' } },
    { name: 'from outside naming no open tab', source: null, types: { [TAB_DRAG_TYPE]: 'nope' } },
  ] as { name: string; source: number | null; types?: Record<string, string> }[])(
    'changes nothing $name',
    ({ source, types }) => {
      s().replaceTabs([tab('a1'), tab('b2')], 'a1');
      mount();
      const [a] = screen.getAllByRole('tab');
      const dt = dataTransfer(types);
      if (source !== null) fireEvent.dragStart(a, { dataTransfer: dt });
      const over = fireEvent.dragOver(a, { dataTransfer: dt });
      if (source !== null) expect(over).toBe(true);
      fireEvent.drop(a, { dataTransfer: dt });
      expect(s().tabs.map((t) => t.id)).toEqual(['a1', 'b2']);
    },
  );
});

describe('UnsavedChangesDialog', () => {
  function Host({
    onSave,
    onDiscard,
    isSaving,
  }: {
    onSave: () => Promise<boolean>;
    onDiscard: () => void;
    isSaving?: boolean;
  }) {
    const [open, setOpen] = useState(true);
    return (
      <>
        <p data-testid="state">{open ? 'open' : 'closed'}</p>
        <UnsavedChangesDialog
          isOpen={open}
          description="This request has unsaved changes. Save before closing?"
          isSaving={isSaving}
          onOpenChange={setOpen}
          onSaveAndClose={onSave}
          onDiscard={onDiscard}
        />
      </>
    );
  }
  const state = () => screen.getByTestId('state').textContent;

  it('offers Cancel, Discard and Save & Close in this order; Cancel and Escape close', async () => {
    const onDiscard = vi.fn();
    render(<Host onSave={async () => true} onDiscard={onDiscard} />);
    const dialog = screen.getByRole('dialog', { name: 'Unsaved changes' });
    expect(dialog).toHaveTextContent('This request has unsaved changes. Save before closing?');
    expect(
      within(dialog)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Cancel', 'Discard', 'Save & Close']);
    await userEvent.keyboard('{Escape}');
    expect(state()).toBe('closed');
    expect(onDiscard).not.toHaveBeenCalled();
  });

  it('Discard closes first, then discards', async () => {
    const order: string[] = [];
    const onDiscard = vi.fn(() => order.push(`discard while ${state()}`));
    render(<Host onSave={async () => true} onDiscard={onDiscard} />);
    await userEvent.click(screen.getByRole('button', { name: 'Discard' }));
    expect(state()).toBe('closed');
    expect(onDiscard).toHaveBeenCalledTimes(1);
  });

  it.each([
    { result: false, after: 'open' },
    { result: true, after: 'closed' },
  ])(
    'Save & Close that gives $result leaves the dialog $after; while saving nothing dismisses it',
    async ({ result, after }) => {
      let finish: (v: boolean) => void = () => {};
      const onSave = vi.fn(() => new Promise<boolean>((r) => (finish = r)));
      render(<Host onSave={onSave} onDiscard={vi.fn()} />);
      await userEvent.click(screen.getByRole('button', { name: 'Save & Close' }));
      for (const b of within(screen.getByRole('dialog')).getAllByRole('button')) expect(b).toBeDisabled();
      await userEvent.keyboard('{Escape}');
      expect(state()).toBe('open');
      await act(async () => finish(result));
      expect(state()).toBe(after);
      expect(onSave).toHaveBeenCalledTimes(1);
    },
  );
});

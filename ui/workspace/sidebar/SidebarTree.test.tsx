import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppContextMenuProvider } from '../../base/common/AppContextMenu';
import { fixtureTree } from '../../model/tree/treeFixture';
import type { TreeExpandedState } from '../../model/tree/types';
import { SidebarTree, type SidebarTreeProps } from './SidebarTree';
import { setTreeClipboard } from './treeClipboard';

const allOpen: TreeExpandedState = { 'project:1': true, 'folder:10': true, 'folder:11': true, 'folder:20': true };

function setup(over: Partial<SidebarTreeProps> = {}) {
  const props: SidebarTreeProps = {
    workspace: fixtureTree(),
    isLoading: false,
    isError: false,
    selection: null,
    expanded: allOpen,
    canPaste: false,
    canReorder: true,
    isSavingFolderOrder: () => false,
    onToggle: vi.fn(),
    onSelectProject: vi.fn(),
    onSelectFolder: vi.fn(),
    onSelectRequest: vi.fn(),
    onOpenExample: vi.fn(),
    onAddProject: vi.fn(),
    onRenameProject: vi.fn(),
    onRenameFolder: vi.fn(),
    onRenameRequest: vi.fn(),
    onRenameExample: vi.fn(),
    onTreeAction: vi.fn(),
    onQueueDelete: vi.fn(),
    onCopySelection: vi.fn(() => false),
    onPasteSelection: vi.fn(() => true),
    onMoveTreeItem: vi.fn(),
    onReorderRequests: vi.fn(),
    ...over,
  };
  const view = render(
    <AppContextMenuProvider>
      <SidebarTree {...props} />
    </AppContextMenuProvider>,
  );
  return { props, view };
}

const requestRow = (id: number) => document.querySelector(`.pm-tree-row--request[data-request-id="${id}"]`)!;
const folderRow = (id: number) => document.querySelector(`.pm-tree-row--folder[data-folder-id="${id}"]`)!;

let under: Element | null = null;
beforeEach(() => {
  under = null;
  (document as unknown as { elementsFromPoint: () => Element[] }).elementsFromPoint = () => (under ? [under] : []);
});
afterEach(() => {
  cleanup();
  setTreeClipboard(null);
});

function drag(from: Element, dx: number, dy: number, onto: Element | null) {
  const handle = from.querySelector('.pm-tree-drag-handle')!;
  fireEvent.pointerDown(handle, { button: 0, clientX: 100, clientY: 100 });
  under = onto;
  act(() => {
    window.dispatchEvent(new MouseEvent('pointermove', { clientX: 100 + dx, clientY: 100 + dy }));
  });
  const active = document.body.classList.contains('pm-tree-dnd-active');
  act(() => {
    window.dispatchEvent(new MouseEvent('pointerup', { clientX: 100 + dx, clientY: 100 + dy }));
  });
  return active;
}

describe('SidebarTree drag and drop', () => {
  it('a 5 px press is no drag; 6 px is, and a drop on another folder moves the request', () => {
    const { props } = setup();
    expect(drag(requestRow(200), 3, 4, folderRow(10))).toBe(false);
    expect(props.onMoveTreeItem).not.toHaveBeenCalled();
    expect(drag(requestRow(200), 0, 6, folderRow(10))).toBe(true);
    expect(props.onMoveTreeItem).toHaveBeenCalledWith(
      { kind: 'request', requestId: 200, folderId: 20 },
      { kind: 'folder', folderId: 10 },
    );
    expect(document.body.classList.contains('pm-tree-dnd-active')).toBe(false);
  });

  it.each([
    ['itself', 100, () => requestRow(100)],
    ['a project', 100, () => document.querySelector('.pm-tree-row--project')!],
    ['a request of another folder', 100, () => requestRow(200)],
    ['its own folder', 100, () => folderRow(10)],
  ])('a request dropped on %s does nothing', (_n, id, onto) => {
    const { props } = setup();
    drag(requestRow(id), 0, 10, onto());
    expect(props.onMoveTreeItem).not.toHaveBeenCalled();
    expect(props.onReorderRequests).not.toHaveBeenCalled();
  });

  it('a request dropped on a sibling is reordered to its place', () => {
    const { props } = setup();
    drag(requestRow(101), 0, 10, requestRow(100));
    expect(props.onReorderRequests).toHaveBeenCalledWith(10, [101, 100]);
  });

  it('a folder dropped on a request row of another folder moves into that folder', () => {
    const { props } = setup();
    drag(folderRow(20), 0, 10, requestRow(110));
    // The request row stands for its folder; the tree actions move the folder into folder 11.
    expect(props.onMoveTreeItem).toHaveBeenCalledWith(
      { kind: 'folder', folderId: 20 },
      { kind: 'request', requestId: 110, folderId: 11 },
    );
  });
});

describe('SidebarTree keys', () => {
  it('F2 in a text field does not rename; on the page it opens the selected row’s field', () => {
    setup({ selection: { kind: 'request', requestId: 100, folderId: 10 } });
    const outside = document.createElement('input');
    document.body.appendChild(outside);
    fireEvent.keyDown(outside, { key: 'F2', code: 'F2' });
    expect(document.querySelector('input.pm-tree-rename')).toBeNull();
    fireEvent.keyDown(document.body, { key: 'F2', code: 'F2' });
    expect(requestRow(100).querySelector('input.pm-tree-rename')).not.toBeNull();
    outside.remove();
  });

  it('commits a trimmed changed name with Enter, and Escape keeps the old one', () => {
    const { props } = setup();
    fireEvent.doubleClick(folderRow(20).querySelector('.pm-tree-row__name')!);
    const field = folderRow(20).querySelector('input')!;
    fireEvent.change(field, { target: { value: '  Payments ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(props.onRenameFolder).toHaveBeenCalledWith(20, 'Payments');
    fireEvent.doubleClick(folderRow(20).querySelector('.pm-tree-row__name')!);
    const again = folderRow(20).querySelector('input')!;
    fireEvent.change(again, { target: { value: 'Other' } });
    fireEvent.keyDown(again, { key: 'Escape' });
    expect(props.onRenameFolder).toHaveBeenCalledTimes(1);
  });

  it('Mod+V with an empty clipboard leaves the key alone', () => {
    const { props } = setup({ canPaste: false });
    const e = fireEvent.keyDown(document.body, { key: 'v', code: 'KeyV', ctrlKey: true });
    expect(e).toBe(true);
    expect(props.onPasteSelection).not.toHaveBeenCalled();
  });

  it('Delete queues the confirmation of the selected folder', () => {
    const { props } = setup({ selection: { kind: 'folder', folderId: 20 } });
    fireEvent.keyDown(document.body, { key: 'Delete', code: 'Delete' });
    expect(props.onQueueDelete).toHaveBeenCalledWith({
      kind: 'folder',
      folderId: 20,
      parent: { kind: 'project', projectId: 1 },
      name: 'Billing',
    });
  });
});

describe('SidebarTree search and states', () => {
  it('"inv" shows Billing with only Invoices, opens it, and makes drag handles inert', async () => {
    setup({ expanded: {} });
    fireEvent.change(screen.getByPlaceholderText('Search collection...'), { target: { value: 'inv' } });
    const names = await screen.findAllByText('Invoices');
    expect(names).toHaveLength(1);
    expect(document.querySelectorAll('.pm-tree-row--request')).toHaveLength(1);
    expect(requestRow(200).querySelector('.pm-tree-drag-handle--empty')).not.toBeNull();
  });

  it('each text of a search typed and erased shows its own rows', () => {
    setup({ expanded: {} });
    const input = screen.getByPlaceholderText('Search collection...');
    const names = () => [...document.querySelectorAll('.pm-tree-row__name')].map((n) => n.textContent);
    const steps: [string, string[]][] = [
      ['u', ['Accounts', 'Users', 'Admin', 'Audit log', 'List users', 'Create']],
      ['us', ['Accounts', 'Users', 'List users', 'Create']],
      ['user ', []],
      ['us', ['Accounts', 'Users', 'List users', 'Create']],
      ['au', ['Accounts', 'Users', 'Admin', 'Audit log']],
      ['', ['Accounts', 'Empty']],
    ];
    for (const [text, expected] of steps) {
      fireEvent.change(input, { target: { value: text } });
      expect(names(), text).toEqual(expected);
      expect(screen.queryByText('No matches in this workspace.') !== null, text).toBe(expected.length === 0);
    }
  });

  it('marks the selected row only, and follows a new selection', () => {
    const { props, view } = setup({ selection: { kind: 'request', requestId: 100, folderId: 10 } });
    const marked = () =>
      [...document.querySelectorAll('[data-active], [data-folder-active]')].map(
        (r) => r.getAttribute('data-request-id') ?? `folder ${r.getAttribute('data-folder-id')}`,
      );
    expect(marked()).toEqual(['100']);
    const again = (selection: SidebarTreeProps['selection']) =>
      view.rerender(
        <AppContextMenuProvider>
          <SidebarTree {...props} selection={selection} />
        </AppContextMenuProvider>,
      );
    again({ kind: 'request', requestId: 101, folderId: 10 });
    expect(marked()).toEqual(['101']);
    again({ kind: 'folder', folderId: 11 });
    expect(marked()).toEqual(['folder 11']);
    again(null);
    expect(marked()).toEqual([]);
  });

  it.each([
    [{ workspace: null }, 'No workspace selected.'],
    [{ isError: true, workspace: null }, 'Failed to load workspace.'],
    [{ workspace: { ...fixtureTree(), projects: [] } }, 'No projects yet.'],
  ])('shows %o as "%s"', (over, text) => {
    setup(over as Partial<SidebarTreeProps>);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('renders a window of a long list, not every row', () => {
    const tree = fixtureTree();
    tree.projects[0].folders[0].requests = Array.from({ length: 2000 }, (_, i) => ({ id: 1000 + i, name: `R${i}` }));
    setup({ workspace: tree, expanded: { 'project:1': true, 'folder:10': true } });
    const rendered = document.querySelectorAll('.pm-tree-row--request').length;
    expect(rendered).toBeGreaterThan(5);
    expect(rendered).toBeLessThan(200);
  });
});

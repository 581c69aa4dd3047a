import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppContextMenuProvider, ContextMenuArea, useAppContextMenu, type ContextMenuItem } from './AppContextMenu';

afterEach(cleanup);

const items: ContextMenuItem[] = [
  { key: 'rename', label: 'Rename', shortcut: 'F2' },
  { key: 'duplicate', label: 'Duplicate', shortcut: 'Ctrl+D', disabled: true },
  { key: 'delete', label: 'Delete', shortcut: 'Del', danger: true },
];

function Tree({ onAction }: { onAction: (key: string) => void }) {
  return (
    <AppContextMenuProvider>
      <ContextMenuArea items={items} onAction={onAction}>
        <div data-testid="row">row</div>
        <input aria-label="filter" />
      </ContextMenuArea>
      <div data-testid="list" style={{ overflow: 'auto' }}>
        list
      </div>
    </AppContextMenuProvider>
  );
}

const menu = () => screen.queryByRole('menu');

describe('application context menu', () => {
  it('opens on a right-click of the area and reports the chosen key', async () => {
    const onAction = vi.fn();
    render(<Tree onAction={onAction} />);
    const e = fireEvent.contextMenu(screen.getByTestId('row'), { clientX: 40, clientY: 50 });
    expect(e).toBe(false); // default prevented
    expect(menu()).toBeInTheDocument();
    expect(screen.getByRole('menuitem', { name: /Duplicate/ })).toBeDisabled();
    await userEvent.click(screen.getByRole('menuitem', { name: /Rename/ }));
    expect(onAction).toHaveBeenCalledWith('rename');
    expect(menu()).not.toBeInTheDocument();
  });

  it('leaves text fields their own menu', () => {
    render(<Tree onAction={vi.fn()} />);
    expect(fireEvent.contextMenu(screen.getByRole('textbox', { name: 'filter' }))).toBe(true);
    expect(menu()).not.toBeInTheDocument();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document.body, { key: 'Escape', code: 'Escape' })],
    ['a scroll of any list', () => fireEvent.scroll(screen.getByTestId('list'))],
    ['a pointer-down outside', () => fireEvent.pointerDown(screen.getByTestId('list'))],
    ['a window resize', () => fireEvent(window, new Event('resize'))],
  ])('closes on %s', (_name, act_) => {
    render(<Tree onAction={vi.fn()} />);
    fireEvent.contextMenu(screen.getByTestId('row'));
    expect(menu()).toBeInTheDocument();
    act(() => void act_());
    expect(menu()).not.toBeInTheDocument();
  });

  it('runs an item by its shortcut: Del only without modifiers, disabled items never', () => {
    const onAction = vi.fn();
    render(<Tree onAction={onAction} />);
    fireEvent.contextMenu(screen.getByTestId('row'));
    fireEvent.keyDown(document.body, { key: 'd', ctrlKey: true });
    fireEvent.keyDown(document.body, { key: 'Delete', shiftKey: true });
    expect(onAction).not.toHaveBeenCalled();
    const e = new KeyboardEvent('keydown', { key: 'Delete', bubbles: true, cancelable: true });
    act(() => void document.body.dispatchEvent(e));
    expect(e.defaultPrevented).toBe(true);
    expect(onAction).toHaveBeenCalledWith('delete');
    expect(menu()).not.toBeInTheDocument();
  });

  it('moves a menu opened near the right edge 8 px inside the window', () => {
    const rect = vi
      .spyOn(HTMLElement.prototype, 'getBoundingClientRect')
      .mockReturnValue({ width: 180, height: 120 } as DOMRect);
    try {
      render(<Tree onAction={vi.fn()} />);
      fireEvent.contextMenu(screen.getByTestId('row'), { clientX: window.innerWidth - 5, clientY: 20 });
      expect(menu()).toHaveStyle({ left: `${window.innerWidth - 180 - 8}px`, top: '20px' });
    } finally {
      rect.mockRestore();
    }
  });

  it('openAt with no items does nothing, and the hook needs the provider', () => {
    function Opener() {
      const { openAt } = useAppContextMenu();
      return <button onClick={() => openAt(1, 1, [], vi.fn())}>open</button>;
    }
    render(
      <AppContextMenuProvider>
        <Opener />
      </AppContextMenuProvider>,
    );
    fireEvent.click(screen.getByText('open'));
    expect(menu()).not.toBeInTheDocument();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Opener />)).toThrow('useAppContextMenu must be used within AppContextMenuProvider');
  });
});

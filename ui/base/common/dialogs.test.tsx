import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const toasts = vi.hoisted(() => ({ error: vi.fn() }));
vi.mock('sonner', () => ({ toast: { error: toasts.error } }));

import { ConfirmDialog } from './ConfirmDialog';
import { NamePromptDialog } from './NamePromptDialog';

afterEach(() => {
  cleanup();
  toasts.error.mockReset();
});

function Confirm({ onConfirm, loading = false }: { onConfirm: () => Promise<void>; loading?: boolean }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <p data-testid="state">{open ? 'open' : 'closed'}</p>
      <ConfirmDialog
        isOpen={open}
        title="Delete request"
        description="This cannot be undone."
        confirmLabel="Delete"
        isConfirmLoading={loading}
        onOpenChange={setOpen}
        onConfirm={onConfirm}
      />
    </>
  );
}

describe('ConfirmDialog', () => {
  it('confirms on Enter, then closes', async () => {
    const onConfirm = vi.fn(async () => {});
    render(<Confirm onConfirm={onConfirm} />);
    expect(screen.getByRole('dialog')).toHaveTextContent('This cannot be undone.');
    await userEvent.keyboard('{Enter}');
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.getByTestId('state')).toHaveTextContent('closed'));
  });

  it.each([
    ['Shift+Enter', '{Shift>}{Enter}{/Shift}'],
    ['Ctrl+Enter', '{Control>}{Enter}{/Control}'],
    ['Alt+NumpadEnter', '{Alt>}{NumpadEnter}{/Alt}'],
  ])('does not confirm on %s', async (_name, keys) => {
    const onConfirm = vi.fn(async () => {});
    render(<Confirm onConfirm={onConfirm} />);
    await userEvent.keyboard(keys);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('does not confirm on a repeated Enter of a held-down key', () => {
    const onConfirm = vi.fn(async () => {});
    render(<Confirm onConfirm={onConfirm} />);
    const e = new KeyboardEvent('keydown', {
      key: 'Enter',
      code: 'Enter',
      repeat: true,
      bubbles: true,
      cancelable: true,
    });
    document.body.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(false);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('confirms on a numeric-pad Enter', async () => {
    const onConfirm = vi.fn(async () => {});
    render(<Confirm onConfirm={onConfirm} />);
    const e = new KeyboardEvent('keydown', { key: 'Enter', code: 'NumpadEnter', bubbles: true, cancelable: true });
    document.body.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(true);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.getByTestId('state')).toHaveTextContent('closed'));
  });

  it('Enter on the focused Cancel button cancels', async () => {
    const onConfirm = vi.fn(async () => {});
    render(<Confirm onConfirm={onConfirm} />);
    screen.getByRole('button', { name: 'Cancel' }).focus();
    await userEvent.keyboard('{Enter}');
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.getByTestId('state')).toHaveTextContent('closed');
  });

  it('stays open with its buttons enabled again when the action fails', async () => {
    let fail!: (e: Error) => void;
    const onConfirm = vi.fn(() => new Promise<void>((_, reject) => (fail = reject)));
    render(<Confirm onConfirm={onConfirm} />);
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    fail(new Error('server said no'));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Cancel' })).toBeEnabled());
    expect(screen.getByRole('button', { name: 'Delete' })).toBeEnabled();
    expect(screen.getByTestId('state')).toHaveTextContent('open');
  });

  it('cannot be dismissed while loading', async () => {
    const onConfirm = vi.fn(async () => {});
    render(<Confirm onConfirm={onConfirm} loading />);
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    await userEvent.keyboard('{Escape}');
    await userEvent.keyboard('{Enter}');
    expect(screen.getByTestId('state')).toHaveTextContent('open');
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('Escape dismisses when idle', async () => {
    render(<Confirm onConfirm={vi.fn(async () => {})} />);
    await userEvent.keyboard('{Escape}');
    expect(screen.getByTestId('state')).toHaveTextContent('closed');
  });
});

function Prompt({ onSubmit, initialValue = '' }: { onSubmit: (name: string) => Promise<void>; initialValue?: string }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <p data-testid="state">{open ? 'open' : 'closed'}</p>
      <button type="button" onClick={() => setOpen(true)}>
        reopen
      </button>
      <NamePromptDialog
        isOpen={open}
        title="New folder"
        initialValue={initialValue}
        onOpenChange={setOpen}
        onSubmit={onSubmit}
      />
    </>
  );
}

describe('NamePromptDialog', () => {
  it('refuses a name of blanks with "Name is required"', async () => {
    const onSubmit = vi.fn(async () => {});
    render(<Prompt onSubmit={onSubmit} />);
    await userEvent.type(screen.getByRole('textbox', { name: 'Name' }), '   {Enter}');
    expect(toasts.error).toHaveBeenCalledWith('Name is required');
    expect(onSubmit).not.toHaveBeenCalled();
    expect(screen.getByTestId('state')).toHaveTextContent('open');
  });

  it('submits the trimmed name and closes', async () => {
    const onSubmit = vi.fn(async () => {});
    render(<Prompt onSubmit={onSubmit} />);
    const field = screen.getByRole('textbox', { name: 'Name' });
    expect(field).toHaveFocus();
    await userEvent.type(field, '  Users  ');
    await userEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(onSubmit).toHaveBeenCalledWith('Users');
    await waitFor(() => expect(screen.getByTestId('state')).toHaveTextContent('closed'));
  });

  it('stays open when the submit fails and takes the initial value on every open', async () => {
    const onSubmit = vi.fn(async () => {
      throw new Error('nope');
    });
    render(<Prompt onSubmit={onSubmit} initialValue="Old" />);
    const field = screen.getByRole('textbox', { name: 'Name' });
    expect(field).toHaveValue('Old');
    await userEvent.clear(field);
    await userEvent.type(field, 'New{Enter}');
    await waitFor(() => expect(field).toBeEnabled());
    expect(screen.getByTestId('state')).toHaveTextContent('open');
    expect(field).toHaveValue('New');
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByTestId('state')).toHaveTextContent('closed');
    await userEvent.click(screen.getByRole('button', { name: 'reopen' }));
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Old');
  });
});

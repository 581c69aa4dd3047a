import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ImportCollectionModal } from './ImportCollectionModal';

vi.mock('../../cloud/query/mutations', () => ({
  useImportCollectionMutation: () => ({ mutateAsync: vi.fn(), isPending: false }),
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast }));
const native = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(async () => () => {}) }));
vi.mock('../../base/native', () => ({ isDesktopShell: () => true, invoke: native.invoke, listen: native.listen }));

/** The shell's answers: the open dialog's pick, then the file's text (or a refusal). */
function shell(picked: unknown, text: string | Error) {
  native.invoke.mockImplementation(async (cmd: string) => {
    if (cmd === 'plugin:dialog|open') return picked;
    if (cmd === 'plugin:fs|read_text_file') {
      if (text instanceof Error) throw text;
      return text;
    }
    throw new Error(`unexpected ${cmd}`);
  });
}

describe('ImportCollectionModal inside the desktop shell', () => {
  afterEach(cleanup);
  beforeEach(() => {
    native.invoke.mockReset();
    native.listen.mockImplementation(async () => () => {});
    toast.error.mockReset();
  });

  it('says once that window drops are unavailable when the shell refuses the subscriptions', async () => {
    native.listen.mockImplementation(async () => {
      throw 'event plug-in unavailable';
    });
    render(<ImportCollectionModal isOpen workspaceId={3} workspaceName="Team" onClose={vi.fn()} />);
    await waitFor(() => expect(native.listen).toHaveBeenCalledTimes(4));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith(
        'Dropping files onto the window is not available. Click the drop zone to browse instead.',
      ),
    );
    expect(toast.error).toHaveBeenCalledTimes(1);
  });

  it('browses with the native open dialog and loads the chosen file with its size', async () => {
    const text = JSON.stringify({ info: { name: 'Ünï' }, item: [] });
    shell('/home/u/exports/team.json', text);
    render(<ImportCollectionModal isOpen workspaceId={3} workspaceName="Team" onClose={vi.fn()} />);
    await userEvent.click(screen.getByRole('button', { name: /Drop your collection here/ }));
    expect(await screen.findByText('File ready to import')).toBeInTheDocument();
    expect(screen.getByText('team.json')).toBeInTheDocument();
    // The size counts bytes, not characters.
    expect(screen.getByText(`${(new TextEncoder().encode(text).length / 1024).toFixed(1)} KB`)).toBeInTheDocument();
    expect(native.invoke).toHaveBeenCalledWith('plugin:dialog|open', {
      options: { multiple: false, filters: [{ name: 'JSON', extensions: ['json'] }] },
    });
    expect(native.invoke).toHaveBeenCalledWith('plugin:fs|read_text_file', { path: '/home/u/exports/team.json' });
  });

  it.each([
    ['a cancelled dialog', null, '{}', null],
    ['a file not named .json', '/tmp/notes.txt', '{}', 'Please choose a .json file.'],
    [
      'a file that cannot be read',
      '/tmp/gone.json',
      new Error('failed to open file'),
      'Could not read the chosen file.',
    ],
  ])('%s loads nothing', async (_case, picked, text, message) => {
    shell(picked, text);
    render(<ImportCollectionModal isOpen workspaceId={3} workspaceName="Team" onClose={vi.fn()} />);
    await userEvent.click(screen.getByRole('button', { name: /Drop your collection here/ }));
    await waitFor(() => expect(native.invoke).toHaveBeenCalled());
    if (message) await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message));
    else expect(toast.error).not.toHaveBeenCalled();
    expect(screen.queryByText('File ready to import')).toBeNull();
  });
});

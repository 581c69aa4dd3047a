import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ImportCollectionModal } from './ImportCollectionModal';

const mutateAsync = vi.fn();
vi.mock('../../cloud/query/mutations', () => ({
  useImportCollectionMutation: () => ({ mutateAsync, isPending: false }),
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast }));

const collection = {
  info: { name: 'C' },
  auth: { type: 'bearer', bearer: [{ key: 'token', value: 'tok' }] },
  item: [{ name: 'r', request: { method: 'GET', url: 'http://x' } }],
};

function renderModal(onClose = vi.fn()) {
  render(<ImportCollectionModal isOpen workspaceId={3} workspaceName="Team" onClose={onClose} />);
  return onClose;
}

const file = (name: string, text: string) => new File([text], name, { type: 'application/json' });

describe('ImportCollectionModal', () => {
  afterEach(cleanup);
  beforeEach(() => {
    mutateAsync.mockReset();
    toast.success.mockReset();
    toast.error.mockReset();
  });

  it('loads a picked file, sends it with the inherited token and closes', async () => {
    mutateAsync.mockResolvedValue({});
    const onClose = renderModal();
    expect(screen.getByRole('heading', { name: 'Into Team' })).toBeInTheDocument();
    fireEvent.change(screen.getByTestId('import-file-input'), {
      target: { files: [file('c.json', JSON.stringify(collection))] },
    });
    expect(await screen.findByText('File ready to import')).toBeInTheDocument();
    expect(screen.getByText('c.json')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Import' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const sent = mutateAsync.mock.calls[0][0];
    expect(sent.item[0].request.auth).toEqual({
      type: 'bearer',
      bearer: [{ key: 'token', value: 'tok', type: 'string' }],
    });
    expect(toast.success).toHaveBeenCalledWith('Collection imported');
  });

  it('refuses a file that is not .json', async () => {
    renderModal();
    fireEvent.change(screen.getByTestId('import-file-input'), { target: { files: [file('c.txt', '{}')] } });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Please choose a .json file.'));
    expect(screen.queryByText('File ready to import')).toBeNull();
  });

  it('says so when a picked file cannot be read', async () => {
    renderModal();
    const unreadable = file('c.json', '{}');
    unreadable.text = () => Promise.reject(new DOMException('The file is gone', 'NotFoundError'));
    fireEvent.change(screen.getByTestId('import-file-input'), { target: { files: [unreadable] } });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Could not read the chosen file.'));
    expect(screen.queryByText('File ready to import')).toBeNull();
  });

  it('shows what is wrong with a loaded text, and keeps the dialog and text when the upload fails', async () => {
    mutateAsync.mockRejectedValue(new Error('Import refused'));
    const onClose = renderModal();
    fireEvent.change(screen.getByTestId('import-file-input'), { target: { files: [file('c.json', '[1]')] } });
    expect(await screen.findByRole('alert')).toHaveTextContent('Collection must be a JSON object.');

    await userEvent.click(screen.getByRole('tab', { name: 'Paste JSON' }));
    const box = screen.getByRole('textbox', { name: 'Collection JSON' });
    expect(box).toHaveValue('[1]');
    fireEvent.change(box, { target: { value: '{"info":{}}' } });
    expect(screen.queryByRole('alert')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Import' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Import refused');
    expect(toast.error).toHaveBeenCalledWith('Import refused');
    expect(onClose).not.toHaveBeenCalled();
    expect(box).toHaveValue('{"info":{}}');
  });

  it('starts empty on the upload tab after closing', async () => {
    const onClose = renderModal();
    await userEvent.click(screen.getByRole('tab', { name: 'Paste JSON' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Collection JSON' }), { target: { value: '{}' } });
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalled();
    expect(screen.getByRole('tab', { name: 'Upload file' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByRole('button', { name: 'Import' })).toBeDisabled();
  });
});

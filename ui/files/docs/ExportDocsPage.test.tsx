import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ExportDocsPage } from './ExportDocsPage';

const saveHtmlFile = vi.hoisted(() => vi.fn());
vi.mock('./docsData', async (importOriginal) => ({ ...(await importOriginal<object>()), saveHtmlFile }));
vi.mock('../../base/native', () => ({ isDesktopShell: () => true, invoke: vi.fn(), listen: vi.fn() }));
vi.mock('../../workspace/workspaces/useActiveWorkspace', () => ({
  useActiveWorkspace: () => ({ activeId: 3, isPending: false }),
}));
const req = (id: number, name: string, auth_type = '') => ({ id, name, method: 'get', url: `/r/${id}`, auth_type });
const workspace = {
  id: 3,
  projects: [
    {
      id: 10,
      name: 'Orders API',
      color: '',
      environments: [{ id: 1, name: 'host', value: 'h' }],
      folders: [
        {
          id: 1,
          name: 'A',
          requests: [req(1, 'one', 'bearer_token'), req(2, 'two', 'none')],
          children: [{ id: 2, name: 'B', requests: [req(3, 'three'), req(4, 'four')], children: [] }],
        },
      ],
    },
    { id: 11, name: 'Empty', color: '#123456', environments: [], folders: [] },
  ],
};
vi.mock('../../cloud/query/queries', () => ({ useWorkspaceQuery: () => ({ data: workspace, isPending: false }) }));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast }));

const page = () =>
  render(
    <MemoryRouter>
      <ExportDocsPage />
    </MemoryRouter>,
  );

describe('ExportDocsPage', () => {
  afterEach(() => {
    cleanup();
    toast.error.mockReset();
  });

  it('walks from a project to a saved document', async () => {
    saveHtmlFile.mockResolvedValue({ status: 'saved', path: '/home/u/orders-api-docs.html' });
    page();
    const next = screen.getByRole('button', { name: /Next/ });
    expect(next).toBeDisabled();
    expect(screen.getByText('2 folders · 4 endpoints')).toBeInTheDocument();
    expect(screen.getByText('0 folders · 0 endpoints')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Orders API/ }));
    await userEvent.click(next);

    const name = screen.getByPlaceholderText('My API');
    expect(name).toHaveValue('Orders API');
    expect(screen.getByLabelText('Logo letter')).toHaveValue('O');
    await userEvent.clear(name);
    await userEvent.type(name, '   ');
    expect(screen.getByRole('button', { name: /Next/ })).toBeDisabled();
    await userEvent.clear(name);
    await userEvent.type(name, 'My  Cool API');
    await userEvent.click(screen.getByRole('switch', { name: 'Live Testing' }));
    await userEvent.click(screen.getByRole('button', { name: /Next/ }));

    expect(screen.getByText('my-cool-api.html')).toBeInTheDocument();
    expect(screen.getAllByText(/^\/r\//)).toHaveLength(3);
    const secured = screen.getByText('Secured', { selector: '.pm-docs-counts span' });
    expect(secured).toHaveTextContent('1Secured');
    await userEvent.click(screen.getByRole('button', { name: /Generate Document/ }));
    await screen.findByText('Document Fully Generated');
    const [fileName, html] = saveHtmlFile.mock.calls[0];
    expect(fileName).toBe('my-cool-api-docs.html');
    expect(html).toContain('"liveTest": true');
    expect(screen.getByText('Saved to')).toBeInTheDocument();
    expect(screen.getByText('/home/u/orders-api-docs.html')).toBeInTheDocument();
    expect(toast.success).toHaveBeenCalledWith('Document generated successfully!');
  });

  it('enables later steps once the current one may be left, but moves forwards only by Next', async () => {
    page();
    const step = (label: string) => screen.getByRole('button', { name: new RegExp(label) });
    expect(step('Customize')).toBeDisabled();
    expect(step('Preview')).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: /Orders API/ }));
    expect(step('Customize')).toBeEnabled();
    expect(step('Preview')).toBeEnabled();
    await userEvent.click(step('Preview'));
    expect(screen.getByText('Choose a Project')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Next/ }));
    expect(screen.getByText('Customize Your Docs')).toBeInTheDocument();
    await userEvent.clear(screen.getByPlaceholderText('My API'));
    expect(step('Preview')).toBeDisabled();
  });

  it('takes any image file as the logo, whatever its size, and ignores other files', async () => {
    page();
    await userEvent.click(screen.getByRole('button', { name: /Orders API/ }));
    await userEvent.click(screen.getByRole('button', { name: /Next/ }));
    const input = screen.getByTestId('docs-logo-input');
    fireEvent.change(input, { target: { files: [new File(['plain'], 'notes.txt', { type: 'text/plain' })] } });
    fireEvent.change(input, {
      target: { files: [new File([new Uint8Array(600 * 1024)], 'big.ico', { type: 'image/x-icon' })] },
    });
    const logo = await screen.findByAltText('Logo preview');
    expect(logo.getAttribute('src')).toMatch(/^data:image\/x-icon;base64,A{100}/);
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('stays on the preview when the dialog is dismissed or the save fails', async () => {
    page();
    await userEvent.click(screen.getByRole('button', { name: /Empty/ }));
    await userEvent.click(screen.getByRole('button', { name: /Next/ }));
    await userEvent.click(screen.getByRole('button', { name: /Next/ }));
    expect(screen.getByText('/api/v1/resource')).toBeInTheDocument();
    saveHtmlFile.mockResolvedValueOnce({ status: 'cancelled' });
    await userEvent.click(screen.getByRole('button', { name: /Generate Document/ }));
    await waitFor(() => expect(saveHtmlFile).toHaveBeenCalled());
    expect(screen.getByText('Preview & Export')).toBeInTheDocument();
    saveHtmlFile.mockRejectedValueOnce(new Error('disk full'));
    await userEvent.click(screen.getByRole('button', { name: /Generate Document/ }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to export document'));
    expect(screen.getByText('Preview & Export')).toBeInTheDocument();
  });
});

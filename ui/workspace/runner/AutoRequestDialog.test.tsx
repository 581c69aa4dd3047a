import { act, cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Workspace } from '../../model';
import { AutoRequestDialog } from './AutoRequestDialog';

type Pending = { url: string; resolve: (v: unknown) => void };
const engine = vi.hoisted(() => ({ pending: [] as Pending[] }));
vi.mock('../send/executeRequest', () => ({
  executeRequest: (input: { url: string }) =>
    new Promise((resolve) => engine.pending.push({ url: input.url, resolve })),
}));
const saved = vi.hoisted(() => [] as unknown[]);
vi.mock('../../cloud/query/mutations', () => ({
  useCreateExampleMutation: () => ({ mutateAsync: async (v: unknown) => void saved.push(v) }),
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast }));

const req = (id: number) => ({ id, name: `r${id}`, method: 'GET', url: `http://h/${id}` });
const workspace = {
  projects: [
    {
      id: 7,
      name: 'P',
      environments: [],
      folders: [{ id: 1, name: 'F', requests: [1, 2, 3, 4, 5].map(req), children: [] }],
    },
  ],
} as unknown as Workspace;
const answer = (status: number, statusText: string) => ({
  status,
  statusText,
  ok: status < 400,
  timeMs: 3,
  sizeBytes: 0,
  headers: {},
  body: '',
  contentType: 'text/plain',
});

const flush = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

describe('AutoRequestDialog', () => {
  beforeEach(() => {
    localStorage.clear();
    engine.pending = [];
    saved.length = 0;
  });
  afterEach(cleanup);

  it('runs in order, keeps a 404 as an answer, and skips the rest after Stop', async () => {
    render(<AutoRequestDialog isOpen workspace={workspace} workspaceId={3} onClose={() => {}} />);
    expect(screen.getByText('0/5 completed')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Run all/ }));
    await flush();
    expect(engine.pending.map((p) => p.url)).toEqual(['http://h/1']);
    await act(async () => engine.pending[0].resolve(answer(404, 'Not Found')));
    await flush();
    expect(engine.pending).toHaveLength(2);
    await userEvent.click(screen.getByRole('button', { name: /Stop/ }));
    await act(async () => engine.pending[1].resolve(answer(200, 'OK')));
    await flush();

    expect(engine.pending).toHaveLength(2);
    expect(screen.getByText('5/5 completed')).toBeInTheDocument();
    expect(screen.getByText('100%')).toBeInTheDocument();
    const rows = document.querySelectorAll('.pm-autorun__row');
    expect(within(rows[0] as HTMLElement).getByText('404')).toBeInTheDocument();
    expect(within(rows[0] as HTMLElement).getByText('Not Found')).toBeInTheDocument();
    expect([...rows].slice(2).map((r) => r.getAttribute('data-status'))).toEqual(['skipped', 'skipped', 'skipped']);
    expect(screen.getAllByText('Cancelled')).toHaveLength(3);
    expect(saved.map((s) => (s as { payload: { name: string } }).payload.name)).toEqual(['r1 — 404', 'r2 — 200']);
    expect(toast.success).toHaveBeenCalledWith('Auto request run finished');
    const history = JSON.parse(localStorage.getItem('kelu-auto-request-history:3:7')!);
    expect(history.map((h: { status: string }) => h.status)).toEqual([
      'success',
      'success',
      'skipped',
      'skipped',
      'skipped',
    ]);
  });

  it('shows the previous outcomes when opened again', () => {
    localStorage.setItem(
      'kelu-auto-request-history:3:7',
      JSON.stringify([
        {
          requestId: 2,
          name: 'r2',
          method: 'GET',
          url: '',
          status: 'error',
          statusCode: null,
          message: 'NetworkError: refused',
          durationMs: 4,
        },
      ]),
    );
    render(<AutoRequestDialog isOpen workspace={workspace} workspaceId={3} onClose={() => {}} />);
    expect(screen.getByText('NetworkError: refused')).toBeInTheDocument();
    expect(screen.getByText('failed')).toBeInTheDocument();
    expect(screen.getByText('4 ms')).toBeInTheDocument();
  });
});

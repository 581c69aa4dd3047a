import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Folder, Project, RequestRecord, Workspace } from '../../model/types';
import { FolderOverview, ProjectOverview, WorkspaceOverview } from '.';
import { listParts, type ListPart } from './useWindowedList';

afterEach(cleanup);

const req = (id: number, extra: Partial<RequestRecord> = {}): RequestRecord => ({
  id,
  name: `Request ${id}`,
  examples: [],
  ...extra,
});
const folder = (id: number, requests: RequestRecord[], children: Folder[] = []): Folder => ({
  id,
  name: `Folder ${id}`,
  requests,
  children,
});
const project = (id: number, folders: Folder[]): Project => ({
  id,
  name: `Project ${id}`,
  color: '#5fa6f5',
  environments: [],
  folders,
});
const workspace = (projects: Project[]): Workspace => ({ id: 1, slug: 'w', name: 'Team', environments: [], projects });

function mountWorkspace(w: Workspace) {
  const handlers = {
    onAddProject: vi.fn(),
    onOpenEnvironments: vi.fn(),
    onOpenRequest: vi.fn(),
    onOpenFolder: vi.fn(),
  };
  render(<WorkspaceOverview workspace={w} {...handlers} />);
  return handlers;
}
const statValue = (label: string) =>
  screen.getByTestId(`overview-stat-${label.toLowerCase()}`).querySelector('.kelu-ov-stat__value')?.textContent;

describe('WorkspaceOverview', () => {
  it('lists the first 25 requests in tree order, counts all 30, and opens one with its folder', async () => {
    // 30 requests: 20 in folder 10, then 10 in its sub-folder 11 (listed after the folder's own).
    const inner = folder(
      11,
      Array.from({ length: 10 }, (_, i) => req(200 + i)),
    );
    const outer = folder(
      10,
      Array.from({ length: 20 }, (_, i) => req(100 + i, { method: i === 0 ? 'post' : '' })),
      [inner],
    );
    const h = mountWorkspace(workspace([project(1, [outer])]));
    const panel = screen.getByRole('region', { name: 'Requests' });
    const rows = within(panel).getAllByRole('button');
    expect(rows).toHaveLength(25);
    expect(screen.getByTestId('overview-requests-count')).toHaveTextContent('30');
    expect(statValue('Requests')).toBe('30');
    expect(rows[0]).toHaveTextContent('POSTRequest 100Project 1 / Folder 10');
    expect(rows[1]).toHaveTextContent(/^GETRequest 101/);
    expect(rows[24]).toHaveTextContent('Request 204Project 1 / Folder 11');
    await userEvent.click(rows[24]);
    expect(h.onOpenRequest).toHaveBeenCalledWith({ requestId: 204, folderId: 11 });
  });

  it('shows six folder chips of a project and the rest as "+2 more"; a chip opens its folder', async () => {
    const folders = Array.from({ length: 8 }, (_, i) => folder(i + 1, [req(i + 1)], [folder(50 + i, [req(60 + i)])]));
    const h = mountWorkspace(workspace([project(1, folders)]));
    const panel = screen.getByRole('region', { name: 'Projects' });
    const chips = within(panel)
      .getAllByRole('button')
      .filter((b) => b.className.includes('kelu-ov-chip'));
    expect(chips.map((c) => c.textContent)).toEqual([1, 2, 3, 4, 5, 6].map((i) => `Folder ${i}`));
    expect(within(panel).getByText('+2 more')).toBeInTheDocument();
    // The project's badge counts its nested requests too.
    expect(panel.querySelector('.kelu-ov-project .kelu-ov-badge')).toHaveTextContent('16');
    await userEvent.click(chips[2]);
    expect(h.onOpenFolder).toHaveBeenCalledWith(3);
    await userEvent.click(within(panel).getByRole('button', { name: 'New' }));
    expect(h.onAddProject).toHaveBeenCalledTimes(1);
  });

  it('an empty workspace shows the empty panel and the tip, and no request or project panel', async () => {
    const h = mountWorkspace(workspace([]));
    expect(screen.getByText('Your workspace is empty')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Requests' })).toBeNull();
    expect(screen.queryByRole('region', { name: 'Projects' })).toBeNull();
    expect(screen.getByText('Tip:').parentElement).toHaveTextContent(
      "Tip: Use {{VAR_NAME}} in URLs, headers and bodies — they'll be replaced with environment values when you send the request.",
    );
    await userEvent.click(screen.getByRole('button', { name: 'Create your first project' }));
    await userEvent.click(screen.getByRole('button', { name: 'Environments' }));
    expect(h.onAddProject).toHaveBeenCalledTimes(1);
    expect(h.onOpenEnvironments).toHaveBeenCalledTimes(1);
  });

  it('a workspace with projects but no requests says so in the request panel', () => {
    mountWorkspace(workspace([project(1, [folder(1, [])])]));
    expect(screen.getByText('No requests yet. Open a folder in the sidebar and add one.')).toBeInTheDocument();
    expect(statValue('Folders')).toBe('1');
  });

  it('renders nothing without a workspace', () => {
    const { container } = render(
      <WorkspaceOverview
        workspace={null}
        onAddProject={vi.fn()}
        onOpenEnvironments={vi.fn()}
        onOpenRequest={vi.fn()}
        onOpenFolder={vi.fn()}
      />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});

describe('ProjectOverview', () => {
  it('shows the root folder line and one card per root folder with its own count line', async () => {
    const onAddFolder = vi.fn();
    const onSelectFolder = vi.fn();
    const p = project(1, [folder(1, [req(1)], [folder(3, [req(3), req(4)])]), folder(2, [req(5), req(6)], [])]);
    render(<ProjectOverview project={p} onAddFolder={onAddFolder} onSelectFolder={onSelectFolder} />);
    expect(screen.getByTestId('overview-count-line')).toHaveTextContent('2 folders');
    const cards = screen.getAllByRole('button').filter((b) => b.className === 'kelu-ov-card');
    expect(cards.map((c) => c.textContent)).toEqual([
      'Folder 11 request · 1 sub-folder',
      'Folder 22 requests · 0 sub-folders',
    ]);
    await userEvent.click(cards[1]);
    expect(onSelectFolder).toHaveBeenCalledWith(2);
    await userEvent.click(screen.getByRole('button', { name: '+ Add folder' }));
    await userEvent.click(screen.getByRole('button', { name: 'Add folder' }));
    expect(onAddFolder).toHaveBeenCalledTimes(2);
  });
});

describe('FolderOverview', () => {
  it('shows its count line, lists its own requests in stored order and opens one', async () => {
    const h = { onAddRequest: vi.fn(), onAddSubFolder: vi.fn(), onOpenRequest: vi.fn() };
    const f = folder(
      5,
      [req(8, { method: 'delete', url: '{{base}}/users/1' }), req(7, { url: '/a' })],
      [folder(6, [req(9)])],
    );
    render(<FolderOverview folder={f} {...h} />);
    expect(screen.getByTestId('overview-count-line')).toHaveTextContent('2 requests · 1 sub-folder');
    const list = screen.getByRole('list', { name: 'Requests' });
    const rows = within(list).getAllByRole('button');
    expect(rows.map((r) => r.textContent)).toEqual(['DELETERequest 8{{base}}/users/1', 'GETRequest 7/a']);
    await userEvent.click(rows[0]);
    expect(h.onOpenRequest).toHaveBeenCalledWith(8);
    await userEvent.click(screen.getByRole('button', { name: 'Add request' }));
    await userEvent.click(screen.getByRole('button', { name: 'Add sub-folder' }));
    expect(h.onAddRequest).toHaveBeenCalledTimes(1);
    expect(h.onAddSubFolder).toHaveBeenCalledTimes(1);
  });

  it('a folder with one request and no sub-folder reads 1 request · 0 sub-folders', () => {
    render(
      <FolderOverview
        folder={folder(1, [req(1)])}
        onAddRequest={vi.fn()}
        onAddSubFolder={vi.fn()}
        onOpenRequest={vi.fn()}
      />,
    );
    expect(screen.getByTestId('overview-count-line')).toHaveTextContent('1 request · 0 sub-folders');
  });
});

describe('FolderOverview with a thousand requests', () => {
  // A laid-out page: the overview scrolls 600 px of view, its list starts 200 px down and each
  // row is 34 px tall.
  const ROW = 34;
  const LIST_TOP = 200;
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('kelu-ov') ? 600 : 0;
    });
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const scroller = this.closest('.kelu-ov') as HTMLElement | null;
      const top = this.matches('ul') ? LIST_TOP - (scroller?.scrollTop ?? 0) : 0;
      const height = this.matches('li[data-row]') ? ROW : 0;
      return { top, height, bottom: top + height, left: 0, right: 0, width: 0, x: 0, y: top, toJSON: () => ({}) };
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const many = () =>
    folder(
      1,
      Array.from({ length: 1000 }, (_, i) => req(i + 1)),
    );
  const shownIds = () =>
    [...document.querySelectorAll('.kelu-ov-folder-requests li[data-row]')].map((li) =>
      Number(li.getAttribute('data-row')),
    );
  const spacers = () =>
    [...document.querySelectorAll<HTMLElement>('.kelu-ov-folder-requests li[aria-hidden]')].map(
      (li) => li.style.height,
    );
  function scrollTo(top: number) {
    const el = screen.getByTestId('folder-overview');
    el.scrollTop = top;
    act(() => {
      fireEvent.scroll(el);
    });
  }

  it('renders the rows in view and a margin, with spacers standing for the others', () => {
    const h = { onAddRequest: vi.fn(), onAddSubFolder: vi.fn(), onOpenRequest: vi.fn() };
    render(<FolderOverview folder={many()} {...h} />);
    // 600 px of view from the top and 200 px below it, less the 200 px above the list.
    const first = shownIds();
    expect(first[0]).toBe(1);
    expect(first.length).toBe(Math.ceil(600 / ROW));
    expect(spacers()).toEqual([`${(1000 - first.length) * ROW}px`]);

    scrollTo(LIST_TOP + 500 * ROW);
    const middle = shownIds();
    expect(middle).toContain(501);
    expect(middle.length).toBeLessThan(40);
    expect(middle).toEqual(Array.from({ length: middle.length }, (_, i) => middle[0] + i));
    expect(spacers()).toEqual([`${(middle[0] - 1) * ROW}px`, `${(1000 - middle[0] + 1 - middle.length) * ROW}px`]);

    scrollTo(LIST_TOP + 1000 * ROW - 600);
    expect(shownIds().at(-1)).toBe(1000);
    fireEvent.click(screen.getByRole('button', { name: /Request 1000/ }));
    expect(h.onOpenRequest).toHaveBeenCalledWith(1000);
  });

  it('keeps the focused row while the page scrolls away, in its place among the others', () => {
    render(<FolderOverview folder={many()} onAddRequest={vi.fn()} onAddSubFolder={vi.fn()} onOpenRequest={vi.fn()} />);
    const third = screen.getByRole('button', { name: /Request 3\b/ });
    act(() => third.focus());
    scrollTo(LIST_TOP + 600 * ROW);
    expect(document.activeElement).toBe(third);
    const ids = shownIds();
    expect(ids.slice(0, 3)).toEqual([2, 3, 4]);
    expect(ids[3]).toBeGreaterThan(590);
    expect(spacers()).toHaveLength(3);
    act(() => screen.getByRole('button', { name: 'Add request' }).focus());
    expect(shownIds()).not.toContain(3);
  });
});

describe('listParts', () => {
  const rows = (from: number, to: number): ListPart => ({ kind: 'rows', from, to });
  const gap = (count: number): ListPart => ({ kind: 'gap', count });
  it.each<[string, [number, number, number, number | null], ListPart[]]>([
    ['the window alone', [100, 10, 20, null], [gap(10), rows(10, 20), gap(80)]],
    ['the window from the top', [100, 0, 20, null], [rows(0, 20), gap(80)]],
    ['the window to the end', [100, 80, 100, null], [gap(80), rows(80, 100)]],
    ['a held row inside the window changes nothing', [100, 10, 20, 15], [gap(10), rows(10, 20), gap(80)]],
    [
      'a held row far below, with its neighbours',
      [100, 10, 20, 50],
      [gap(10), rows(10, 20), gap(29), rows(49, 52), gap(48)],
    ],
    ['a held row far above', [100, 60, 70, 5], [gap(4), rows(4, 7), gap(53), rows(60, 70), gap(30)]],
    ['a held row next to the window joins it', [100, 10, 20, 20], [gap(10), rows(10, 22), gap(78)]],
    ['a held row just above the window joins it', [100, 10, 20, 8], [gap(7), rows(7, 20), gap(80)]],
    ['the first row held', [100, 50, 60, 0], [rows(0, 2), gap(48), rows(50, 60), gap(40)]],
    ['the last row held', [100, 0, 10, 99], [rows(0, 10), gap(88), rows(98, 100)]],
    ['a held row that is gone', [100, 0, 10, 140], [rows(0, 10), gap(90)]],
    ['no rows in view', [3, 3, 3, 1], [rows(0, 3)]],
    ['an empty list', [0, 0, 0, null], []],
  ])('%s', (_name, [count, first, last, held], expected) => {
    const parts = listParts(count, first, last, held);
    expect(parts).toEqual(expected);
    const covered = parts.reduce((n, p) => n + (p.kind === 'gap' ? p.count : p.to - p.from), 0);
    expect(covered).toBe(count);
  });
});

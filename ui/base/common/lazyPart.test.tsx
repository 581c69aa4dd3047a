import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { lazyDialog, lazyPart, preloadLazyParts } from './lazyPart';

function Dialog({ isOpen, title }: { isOpen: boolean; title: string }) {
  return <div data-testid="dialog">{`${title} ${isOpen ? 'open' : 'closed'}`}</div>;
}

describe('a dialog from its own chunk', () => {
  it('loads on its first opening, then stays mounted so that its closing is drawn', async () => {
    const load = vi.fn(() => Promise.resolve(Dialog));
    const Lazy = lazyDialog('isOpen', load);
    const { rerender } = render(<Lazy isOpen={false} title="Settings" />);
    expect(screen.queryByTestId('dialog')).toBeNull();
    expect(load).not.toHaveBeenCalled();

    rerender(<Lazy isOpen title="Settings" />);
    expect(await screen.findByText('Settings open')).toBeInTheDocument();
    rerender(<Lazy isOpen={false} title="Settings" />);
    expect(screen.getByTestId('dialog')).toHaveTextContent('Settings closed');

    // Preloading after the start fetches each chunk once, a loaded one not again.
    const other = vi.fn(() => Promise.resolve(Dialog));
    lazyDialog('isOpen', other);
    preloadLazyParts();
    preloadLazyParts();
    expect(other).toHaveBeenCalledTimes(1);
    expect(load).toHaveBeenCalledTimes(1);
  });
});

describe('a part from its own chunk', () => {
  it('draws its fallback until the chunk arrives, and a chunk loaded ahead at once', async () => {
    let arrive: (c: typeof Dialog) => void = () => {};
    const load = vi.fn(() => new Promise<typeof Dialog>((resolve) => (arrive = resolve)));
    const Lazy = lazyPart(load, { fallback: <p>loading</p> });
    const loaded = Lazy.load();
    expect(load).toHaveBeenCalledTimes(1);
    render(<Lazy isOpen title="Page" />);
    expect(screen.getByText('loading')).toBeInTheDocument();
    arrive(Dialog);
    expect(await loaded).toBe(Dialog);
    expect(await screen.findByText('Page open')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);

    // Loaded ahead of its first render: drawn in that render, without the fallback.
    const Ahead = lazyPart(() => Promise.resolve(Dialog), { fallback: <p>waiting</p> });
    await Ahead.load();
    render(<Ahead isOpen={false} title="Ready" />);
    expect(screen.getByText('Ready closed')).toBeInTheDocument();
    expect(screen.queryByText('waiting')).toBeNull();
  });
});

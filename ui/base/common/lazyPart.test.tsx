import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { lazyDialog, preloadLazyParts } from './lazyPart';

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

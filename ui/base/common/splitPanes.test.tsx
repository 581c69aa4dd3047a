import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EditorResponseSplit, ResizablePanel } from './splitPanes';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function drag(divider: Element, from: { x: number; y: number }, to: { x: number; y: number }) {
  fireEvent.pointerDown(divider, { clientX: from.x, clientY: from.y });
  fireEvent.pointerMove(document, { clientX: to.x, clientY: to.y });
  fireEvent.pointerUp(document, { clientX: to.x, clientY: to.y });
}

describe('ResizablePanel', () => {
  it.each([
    ['end edge, left to right, drag right widens', 'end', 'ltr', 40, 340],
    ['end edge, left to right, drag left narrows', 'end', 'ltr', -40, 260],
    ['start edge, left to right, drag left widens', 'start', 'ltr', -40, 340],
    ['end edge, right to left, drag left widens', 'end', 'rtl', -40, 340],
    ['start edge, right to left, drag right widens', 'start', 'rtl', 40, 340],
  ] as const)('%s', (_name, edge, dir, dx, expected) => {
    render(
      <div style={{ direction: dir }}>
        <ResizablePanel
          direction="horizontal"
          edge={edge}
          defaultSize={300}
          minSize={200}
          maxSize={500}
          storageKey="side"
        >
          side
        </ResizablePanel>
      </div>,
    );
    const panel = screen.getByText('side').parentElement!;
    if (dir === 'rtl') panel.style.direction = 'rtl';
    drag(screen.getByRole('separator'), { x: 100, y: 0 }, { x: 100 + dx, y: 0 });
    expect(panel.style.width).toBe(`${expected}px`);
    expect(localStorage.getItem('side')).toBe(String(expected));
  });

  it('takes the release point when the last moves were merged into it', () => {
    render(
      <ResizablePanel direction="horizontal" defaultSize={300} minSize={200} maxSize={500} storageKey="side">
        side
      </ResizablePanel>,
    );
    const panel = screen.getByText('side').parentElement!;
    const divider = screen.getByRole('separator');
    fireEvent.pointerDown(divider, { clientX: 100, clientY: 0 });
    fireEvent.pointerMove(document, { clientX: 120, clientY: 0 });
    fireEvent.pointerUp(document, { clientX: 140, clientY: 0 });
    expect(panel.style.width).toBe('340px');
    expect(localStorage.getItem('side')).toBe('340');
  });

  it('clamps to the bounds, restores the cursor and stops listening after the drag', () => {
    render(
      <ResizablePanel direction="vertical" defaultSize={300} minSize={200} maxSize={500} storageKey="bottom">
        bottom
      </ResizablePanel>,
    );
    const divider = screen.getByRole('separator');
    expect(divider).toHaveAttribute('aria-orientation', 'horizontal');
    expect(divider).toHaveClass('pm-split-divider', 'pm-split-divider--horizontal');
    fireEvent.pointerDown(divider, { clientX: 0, clientY: 100 });
    expect(document.body.style.cursor).toBe('row-resize');
    expect(document.body.style.userSelect).toBe('none');
    fireEvent.pointerMove(document, { clientX: 0, clientY: 1000 });
    fireEvent.pointerCancel(document);
    expect(document.body.style.cursor).toBe('');
    expect(localStorage.getItem('bottom')).toBe('500');
    fireEvent.pointerMove(document, { clientX: 0, clientY: 0 });
    expect(localStorage.getItem('bottom')).toBe('500');
  });

  it('restores the cursor when the pane goes away mid-drag', () => {
    const view = render(
      <ResizablePanel direction="horizontal" defaultSize={300} minSize={200} maxSize={500} storageKey="side">
        side
      </ResizablePanel>,
    );
    fireEvent.pointerDown(screen.getByRole('separator'), { clientX: 0, clientY: 0 });
    expect(document.body.style.cursor).toBe('col-resize');
    view.unmount();
    expect(document.body.style.cursor).toBe('');
  });
});

describe('EditorResponseSplit', () => {
  function Split({ responseFirst, onSize }: { responseFirst: boolean; onSize: (n: number) => void }) {
    const [size, setSize] = useState(300);
    return (
      <EditorResponseSplit
        direction="horizontal"
        responseFirst={responseFirst}
        size={size}
        minSize={200}
        maxSize={600}
        onSizeChange={(n) => {
          onSize(n);
          setSize(n);
        }}
        editor={<p>editor</p>}
        response={<p>response</p>}
      />
    );
  }

  it.each([
    [true, 50, 350, ['response', 'editor']],
    [false, 50, 250, ['editor', 'response']],
    [false, -1000, 600, ['editor', 'response']],
  ] as const)('response first %s, drag %i gives %i', (responseFirst, dx, expected, order) => {
    const onSize = vi.fn();
    const view = render(<Split responseFirst={responseFirst} onSize={onSize} />);
    drag(screen.getByRole('separator'), { x: 500, y: 0 }, { x: 500 + dx, y: 0 });
    expect(onSize).toHaveBeenLastCalledWith(expected);
    const texts = Array.from(view.container.querySelectorAll('p')).map((p) => p.textContent);
    expect(texts).toEqual(order);
  });
});

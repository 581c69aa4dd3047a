import { afterEach, describe, expect, it } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { readResponsePlacement, RESPONSE_LAYOUT_EVENT, writeResponsePlacement } from './placement';
import { ResponsePlacementToggle } from './ResponsePlacementToggle';

afterEach(() => localStorage.clear());

describe('readResponsePlacement', () => {
  it.each<[string | null, string | null, string]>([
    ['right', null, 'right'],
    ['bottom', 'split', 'bottom'],
    ['top', null, 'bottom'],
    ['left', null, 'right'],
    ['split', null, 'right'],
    ['stacked', 'split', 'bottom'],
    ['sideways', 'split', 'right'],
    ['sideways', 'other', 'bottom'],
    [null, 'split', 'right'],
    [null, null, 'bottom'],
  ])('stored %s, legacy %s: %s', (stored, legacy, expected) => {
    if (stored !== null) localStorage.setItem('kelu-pm-response-placement', stored);
    if (legacy !== null) localStorage.setItem('kelu-pm-workspace-layout', legacy);
    expect(readResponsePlacement()).toBe(expected);
  });

  it('writes right or bottom', () => {
    writeResponsePlacement('right');
    expect(localStorage.getItem('kelu-pm-response-placement')).toBe('right');
  });
});

describe('ResponsePlacementToggle', () => {
  it('switches, stores and announces the placement', () => {
    const seen: unknown[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener(RESPONSE_LAYOUT_EVENT, listener);
    render(<ResponsePlacementToggle />);
    fireEvent.click(screen.getByRole('button', { name: 'Response below — switch to side' }));
    expect(localStorage.getItem('kelu-pm-response-placement')).toBe('right');
    expect(seen).toEqual([{ placement: 'right' }]);
    expect(screen.getByRole('button', { name: 'Response on the side — switch to below' })).toBeInTheDocument();
    window.removeEventListener(RESPONSE_LAYOUT_EVENT, listener);
  });
});

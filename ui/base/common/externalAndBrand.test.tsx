import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({ desktop: true, invoke: vi.fn(async () => null) }));
vi.mock('../native', () => ({ isDesktopShell: () => native.desktop, invoke: native.invoke }));

import { BrandLogo, BrandMark } from './Brand';
import { ListSkeleton } from './ListSkeleton';
import { openExternalUrl } from './openExternalUrl';

afterEach(() => {
  cleanup();
  native.invoke.mockClear();
  vi.restoreAllMocks();
});

describe('openExternalUrl', () => {
  it('uses the shell plug-in inside the desktop shell', async () => {
    native.desktop = true;
    await openExternalUrl('https://example.com/docs');
    expect(native.invoke).toHaveBeenCalledWith('plugin:shell|open', { path: 'https://example.com/docs' });
  });

  it('opens a new browser context elsewhere', async () => {
    native.desktop = false;
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternalUrl('https://example.com/');
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
    expect(native.invoke).not.toHaveBeenCalled();
  });
});

describe('brand and skeleton', () => {
  it('BrandMark shows the logo with title and subtitle; BrandLogo the logo alone', () => {
    render(
      <>
        <BrandMark size={40} subtitle="Desktop" />
        <BrandMark showText={false} title="Other" />
        <BrandLogo />
      </>,
    );
    const [mark, bare, logo] = screen.getAllByRole('img');
    expect(mark).toHaveAttribute('src', '/logo.png');
    expect(mark).toHaveAttribute('width', '40');
    expect(mark).toHaveAttribute('alt', 'Kelu');
    expect(screen.getByText('Desktop')).toBeInTheDocument();
    expect(bare).toHaveAttribute('alt', 'Other');
    expect(screen.queryByText('Other')).not.toBeInTheDocument();
    expect(logo).toHaveAttribute('alt', 'Kelu');
    expect(logo).toHaveAttribute('width', '28');
  });

  it('ListSkeleton draws three bars', () => {
    const { container } = render(<ListSkeleton />);
    const widths = Array.from(container.querySelectorAll<HTMLElement>('.pm-skeleton__bar')).map((b) => b.style.width);
    expect(widths).toEqual(['100%', '85%', '60%']);
  });
});

import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider, useAppTheme } from './ThemeProvider';
import { ThemeToggle } from './ThemeToggle';
import { applyStoredTheme, readThemePreference, themeLabel } from './themePreference';

// A controllable "(prefers-color-scheme: dark)".
let systemDark = false;
const listeners = new Set<() => void>();
function setSystemDark(dark: boolean) {
  systemDark = dark;
  listeners.forEach((l) => l());
}

beforeEach(() => {
  localStorage.clear();
  systemDark = false;
  listeners.clear();
  document.documentElement.className = '';
  window.matchMedia = ((query: string) => ({
    get matches() {
      return query === '(prefers-color-scheme: dark)' && systemDark;
    },
    media: query,
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  })) as unknown as typeof window.matchMedia;
});
afterEach(cleanup);

const isDark = () => document.documentElement.classList.contains('dark');

describe('stored preference', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['blue', 'system'],
    [null, 'system'],
  ])('%s reads as %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('kelu-theme', stored);
    expect(readThemePreference()).toBe(expected);
  });

  it('applyStoredTheme sets the class and colour scheme and drops the old attribute', () => {
    document.documentElement.dataset.pmTheme = 'dark';
    localStorage.setItem('kelu-theme', 'dark');
    applyStoredTheme();
    expect(isDark()).toBe(true);
    expect(document.documentElement.style.colorScheme).toBe('dark');
    expect(document.documentElement.hasAttribute('data-pm-theme')).toBe(false);
    localStorage.setItem('kelu-theme', 'blue');
    systemDark = false;
    applyStoredTheme();
    expect(isDark()).toBe(false);
    expect(document.documentElement.style.colorScheme).toBe('light');
  });

  it('labels', () => {
    expect(['light', 'dark', 'system'].map((p) => themeLabel(p as 'light'))).toEqual(['Light', 'Dark', 'System']);
  });
});

function Probe() {
  const { preference, resolvedTheme } = useAppTheme();
  return <p data-testid="probe">{`${preference}/${resolvedTheme}`}</p>;
}

describe('ThemeProvider and ThemeToggle', () => {
  it('follows the system while "system" and stops when another preference is chosen', async () => {
    render(
      <ThemeProvider>
        <Probe />
        <ThemeToggle />
      </ThemeProvider>,
    );
    expect(screen.getByTestId('probe')).toHaveTextContent('system/light');
    expect(screen.getByRole('button', { name: 'Theme: System (light)' })).toBeInTheDocument();
    act(() => setSystemDark(true));
    expect(isDark()).toBe(true);
    expect(screen.getByTestId('probe')).toHaveTextContent('system/dark');

    await userEvent.click(screen.getByRole('button', { name: 'Theme: System (dark)' }));
    const light = screen.getByRole('menuitemradio', { name: 'Light' });
    expect(screen.getByRole('menuitemradio', { name: 'System' })).toHaveAttribute('aria-checked', 'true');
    await userEvent.click(light);
    expect(localStorage.getItem('kelu-theme')).toBe('light');
    expect(isDark()).toBe(false);
    expect(screen.getByRole('button', { name: 'Theme: Light (light)' })).toBeInTheDocument();
    act(() => setSystemDark(false));
    act(() => setSystemDark(true));
    expect(isDark()).toBe(false);
    expect(listeners.size).toBe(0);
  });

  it('useAppTheme needs the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useAppTheme must be used within ThemeProvider');
    vi.restoreAllMocks();
  });
});

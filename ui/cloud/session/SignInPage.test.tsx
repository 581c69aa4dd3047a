import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const calls = vi.hoisted(() => ({ send: vi.fn(), verify: vi.fn() }));
const toasts = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }));
vi.mock('sonner', () => ({ toast: toasts }));
vi.mock('../../base/theme/ThemeToggle', () => ({ ThemeToggle: () => null }));
vi.mock('./signIn', async (original) => ({
  ...(await original<typeof import('./signIn')>()),
  sendLoginCode: calls.send,
  verifyLoginCode: calls.verify,
}));
vi.mock('./memberSession', () => ({ hasStoredSession: () => false, resetSessionEnd: () => {} }));

import { formatCountdown, SignInPage } from './SignInPage';

function renderPage() {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={['/login']}>
        <Routes>
          <Route path="/login" element={<SignInPage />} />
          <Route path="/" element={<p>home</p>} />
          <Route path="/referral" element={<p>referral</p>} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

async function flush() {
  await act(async () => {
    await Promise.resolve();
  });
}

beforeEach(() => {
  calls.send.mockReset();
  calls.verify.mockReset();
  toasts.error.mockReset();
  toasts.success.mockReset();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('SignInPage', () => {
  it('enables the button at ten typed characters but sends only ten trimmed ones', async () => {
    renderPage();
    const phone = screen.getByPlaceholderText('Phone number');
    const button = screen.getByRole('button', { name: 'Send verification code' });
    fireEvent.change(phone, { target: { value: '091212345' } });
    expect(button).toBeDisabled();
    fireEvent.change(phone, { target: { value: '091212345 ' } });
    expect(button).toBeEnabled();
    fireEvent.click(button);
    await flush();
    expect(calls.send).not.toHaveBeenCalled();
  });

  it('shows the phone error of a failed step 1 under the field and in a toast', async () => {
    calls.send.mockResolvedValue({
      status: false,
      errors: { phone: ['Number not allowed'] },
      fieldErrors: { mobile: 'Number not allowed' },
    });
    renderPage();
    fireEvent.change(screen.getByPlaceholderText('Phone number'), { target: { value: '09121234567' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send verification code' }));
    await flush();
    expect(calls.send).toHaveBeenCalledWith('09121234567');
    expect(screen.getByRole('alert')).toHaveTextContent('Number not allowed');
    expect(toasts.error).toHaveBeenCalledWith('Number not allowed');
  });

  it('runs the countdown, then verifies the code and goes home', async () => {
    vi.useFakeTimers();
    calls.send.mockResolvedValue({ status: true });
    calls.verify.mockResolvedValue({ status: true, data: { token: 't', is_new: false } });
    renderPage();
    fireEvent.change(screen.getByPlaceholderText('Phone number'), { target: { value: '09121234567' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send verification code' }));
    await flush();
    expect(toasts.success).toHaveBeenCalledWith('Check your phone for the verification code.');
    expect(screen.getByText('2:00')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Edit number' })).toBeDisabled();
    const verify = screen.getByRole('button', { name: 'Verify & continue' });
    expect(verify).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Digit 1'), { target: { value: '12a3456' } });
    expect(verify).toBeEnabled();
    act(() => {
      vi.advanceTimersByTime(120_000);
    });
    expect(screen.getByRole('button', { name: 'Resend code' })).toBeInTheDocument();
    fireEvent.click(verify);
    await flush();
    expect(calls.verify).toHaveBeenCalledWith('09121234567', '123456');
    expect(toasts.success).toHaveBeenLastCalledWith('Welcome back.');
    expect(screen.getByText('home')).toBeInTheDocument();
  });

  it('sends a new member to the referral page and keeps a failed code on the page', async () => {
    calls.send.mockResolvedValue({ status: true, message: 'Sent!' });
    calls.verify
      .mockResolvedValueOnce({ status: false, message: '' })
      .mockResolvedValueOnce({ status: true, data: { is_new: true } });
    renderPage();
    fireEvent.change(screen.getByPlaceholderText('Phone number'), { target: { value: '09121234567' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send verification code' }));
    await flush();
    fireEvent.change(screen.getByLabelText('Digit 1'), { target: { value: '654321' } });
    fireEvent.click(screen.getByRole('button', { name: 'Verify & continue' }));
    await flush();
    expect(toasts.error).toHaveBeenCalledWith('');
    fireEvent.click(screen.getByRole('button', { name: 'Verify & continue' }));
    await flush();
    expect(screen.getByText('referral')).toBeInTheDocument();
    expect(localStorage.getItem('kelu_pending_referral')).toBe('1');
  });

  it('leaves the focus where the code is being typed when the first frame comes late', async () => {
    const frames: FrameRequestCallback[] = [];
    const raf = vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => frames.push(cb));
    calls.send.mockResolvedValue({ status: true });
    renderPage();
    fireEvent.change(screen.getByPlaceholderText('Phone number'), { target: { value: '09121234567' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send verification code' }));
    await flush();
    const box = (n: number) => screen.getByLabelText(`Digit ${n}`);
    box(1).focus();
    fireEvent.change(box(1), { target: { value: '1' } });
    expect(box(2)).toHaveFocus();
    act(() => frames.splice(0).forEach((cb) => cb(0)));
    expect(box(2)).toHaveFocus();
    raf.mockRestore();
  });

  it('pulses its glows as it opens, holds the pulse while the page is hidden, then rests', () => {
    vi.useFakeTimers();
    try {
      const { container } = renderPage();
      const glows = [...container.querySelectorAll<HTMLElement>('.pm-signin__glow')];
      const looks = () => glows.map((g) => `${g.style.transform} ${Number(g.style.opacity)}`);
      const setHidden = (hidden: boolean) => {
        Object.defineProperty(document, 'visibilityState', {
          configurable: true,
          get: () => (hidden ? 'hidden' : 'visible'),
        });
        act(() => {
          document.dispatchEvent(new Event('visibilitychange'));
        });
      };
      expect(looks()).toEqual(Array(3).fill('scale(1.000) 0.3'));
      act(() => vi.advanceTimersByTime(3000));
      // The first glow at its peak; the later ones have begun or are still to begin.
      expect(looks()).toEqual(['scale(1.120) 0.45', 'scale(1.048) 0.36', 'scale(1.000) 0.3']);
      setHidden(true);
      const held = looks();
      act(() => vi.advanceTimersByTime(5000));
      expect(looks()).toEqual(held);
      setHidden(false);
      act(() => vi.advanceTimersByTime(300));
      expect(looks()[0]).toBe('scale(1.108) 0.435');
      act(() => vi.advanceTimersByTime(20000));
      expect(looks()).toEqual(Array(3).fill('scale(1.000) 0.3'));
      expect(vi.getTimerCount()).toBe(0);
      Reflect.deleteProperty(document, 'visibilityState');
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps its glows still under reduced motion', () => {
    Object.defineProperty(window, 'matchMedia', {
      configurable: true,
      value: (query: string) => ({ matches: query.includes('reduce'), media: query }),
    });
    try {
      const { container } = renderPage();
      const glows = [...container.querySelectorAll<HTMLElement>('.pm-signin__glow')];
      expect(glows).toHaveLength(3);
      expect(glows.map((g) => g.style.transform + g.style.opacity)).toEqual(['', '', '']);
    } finally {
      Reflect.deleteProperty(window, 'matchMedia');
    }
  });

  it('formats the countdown', () => {
    expect([120, 61, 1, 0].map(formatCountdown)).toEqual(['2:00', '1:01', '0:01', '0:00']);
  });
});

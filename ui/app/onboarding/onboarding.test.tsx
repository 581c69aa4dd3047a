import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const env = vi.hoisted(() => ({
  /** The tour library itself instead of the stand-in. */
  realLibrary: false,
  drivers: [] as FakeDriver[],
  theme: 'dark' as 'dark' | 'light',
  mobile: '09120000000' as string | undefined,
  apply: vi.fn<(v: { mobile: string; referralCode: string }) => Promise<unknown>>(),
  toast: { success: vi.fn(), error: vi.fn() },
}));

type FakeDriver = {
  config: Record<string, (...a: unknown[]) => void> & { steps: unknown[] };
  index: number | undefined;
  drive: ReturnType<typeof vi.fn>;
  destroyed: boolean;
};

vi.mock('driver.js', async (importOriginal) => {
  const real = await importOriginal<typeof import('driver.js')>();
  return {
    driver: (config: FakeDriver['config']) => {
      if (env.realLibrary) return real.driver(config as never);
      const d: FakeDriver & Record<string, unknown> = {
        config,
        index: undefined,
        destroyed: false,
        drive: vi.fn((i: number) => {
          d.index = i;
        }),
      };
      const api = {
        drive: d.drive,
        moveTo: (i: number) => {
          d.index = i;
        },
        getActiveIndex: () => d.index,
        isActive: () => d.index !== undefined && !d.destroyed,
        getConfig: () => d.config,
        setConfig: (c: FakeDriver['config']) => {
          d.config = c;
        },
        // Like the library's, it runs none of the tour's hooks.
        destroy: () => {
          d.destroyed = true;
        },
      };
      Object.assign(d, { api });
      env.drivers.push(d);
      return api;
    },
  };
});
vi.mock('driver.js/dist/driver.css', () => ({}));
vi.mock('../../base/theme/ThemeProvider', () => ({ useAppTheme: () => ({ resolvedTheme: env.theme }) }));
vi.mock('sonner', () => ({ toast: env.toast }));
vi.mock('../../cloud/query/queries', () => ({
  useMemberInfoQuery: () => ({ data: env.mobile ? { mobile: env.mobile } : {} }),
}));
vi.mock('../../cloud/query/mutations', () => ({
  useApplyReferralMutation: () => ({ mutateAsync: env.apply, isPending: false }),
}));

import { OPEN_ONBOARDING_TOUR_EVENT } from '../../base/appEvents';
import { loadTourLibrary, OnboardingTour } from './OnboardingTour';
import { ReferralPage } from './ReferralPage';
import { tourSteps } from './tourSteps';

function targets(hidden: string[] = []) {
  for (const s of tourSteps) {
    const el = document.createElement('button');
    el.dataset.tour = s.target;
    const shown = !hidden.includes(s.target);
    el.getBoundingClientRect = () =>
      ({
        top: 10,
        left: 10,
        bottom: shown ? 30 : 10,
        right: shown ? 60 : 10,
        width: shown ? 50 : 0,
        height: shown ? 20 : 0,
      }) as DOMRect;
    document.body.appendChild(el);
  }
}

const api = (d: FakeDriver) => (d as unknown as { api: unknown }).api;
/** Lets a tour whose library is being fetched start. */
const settle = () =>
  act(async () => {
    await loadTourLibrary();
  });

beforeEach(() => {
  localStorage.clear();
  env.realLibrary = false;
  env.drivers.length = 0;
  env.theme = 'dark';
  env.mobile = '09120000000';
  env.apply.mockReset();
  env.toast.success.mockReset();
  env.toast.error.mockReset();
  document.body.innerHTML = '';
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('OnboardingTour', () => {
  it('starts 600 ms after mounting while the tour is pending, and ends completed', async () => {
    vi.useFakeTimers();
    targets();
    localStorage.setItem('kelu_pending_tour', '1');
    render(<OnboardingTour />);
    act(() => vi.advanceTimersByTime(599));
    expect(env.drivers).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1));
    await settle();
    expect(env.drivers).toHaveLength(1);
    const d = env.drivers[0];
    expect(d.drive).toHaveBeenCalledWith(0);
    expect(d.config.steps).toHaveLength(9);
    expect(d.config.overlayClickBehavior).toBe('none');
    // Next through to the end: the last Next finishes.
    for (let i = 0; i < 9; i++) act(() => d.config.onNextClick(undefined, undefined, { driver: api(d) }));
    expect(d.destroyed).toBe(true);
    expect(localStorage.getItem('kelu_tour_completed')).toBe('1');
    expect(localStorage.getItem('kelu_pending_tour')).toBeNull();
  });

  it('does not start when unmounted first, or when nothing is pending', async () => {
    vi.useFakeTimers();
    targets();
    localStorage.setItem('kelu_pending_tour', '1');
    const first = render(<OnboardingTour />);
    first.unmount();
    act(() => vi.advanceTimersByTime(1000));
    localStorage.removeItem('kelu_pending_tour');
    render(<OnboardingTour />);
    act(() => vi.advanceTimersByTime(1000));
    await settle();
    expect(env.drivers).toHaveLength(0);
  });

  it('restarts from the first step on the window event, even after completion', async () => {
    targets();
    localStorage.setItem('kelu_tour_completed', '1');
    localStorage.setItem('kelu_pending_tour', '1');
    render(<OnboardingTour />);
    act(() => {
      window.dispatchEvent(new Event(OPEN_ONBOARDING_TOUR_EVENT));
    });
    await settle();
    expect(localStorage.getItem('kelu_pending_tour')).toBeNull();
    expect(env.drivers).toHaveLength(1);
    expect(env.drivers[0].drive).toHaveBeenCalledWith(0);
  });

  it('passes over steps whose target is not visible, both ways', async () => {
    targets(['workspace-switcher', 'sidebar-tree']);
    render(<OnboardingTour />);
    act(() => {
      window.dispatchEvent(new Event(OPEN_ONBOARDING_TOUR_EVENT));
    });
    await settle();
    const d = env.drivers[0];
    expect(d.drive).toHaveBeenCalledWith(1);
    act(() => d.config.onNextClick(undefined, undefined, { driver: api(d) }));
    expect(d.index).toBe(3);
    act(() => d.config.onPrevClick(undefined, undefined, { driver: api(d) }));
    expect(d.index).toBe(1);
    // Nothing before the first visible step: Back stays.
    act(() => d.config.onPrevClick(undefined, undefined, { driver: api(d) }));
    expect(d.index).toBe(1);
  });

  it('a theme change redraws the running tour in the new look at the same step', async () => {
    targets();
    const view = render(<OnboardingTour />);
    act(() => {
      window.dispatchEvent(new Event(OPEN_ONBOARDING_TOUR_EVENT));
    });
    await settle();
    const first = env.drivers[0];
    expect(first.config.popoverClass).toBe('pm-tour pm-tour--dark');
    act(() => first.config.onNextClick(undefined, undefined, { driver: api(first) }));
    env.theme = 'light';
    view.rerender(<OnboardingTour />);
    expect(first.destroyed).toBe(true);
    await settle();
    expect(localStorage.getItem('kelu_tour_completed')).toBeNull();
    const second = env.drivers[1];
    expect(second.config.popoverClass).toBe('pm-tour pm-tour--light');
    expect(second.config.overlayOpacity).toBe(0.4);
    expect(second.drive).toHaveBeenCalledWith(1);
  });

  it('skipping marks the tour completed; unmounting does not', async () => {
    targets();
    const view = render(<OnboardingTour />);
    act(() => {
      window.dispatchEvent(new Event(OPEN_ONBOARDING_TOUR_EVENT));
    });
    await settle();
    view.unmount();
    expect(env.drivers[0].destroyed).toBe(true);
    expect(localStorage.getItem('kelu_tour_completed')).toBeNull();

    render(<OnboardingTour />);
    act(() => {
      window.dispatchEvent(new Event(OPEN_ONBOARDING_TOUR_EVENT));
    });
    await settle();
    const d = env.drivers[1];
    act(() => d.config.onCloseClick(undefined, undefined, { driver: api(d) }));
    expect(localStorage.getItem('kelu_tour_completed')).toBe('1');
  });

  it('counts a skip pressed the moment the first step shows, before the library has settled it', async () => {
    env.realLibrary = true;
    // No frame passes between the step's drawing and the press.
    vi.useFakeTimers();
    targets();
    render(<OnboardingTour />);
    act(() => {
      window.dispatchEvent(new Event(OPEN_ONBOARDING_TOUR_EVENT));
    });
    await settle();
    expect(document.querySelector('.driver-popover-title')).toHaveTextContent('Step 1 — Create a workspace');
    act(() => screen.getByRole('button', { name: 'Skip tour' }).click());
    expect(document.querySelector('.driver-popover')).toBeNull();
    expect(localStorage.getItem('kelu_tour_completed')).toBe('1');
    expect(localStorage.getItem('kelu_pending_tour')).toBeNull();
  });
});

function renderReferral() {
  return render(
    <MemoryRouter initialEntries={['/referral']}>
      <Routes>
        <Route path="/referral" element={<ReferralPage />} />
        <Route path="/" element={<p>home</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

describe('ReferralPage', () => {
  beforeEach(() => localStorage.setItem('kelu_pending_referral', '1'));

  it('skip sets the flags and goes home', () => {
    renderReferral();
    fireEvent.click(screen.getByRole('button', { name: 'Skip for now' }));
    expect(screen.getByText('home')).toBeInTheDocument();
    expect(localStorage.getItem('kelu_referral_skipped')).toBe('1');
    expect(localStorage.getItem('kelu_pending_referral')).toBeNull();
    expect(localStorage.getItem('kelu_pending_tour')).toBe('1');
  });

  it('a blank code or an unknown mobile sends nothing', async () => {
    renderReferral();
    fireEvent.change(screen.getByLabelText('Referral code'), { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apply code' }));
    expect(env.toast.error).toHaveBeenLastCalledWith('Enter a referral code.');
    env.mobile = undefined;
    renderReferral();
    fireEvent.change(screen.getAllByLabelText('Referral code')[1], { target: { value: 'ABCD1234' } });
    fireEvent.click(screen.getAllByRole('button', { name: 'Apply code' })[1]);
    expect(env.toast.error).toHaveBeenLastCalledWith('Could not read your mobile number. Try again from login.');
    expect(env.apply).not.toHaveBeenCalled();
  });

  it('applies a trimmed code and goes home', async () => {
    env.apply.mockResolvedValue(null);
    renderReferral();
    expect(screen.getByText('09120000000')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Referral code'), { target: { value: ' ABCD1234 ' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Apply code' }));
    });
    expect(env.apply).toHaveBeenCalledWith({ mobile: '09120000000', referralCode: 'ABCD1234' });
    expect(env.toast.success).toHaveBeenCalledWith('Referral code applied.');
    expect(screen.getByText('home')).toBeInTheDocument();
    expect(localStorage.getItem('kelu_pending_referral')).toBeNull();
    expect(localStorage.getItem('kelu_referral_skipped')).toBeNull();
    expect(localStorage.getItem('kelu_pending_tour')).toBe('1');
  });

  it.each([
    [new Error('Referral code not found.'), 'Referral code not found.'],
    [{}, 'Could not apply referral code.'],
  ])('a failure stays on the page with its message', async (error, message) => {
    env.apply.mockRejectedValue(error);
    renderReferral();
    fireEvent.change(screen.getByLabelText('Referral code'), { target: { value: 'NOPE1234' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Apply code' }));
    });
    expect(env.toast.error).toHaveBeenCalledWith(message);
    expect(screen.getByText('Have a referral code?')).toBeInTheDocument();
    expect(localStorage.getItem('kelu_pending_referral')).toBe('1');
    expect(localStorage.getItem('kelu_pending_tour')).toBeNull();
  });
});

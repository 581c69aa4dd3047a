import { driver, type Driver } from 'driver.js';
import 'driver.js/dist/driver.css';
import { useEffect, useRef } from 'react';
import { OPEN_ONBOARDING_TOUR_EVENT, onAppEvent } from '../appEvents';
import { useAppTheme } from '../theme/ThemeProvider';
import type { ResolvedTheme } from '../theme/themePreference';
import { clearTourPending, isTourPending, markTourCompleted } from './onboardingFlags';
import { nextVisibleStep, tourSteps, tourTarget } from './tourSteps';
import './onboarding.css';

export const TOUR_START_DELAY_MS = 600;

const OVERLAY: Record<ResolvedTheme, { color: string; opacity: number }> = {
  dark: { color: 'rgb(4, 8, 20)', opacity: 0.78 },
  light: { color: 'rgb(7, 12, 28)', opacity: 0.4 },
};

function createTour(theme: ResolvedTheme, onEnd: () => void): Driver {
  let ending = false;
  const end = (d: Driver) => {
    ending = true;
    d.destroy();
  };
  const tour: Driver = driver({
    steps: tourSteps.map((s) => ({
      element: () => tourTarget(s.target) ?? document.body,
      popover: { title: s.title, description: s.text },
    })),
    animate: true,
    smoothScroll: false,
    allowClose: true,
    overlayClickBehavior: 'none',
    overlayColor: OVERLAY[theme].color,
    overlayOpacity: OVERLAY[theme].opacity,
    stagePadding: 6,
    stageRadius: 10,
    popoverClass: `pm-tour pm-tour--${theme}`,
    popoverOffset: 12,
    showProgress: true,
    progressText: '{{current}} of {{total}}',
    showButtons: ['next', 'previous', 'close'],
    nextBtnText: 'Next →',
    prevBtnText: 'Back',
    doneBtnText: 'Finish',
    closeBtnLabel: 'Close',
    onPopoverRender: (popover, { driver: d }) => {
      const index = d.getActiveIndex() ?? 0;
      const hasNext = nextVisibleStep(index, 1) !== -1;
      const hasPrev = nextVisibleStep(index, -1) !== -1;
      popover.nextButton.textContent = hasNext ? 'Next →' : 'Finish';
      popover.previousButton.style.display = hasPrev ? '' : 'none';
      const skip = document.createElement('button');
      skip.type = 'button';
      skip.className = 'pm-tour__skip';
      skip.textContent = 'Skip tour';
      skip.addEventListener('click', () => end(d));
      popover.footer.insertBefore(skip, popover.footer.firstChild);
    },
    onNextClick: (_el, _step, { driver: d }) => {
      const next = nextVisibleStep(d.getActiveIndex() ?? -1, 1);
      if (next === -1) end(d);
      else d.moveTo(next);
    },
    onPrevClick: (_el, _step, { driver: d }) => {
      const prev = nextVisibleStep(d.getActiveIndex() ?? 0, -1);
      if (prev !== -1) d.moveTo(prev);
    },
    onCloseClick: (_el, _step, { driver: d }) => end(d),
    onDestroyStarted: (_el, _step, { driver: d }) => {
      // Escape and the close mark count as skipping; an unmount does not pass through here.
      ending = true;
      d.destroy();
    },
    onDestroyed: () => {
      if (ending) onEnd();
    },
  });
  return tour;
}

export function OnboardingTour() {
  const { resolvedTheme } = useAppTheme();
  const themeRef = useRef(resolvedTheme);
  const tourRef = useRef<Driver | null>(null);

  useEffect(() => {
    themeRef.current = resolvedTheme;
  }, [resolvedTheme]);

  useEffect(() => {
    const stop = () => {
      const current = tourRef.current;
      tourRef.current = null;
      if (current?.isActive()) {
        // Dropped without counting as finished.
        current.setConfig({ ...current.getConfig(), onDestroyStarted: undefined, onDestroyed: undefined });
        current.destroy();
      }
    };
    const start = () => {
      stop();
      const first = nextVisibleStep(-1, 1);
      if (first === -1) return;
      const tour = createTour(themeRef.current, () => {
        markTourCompleted();
        clearTourPending();
        if (tourRef.current === tour) tourRef.current = null;
      });
      tourRef.current = tour;
      tour.drive(first);
    };

    let timer: ReturnType<typeof setTimeout> | undefined;
    if (isTourPending()) timer = setTimeout(start, TOUR_START_DELAY_MS);
    const unlisten = onAppEvent(OPEN_ONBOARDING_TOUR_EVENT, () => {
      clearTimeout(timer);
      clearTourPending();
      start();
    });
    return () => {
      clearTimeout(timer);
      unlisten();
      stop();
    };
  }, []);

  return null;
}

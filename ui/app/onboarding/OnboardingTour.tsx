import type { Driver } from 'driver.js';
import { useEffect, useRef } from 'react';
import { OPEN_ONBOARDING_TOUR_EVENT, onAppEvent } from '../../base/appEvents';
import { useAppTheme } from '../../base/theme/ThemeProvider';
import type { ResolvedTheme } from '../../base/theme/themePreference';
import { keepDialogKeysFromTour } from './dialogsOverTour';
import { clearTourPending, isTourPending, markTourCompleted } from './onboardingFlags';
import { nextVisibleStep, tourSteps, tourTarget } from './tourSteps';
import './onboarding.css';

export const TOUR_START_DELAY_MS = 600;

type TourLibrary = typeof import('./tourDriver');
let library: Promise<TourLibrary> | null = null;
/** The tour library, fetched once on first use. */
export function loadTourLibrary(): Promise<TourLibrary> {
  library ??= import('./tourDriver').catch((e: unknown) => {
    library = null;
    throw e;
  });
  return library;
}

const OVERLAY: Record<ResolvedTheme, { color: string; opacity: number }> = {
  dark: { color: 'rgb(4, 8, 20)', opacity: 0.78 },
  light: { color: 'rgb(7, 12, 28)', opacity: 0.4 },
};

function createTour(driver: TourLibrary['driver'], theme: ResolvedTheme, onEnd: () => void): Driver {
  // Ends the tour as finished or skipped. The library reports its own end only once a step has
  // settled (after the first highlight's animation), so a skip that comes sooner would go unnoticed.
  let ended = false;
  const end = (d: Driver) => {
    if (ended) return;
    ended = true;
    d.destroy();
    onEnd();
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
    // Escape and the close mark count as skipping; an unmount does not pass through here.
    onDestroyStarted: (_el, _step, { driver: d }) => end(d),
  });
  return tour;
}

export function OnboardingTour() {
  const { resolvedTheme } = useAppTheme();
  const themeRef = useRef(resolvedTheme);
  const tourRef = useRef<Driver | null>(null);

  const restartRef = useRef<(at: number) => void>(() => {});

  // A theme change while the tour runs redraws it in the new look at the same step.
  useEffect(() => {
    if (themeRef.current === resolvedTheme) return;
    themeRef.current = resolvedTheme;
    const index = tourRef.current?.isActive() ? tourRef.current.getActiveIndex() : undefined;
    if (index !== undefined) restartRef.current(index);
  }, [resolvedTheme]);

  useEffect(() => {
    // Each start or stop begins a new generation; a library that arrives late for an older one
    // starts nothing.
    let generation = 0;
    const stop = () => {
      generation += 1;
      const current = tourRef.current;
      tourRef.current = null;
      // Dropped without counting as finished: destroy() runs none of the hooks that end the tour.
      if (current?.isActive()) current.destroy();
    };
    const startAt = (index: number) => {
      stop();
      const mine = generation;
      loadTourLibrary().then(
        ({ driver }) => {
          if (mine !== generation) return;
          const tour = createTour(driver, themeRef.current, () => {
            markTourCompleted();
            clearTourPending();
            if (tourRef.current === tour) tourRef.current = null;
          });
          tourRef.current = tour;
          tour.drive(index);
        },
        () => {
          // The chunk is part of the executable; a failed load leaves the page without a tour.
        },
      );
    };
    const start = () => {
      const first = nextVisibleStep(-1, 1);
      if (first === -1) {
        stop();
        return;
      }
      startAt(first);
    };
    restartRef.current = startAt;

    const releaseKeys = keepDialogKeysFromTour(() => tourRef.current?.isActive() === true);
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
      releaseKeys();
      stop();
    };
  }, []);

  return null;
}

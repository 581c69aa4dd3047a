// The sign-in glows' opening pulse: two 6 s rounds in which each glow grows by 12% and brightens
// from 0.3 to 0.45 opacity and back, in steps of 0.3 s, then rests. A timer writes the steps: a
// running CSS animation, stepped or not, has the engine resolve styles every frame while it runs
// (without a GPU that doubled the pulse's CPU), whereas a step written three times a second costs
// only the repaint of what it changed. The delays are whole steps, so all three glows change in
// the same frames.
import { useEffect, useRef, type RefObject } from 'react';

export const GLOW_STEP_S = 0.3;
/** Steps from rest to the round's peak; a round goes up and down again. */
const STEPS_TO_PEAK = 10;
const ROUNDS = 2;
export const GLOW_DELAYS_S = [0, 1.8, 3.9];

export type GlowFrame = { scale: number; opacity: number; done: boolean };

/** The whole steps in `seconds`; a tick that lands a hair before a boundary counts as on it. */
const stepsIn = (seconds: number) => Math.floor(seconds / GLOW_STEP_S + 1e-6);

/** A glow's look `t` seconds after the pulse began, for a glow that starts `delay` seconds in. */
export function glowFrame(t: number, delay: number): GlowFrame {
  const local = t - delay;
  const step = local <= 0 ? 0 : stepsIn(local);
  const done = step >= ROUNDS * 2 * STEPS_TO_PEAK;
  const inRound = done ? 0 : step % (2 * STEPS_TO_PEAK);
  const k = (inRound <= STEPS_TO_PEAK ? inRound : 2 * STEPS_TO_PEAK - inRound) / STEPS_TO_PEAK;
  return { scale: 1 + 0.12 * k, opacity: 0.3 + 0.15 * k, done };
}

function reducedMotion(): boolean {
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
  } catch {
    return false;
  }
}

/**
 * Runs the pulse on the given glow elements while `running` holds; time stands still while it
 * does not (a hidden page), and the pulse goes on from there. Nothing moves under reduced motion.
 */
export function useGlowPulse(glows: RefObject<(HTMLElement | null)[]>, running: boolean): void {
  const elapsed = useRef(0);
  useEffect(() => {
    const elements = glows.current ?? [];
    if (!running || reducedMotion() || elements.length === 0) return;
    const begun = performance.now() - elapsed.current * 1000;
    const written: string[] = [];
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = () => {
      const t = (performance.now() - begun) / 1000;
      elapsed.current = t;
      let more = false;
      elements.forEach((el, i) => {
        if (!el) return;
        const frame = glowFrame(t, GLOW_DELAYS_S[i] ?? 0);
        if (!frame.done) more = true;
        const transform = `scale(${frame.scale.toFixed(3)})`;
        const opacity = frame.opacity.toFixed(3);
        if (written[i] === transform + opacity) return;
        written[i] = transform + opacity;
        el.style.transform = transform;
        el.style.opacity = opacity;
      });
      if (!more) return;
      const next = (stepsIn(t) + 1) * GLOW_STEP_S;
      timer = setTimeout(tick, Math.max(0, (next - t) * 1000));
    };
    tick();
    return () => {
      clearTimeout(timer);
      elapsed.current = (performance.now() - begun) / 1000;
    };
  }, [glows, running]);
}

import { describe, expect, it } from 'vitest';
import { glowFrame } from './glowPulse';

const at = (t: number, delay = 0) => {
  const f = glowFrame(t, delay);
  return [Number(f.scale.toFixed(3)), Number(f.opacity.toFixed(3)), f.done];
};

describe('glowFrame', () => {
  it.each([
    // t, delay, scale, opacity, done
    [0, 0, 1, 0.3, false],
    [0.29, 0, 1, 0.3, false],
    [0.3, 0, 1.012, 0.315, false],
    [2.99, 0, 1.108, 0.435, false],
    [3, 0, 1.12, 0.45, false], // the round's peak
    [3.3, 0, 1.108, 0.435, false],
    [6, 0, 1, 0.3, false], // the second round begins at rest
    [9, 0, 1.12, 0.45, false],
    [11.9, 0, 1.012, 0.315, false],
    [12, 0, 1, 0.3, true], // two rounds, then rest
    [40, 0, 1, 0.3, true],
    [1, 1.8, 1, 0.3, false], // before its delay: at rest, still to come
    [4.8, 1.8, 1.12, 0.45, false],
    [15.9, 3.9, 1, 0.3, true],
  ])('at %s s with a %s s delay: scale %s, opacity %s, done %s', (t, delay, scale, opacity, done) => {
    expect(at(t, delay)).toEqual([scale, opacity, done]);
  });

  it('steps at whole multiples of the step, however the timer lands', () => {
    // 0.3 * 7 is 2.0999999999999996 in floating point: still the seventh step.
    expect(at(0.3 * 7)).toEqual(at(2.1));
  });
});

// The figures with a goal that the app benchmarks measure. Each benchmark prints its own table;
// under `make bench` (KELU_BENCH_FIGURES names a file) every row is also appended to that file,
// and `bench/summary.mjs` prints all of them as one table at the end of the run.
import { appendFileSync } from 'node:fs';
import { loadavg } from 'node:os';

const COLS = ['figure', 'value', 'baseline', 'ratio', 'goal', 'met'];

/** The load average as the benchmarks print it. */
export const load = () =>
  loadavg()
    .map((l) => l.toFixed(1))
    .join(' ');

/**
 * One row: `met` is true, false, or null for a figure that only explains another (printed '-').
 * Gives the row as printed.
 */
export function figure({ figure, value, baseline = '-', ratio = '-', goal = '-', met = null }) {
  const row = { figure, value, baseline, ratio, goal, met: met === null ? '-' : met ? 'yes' : 'NO' };
  if (process.env.KELU_BENCH_FIGURES) appendFileSync(process.env.KELU_BENCH_FIGURES, JSON.stringify(row) + '\n');
  return row;
}

/** The rows as a Markdown table under `title`. */
export function printTable(title, rows) {
  const width = COLS.map((c) => Math.max(c.length, ...rows.map((r) => String(r[c]).length)));
  const line = (cells) => '| ' + cells.map((c, i) => String(c).padEnd(width[i])).join(' | ') + ' |';
  console.log(title);
  console.log(line(COLS));
  console.log(line(width.map((w) => '-'.repeat(w))));
  for (const r of rows) console.log(line(COLS.map((c) => r[c])));
}

export const ms = (x) => `${x.toFixed(1)} ms`;
export const ratio = (a, b) => `${(a / b).toFixed(2)}x`;
export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
/** The value below which `p` percent of `xs` lie (nearest rank). */
export const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))];
};

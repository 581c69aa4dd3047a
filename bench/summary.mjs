// The end of `make bench`: every figure with a goal that the app benchmarks wrote to the file
// given, as one table.
import { existsSync, readFileSync } from 'node:fs';
import { load, printTable } from './lib/figures.mjs';

const file = process.argv[2];
const rows =
  file && existsSync(file)
    ? readFileSync(file, 'utf8')
        .split('\n')
        .filter(Boolean)
        .map((l) => JSON.parse(l))
    : [];
const goals = rows.filter((r) => r.met !== '-');
const met = goals.filter((r) => r.met === 'yes').length;
printTable(`every figure of the run, ${met} of ${goals.length} goals met (load average ${load()})`, rows);

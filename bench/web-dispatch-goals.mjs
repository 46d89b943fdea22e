// The dispatch figures of a web-dispatch run against their goals, from the run's JSON report.
import { readFileSync } from 'node:fs';

const FRAMES = 10_000;
const report = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const runs = new Map(report.files.flatMap((file) => file.groups.flatMap((group) => group.benchmarks)).map((bench) => [bench.name, bench]));
const median = (name) => {
  const bench = runs.get(name);
  if (!bench) throw new Error(`no benchmark named "${name}" in the report`);
  return bench.median;
};

const mixed = Math.round((FRAMES / median('mixed frames over 20 held channels')) * 1000);
const appends = median('feed grows to 10000');
const grown = median('feed grows to 50000');
const verdict = (met) => (met ? 'met' : 'NOT met');
console.log(`mixed frames: ${mixed.toLocaleString('en')} a second (goal: at least 100,000, ${verdict(mixed >= 100_000)})`);
console.log(`10,000 appends into one feed: ${appends.toFixed(0)} ms (goal: under 100 ms, ${verdict(appends < 100)})`);
console.log(`50,000 appends into one feed: ${grown.toFixed(0)} ms`);

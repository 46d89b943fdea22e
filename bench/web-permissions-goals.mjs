// The permission benchmark's figures against its goal, from the run's JSON report.
import { readFileSync } from 'node:fs';

const report = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const runs = new Map(report.files.flatMap((file) => file.groups.flatMap((group) => group.benchmarks)).map((bench) => [bench.name, bench]));
const median = (name) => {
  const bench = runs.get(name);
  if (!bench) throw new Error(`no benchmark named "${name}" in the report`);
  return bench.median;
};

const [pairs, fold] = [median('word pairs'), median('BigInt fold')];
const ratio = pairs / fold;
console.log(`effective masks of 5,000 members: word pairs ${pairs.toFixed(2)} ms, BigInt fold ${fold.toFixed(2)} ms`);
console.log(`ratio ${ratio.toFixed(2)} (goal: at most 1.0, ${ratio <= 1 ? 'met' : 'NOT met'})`);

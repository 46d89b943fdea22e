// Reads a Vitest benchmark run's JSON report: a benchmark's median, or its mean over every sample
// (the whole run), by its name.
import { readFileSync } from 'node:fs';

function benchesOf(reportPath) {
  const report = JSON.parse(readFileSync(reportPath, 'utf8'));
  const runs = new Map(report.files.flatMap((file) => file.groups.flatMap((group) => group.benchmarks)).map((bench) => [bench.name, bench]));
  return (name) => {
    const bench = runs.get(name);
    if (!bench) throw new Error(`no benchmark named "${name}" in the report`);
    return bench;
  };
}

export function mediansOf(reportPath) {
  const bench = benchesOf(reportPath);
  return (name) => bench(name).median;
}

export function meansOf(reportPath) {
  const bench = benchesOf(reportPath);
  return (name) => bench(name).mean;
}

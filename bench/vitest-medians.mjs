// Reads a Vitest benchmark run's JSON report: the median of a benchmark by its name.
import { readFileSync } from 'node:fs';

export function mediansOf(reportPath) {
  const report = JSON.parse(readFileSync(reportPath, 'utf8'));
  const runs = new Map(report.files.flatMap((file) => file.groups.flatMap((group) => group.benchmarks)).map((bench) => [bench.name, bench]));
  return (name) => {
    const bench = runs.get(name);
    if (!bench) throw new Error(`no benchmark named "${name}" in the report`);
    return bench.median;
  };
}

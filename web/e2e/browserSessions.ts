// Playwright starts each Chromium in a session of its own, and the kernel's autogroups share the
// processor between sessions before any nice value counts: a journey's browser weighed as much as
// the whole native side that `tools/run-tests.sh` lowers the web side beneath. While this run is
// lowered, every browser session below it gets the run's nice too.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { getPriority } from 'node:os';

const EVERY_MS = 1000;

interface ProcessEntry {
  parent: number;
  session: number;
}

function processTable(): Map<number, ProcessEntry> {
  const table = new Map<number, ProcessEntry>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // After the command's closing parenthesis: state, parent, group, session.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.set(Number(name), { parent: Number(fields[1]), session: Number(fields[3]) });
    } catch {
      // The process ended while the table was read.
    }
  }
  return table;
}

function descendsFrom(pid: number, ancestor: number, table: Map<number, ProcessEntry>): boolean {
  for (let at = table.get(pid)?.parent; at !== undefined && at > 1; at = table.get(at)?.parent) {
    if (at === ancestor) return true;
  }
  return false;
}

/** Lowers the sessions led by this run's descendants to the run's nice; returns the stop. */
export function lowerBrowserSessions(): () => void {
  const nice = getPriority();
  if (nice <= 0) return () => {};
  const lowered = new Set<number>();
  const sweep = () => {
    const table = processTable();
    for (const [pid, entry] of table) {
      if (entry.session !== pid || lowered.has(pid) || !descendsFrom(pid, process.pid, table)) continue;
      lowered.add(pid);
      try {
        writeFileSync(`/proc/${pid}/autogroup`, String(nice));
      } catch {
        // A kernel without autogroups weighs processes by their nice alone, which they already have.
      }
    }
  };
  const timer = setInterval(sweep, EVERY_MS);
  timer.unref();
  return () => clearInterval(timer);
}

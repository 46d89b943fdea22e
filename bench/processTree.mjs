// CPU of a process tree as /proc tells it, for the benchmarks that measure whole programs.
import { readdirSync, readFileSync } from 'node:fs';

export const TICKS_PER_S = 100;

/** CPU ticks (user + system, with reaped children) of `root` and all its descendants. */
export function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone between the listing and the read
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]));
  }
  let total = 0;
  for (const [pid, spent] of ticks) {
    for (let at = pid, depth = 0; at > 1 && depth < 64; at = parent.get(at) ?? 0, depth += 1) {
      if (at === root) {
        total += spent;
        break;
      }
    }
  }
  return total;
}

/** The processes whose parent is `parent`, by id. */
export function childrenOf(parent) {
  return readdirSync('/proc').filter((name) => {
    if (!/^\d+$/.test(name)) return false;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === parent;
    } catch {
      return false;
    }
  });
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** The kind of a browser process by its command line: "browser", "renderer", "gpu-process", "utility: audio.mojom.AudioService"… */
const kindOf = (cmdline) => {
  const type = /--type=([^\s\0]+)/.exec(cmdline)?.[1];
  if (!type) return 'browser';
  const sub = /--utility-sub-type=([^\s\0]+)/.exec(cmdline)?.[1];
  return sub ? `${type}: ${sub}` : type;
};

/** The processes of a browser started on the profile folder `profile` and every process beneath it: pid → {kind, ticks}. */
export function browserProcesses(profile) {
  const processes = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^[0-9]+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      processes.set(pid, { parent: fields[1], ticks: Number(fields[11]) + Number(fields[12]), root: cmdline.includes(profile), kind: kindOf(cmdline) });
    } catch {
      // The process ended meanwhile.
    }
  }
  const inBrowser = (pid, depth = 0) => {
    const entry = processes.get(pid);
    if (!entry || depth > 20) return false;
    return entry.root || inBrowser(entry.parent, depth + 1);
  };
  const inside = new Map();
  for (const [pid, { kind, ticks }] of processes) if (inBrowser(pid)) inside.set(pid, { kind, ticks });
  return inside;
}

/** CPU seconds by process kind of a browser started on the profile folder `profile` and of every process beneath it. */
export function browserCpuByKind(profile) {
  const seconds = {};
  for (const { kind, ticks } of browserProcesses(profile).values()) seconds[kind] = (seconds[kind] ?? 0) + ticks / TICKS_PER_S;
  return seconds;
}

/** CPU seconds of a browser started on the profile folder `profile` and of every process beneath it. */
export function browserCpuSeconds(profile) {
  return Object.values(browserCpuByKind(profile)).reduce((sum, value) => sum + value, 0);
}

// The remembered echo verdicts per device pair: at most eight, read defensively, and an "echo"
// that storage refused still kept for the page's life.
import { z } from 'zod';
import { engineMemories } from '../engineSettings';

export type EchoVerdict = 'echo' | 'clean' | 'uncertain';
export type EchoPaths = Record<string, { verdict: EchoVerdict; at: number }>;

export const CLEAN_TTL_MS = 604_800_000;
const MAX_PAIRS = 8;

const entrySchema = z.object({ verdict: z.enum(['echo', 'clean', 'uncertain']), at: z.number().finite() });

// Keys whose "echo" storage refused, oldest first.
const refusedEcho = new Set<string>();

export function loadPaths(): EchoPaths {
  let parsed: unknown;
  try {
    parsed = JSON.parse(engineMemories.echoPaths.read() ?? '{}');
  } catch {
    return {};
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return {};
  const paths: EchoPaths = {};
  for (const [key, value] of Object.entries(parsed)) {
    const entry = entrySchema.safeParse(value);
    if (entry.success) paths[key] = entry.data;
  }
  return paths;
}

export function savePath(key: string, verdict: EchoVerdict, at = Date.now()): void {
  const paths = loadPaths();
  paths[key] = { verdict, at };
  const kept = Object.entries(paths)
    .sort(([, a], [, b]) => b.at - a.at)
    .slice(0, MAX_PAIRS);
  if (engineMemories.echoPaths.write(JSON.stringify(Object.fromEntries(kept)))) {
    refusedEcho.delete(key);
    return;
  }
  if (verdict !== 'echo') return;
  refusedEcho.delete(key);
  refusedEcho.add(key);
  while (refusedEcho.size > MAX_PAIRS) refusedEcho.delete(refusedEcho.values().next().value as string);
}

export const echoRefusedByStorage = (key: string): boolean => refusedEcho.has(key);

/** The verdict for a key as it reads now: a clean one older than a week (or from the future) is uncertain. */
export function storedVerdict(key: string, now = Date.now()): EchoVerdict | null {
  if (refusedEcho.has(key)) return 'echo';
  const entry = loadPaths()[key];
  if (!entry) return null;
  if (entry.verdict === 'clean' && (now - entry.at > CLEAN_TTL_MS || entry.at > now)) return 'uncertain';
  return entry.verdict;
}

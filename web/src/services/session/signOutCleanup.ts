// Every subsystem that keeps per-person state registers its clean-up here; sign-out runs them all.
import { createGeneration } from '../../shared/generation';

type Cleanup = (check: () => boolean) => Promise<unknown> | unknown;

const ORDER = ['streamer', 'voice', 'app', 'notes', 'music', 'soundboard'];
const cleanups = new Map<string, Cleanup>();
const generation = createGeneration();

export const sessionGeneration = (): number => generation.current();

export function registerSignOutCleanup(name: string, cleanup: Cleanup): () => void {
  cleanups.set(name, cleanup);
  return () => {
    if (cleanups.get(name) === cleanup) cleanups.delete(name);
  };
}

export async function runSignOutCleanups(check: () => boolean): Promise<void> {
  if (!check()) return;
  generation.advance();
  const names = [...ORDER.filter((name) => cleanups.has(name)), ...[...cleanups.keys()].filter((name) => !ORDER.includes(name))];
  await Promise.all(
    names.map(async (name) => {
      const cleanup = cleanups.get(name);
      if (!cleanup || !check()) return;
      try {
        await cleanup(check);
      } catch (error) {
        console.warn(`[quoval] уборка «${name}» при выходе упала:`, error);
      }
    }),
  );
}

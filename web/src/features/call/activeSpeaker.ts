// Who gets the big tile: the latest voice heard, but a speaker who pauses briefly keeps it.
import { useEffect, useRef, useState } from 'react';

export const HOLD_MS = 1500;
const TICK_MS = 500;

/** The next big tile from the current one, the candidates and when each was last heard (monotonic ms). */
export function chooseSpeaker(current: string | null, candidates: readonly string[], heard: ReadonlyMap<string, number>, now: number): string | null {
  if (candidates.length === 0) return null;
  let challenger: string | null = null;
  for (const id of candidates) if ((heard.get(id) ?? 0) > 0 && (challenger === null || heard.get(id)! > heard.get(challenger)!)) challenger = id;
  if (current === null || !candidates.includes(current)) return challenger ?? candidates[0];
  if (challenger === null || challenger === current) return current;
  const challengerFresh = now - heard.get(challenger)! < HOLD_MS;
  const currentQuiet = now - (heard.get(current) ?? 0) >= HOLD_MS;
  return challengerFresh && currentQuiet ? challenger : current;
}

const split = (csv: string) => (csv === '' ? [] : csv.split(','));

/** The active speaker among `candidatesCsv`, refreshed at each change of `speakingCsv` and every 500 ms while the page is visible. */
export function useActiveSpeaker(enabled: boolean, candidatesCsv: string, speakingCsv: string, clock: () => number = () => performance.now()): string | null {
  const heard = useRef(new Map<string, number>());
  const speakingBefore = useRef<string[]>([]);
  const [speaker, setSpeaker] = useState<string | null>(null);
  const clockRef = useRef(clock);
  clockRef.current = clock;

  useEffect(() => {
    const now = clockRef.current();
    const speaking = split(speakingCsv);
    // Those who just stopped were heard up to now too.
    for (const id of new Set([...speaking, ...speakingBefore.current])) heard.current.set(id, now);
    speakingBefore.current = speaking;
  }, [speakingCsv]);

  useEffect(() => {
    if (!enabled) {
      setSpeaker(null);
      return;
    }
    const candidates = split(candidatesCsv);
    const tick = () => {
      const now = clockRef.current();
      for (const id of speakingBefore.current) heard.current.set(id, now);
      setSpeaker((current) => chooseSpeaker(current, candidates, heard.current, now));
    };
    tick();
    const timer = setInterval(() => document.visibilityState === 'visible' && tick(), TICK_MS);
    return () => clearInterval(timer);
  }, [enabled, candidatesCsv, speakingCsv]);

  return enabled ? speaker : null;
}

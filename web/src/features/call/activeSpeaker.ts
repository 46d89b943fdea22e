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

/** Who speaks now, read without re-rendering: the current ids and a way to hear of changes. */
export interface SpeakingSource {
  read(): readonly string[];
  subscribe(listener: () => void): () => void;
}

/**
 * The active speaker among `candidatesCsv`: last-heard times are refreshed at every change of the
 * source and every 500 ms while the page is visible; the caller re-renders only when the speaker changes.
 */
export function useActiveSpeaker(enabled: boolean, candidatesCsv: string, source: SpeakingSource): string | null {
  const heard = useRef(new Map<string, number>());
  const speakingBefore = useRef<readonly string[]>([]);
  const [speaker, setSpeaker] = useState<string | null>(null);

  useEffect(() => {
    const candidates = candidatesCsv === '' ? [] : candidatesCsv.split(',');
    const tick = () => {
      const now = performance.now();
      const speaking = source.read();
      // Those who just stopped were heard up to now too.
      for (const id of new Set([...speaking, ...speakingBefore.current])) heard.current.set(id, now);
      speakingBefore.current = speaking;
      if (enabled) setSpeaker((current) => chooseSpeaker(current, candidates, heard.current, now));
    };
    tick();
    const stop = source.subscribe(() => {
      const speaking = source.read();
      if (speaking.join(',') !== speakingBefore.current.join(',')) tick();
    });
    const timer = enabled ? setInterval(() => document.visibilityState === 'visible' && tick(), TICK_MS) : null;
    return () => {
      stop();
      if (timer !== null) clearInterval(timer);
    };
  }, [enabled, candidatesCsv, source]);

  return enabled ? speaker : null;
}

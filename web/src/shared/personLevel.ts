// A person's effective level: a subscription holds on for a grace of 72 hours past its end.
export const ЛЬГОТА_МС = 72 * 3600 * 1000;

const endOf = (until: string): number => Date.parse(until);

/** When the grace of a subscription ending at `until` runs out, in epoch milliseconds (NaN for a bad date). */
export const конецЛьготы = (until: string): number => endOf(until) + ЛЬГОТА_МС;

export function подпискаДействует(level: unknown, levelUntil: unknown, now: number): boolean {
  if (level !== 'подписка') return false;
  if (levelUntil === null || levelUntil === undefined) return true;
  return typeof levelUntil === 'string' && конецЛьготы(levelUntil) > now;
}

export const уровеньСЛьготой = (level: unknown, levelUntil: unknown, now: number): 'подписка' | 'все' =>
  подпискаДействует(level, levelUntil, now) ? 'подписка' : 'все';

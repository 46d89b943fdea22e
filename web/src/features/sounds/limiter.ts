// Keeps sounds (and, separately, their announcements) from piling up: repeats, per-event gaps,
// louder kinds still playing, and at most four capped ones in five seconds.
import { EVENT_GAP_MS, KIND_PRIORITY, UNCAPPED_KINDS, type SoundKind } from './catalogue';

const REPEAT_MS = 400;
const CAP_WINDOW_MS = 5000;
const CAP = 4;

export interface LimiterAsk {
  звук: string;
  вид?: string;
  род: SoundKind;
  длительностьМс: number;
}

export type Limiter = (ask: LimiterAsk, now: number) => boolean;

export function createLimiter(): Limiter {
  const soundAt = new Map<string, number>();
  const lastOfKind = new Map<SoundKind, string>();
  const eventAt = new Map<string, number>();
  const busyUntil = new Map<SoundKind, number>();
  let accepted: number[] = [];

  return ({ звук, вид, род, длительностьМс }, now) => {
    const sameAt = soundAt.get(звук);
    if (sameAt !== undefined && now - sameAt < REPEAT_MS && lastOfKind.get(род) === звук) return false;
    const gap = вид === undefined ? undefined : EVENT_GAP_MS[вид];
    const lastEvent = вид === undefined ? undefined : eventAt.get(вид);
    if (gap !== undefined && lastEvent !== undefined && now - lastEvent < gap) return false;
    for (const [kind, until] of busyUntil) if (KIND_PRIORITY[kind] > KIND_PRIORITY[род] && until > now) return false;
    accepted = accepted.filter((at) => now - at < CAP_WINDOW_MS);
    if (!UNCAPPED_KINDS.has(род) && accepted.length >= CAP) return false;

    soundAt.set(звук, now);
    lastOfKind.set(род, звук);
    if (вид !== undefined) eventAt.set(вид, now);
    busyUntil.set(род, Math.max(busyUntil.get(род) ?? -Infinity, now + длительностьМс));
    accepted = [...accepted, now].slice(-CAP);
    return true;
  };
}

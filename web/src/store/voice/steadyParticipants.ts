// The room reports its participants afresh with every update (every statistics poll, every change
// of who speaks); a list equal to the shown one, record by record, keeps the shown one, so that
// what draws the people does not draw them again for nothing.
import type { Participant } from './state';

const sameRecord = (a: Participant, b: Participant): boolean => {
  const keys = Object.keys(a) as (keyof Participant)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
};

/** `next` unless it equals `shown` record by record, in order; then `shown`. */
export function steadyParticipants(shown: Participant[], next: Participant[]): Participant[] {
  return shown.length === next.length && next.every((record, index) => sameRecord(shown[index], record)) ? shown : next;
}

// Which feed changes may be drawn in a render that yields to the page: only messages from the
// service arriving at the end. A window moved for a jump, a prepended page, an own pending row or
// a changed row is drawn at once, as the code that waits for those rows expects.
import type { Message } from '../../../store';
import { compareIds } from '../../../store/chat';

const confirmed = (message: Message | undefined): message is Message => !!message && !message.id.startsWith('pending-');

/** Whether `next` is `shown` with newer confirmed messages after its end (older ones may be trimmed). */
export function onlyNewerAtEnd(shown: readonly Message[], next: readonly Message[]): boolean {
  const shownLast = shown.at(-1);
  const nextLast = next.at(-1);
  if (!confirmed(shownLast) || !confirmed(nextLast) || compareIds(nextLast.id, shownLast.id) <= 0) return false;
  const shownFirst = shown[0];
  const nextFirst = next[0];
  return confirmed(shownFirst) && confirmed(nextFirst) && compareIds(nextFirst.id, shownFirst.id) >= 0;
}

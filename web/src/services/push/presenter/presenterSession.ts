// The presenter's session: a page prefix and a counter that clearing all notifications moves, so a
// click on something shown before reads as "прежний". A guard also notes the sign-out epoch and the
// account of streamer mode: a click or a delayed show of another person's time does nothing.
import { useStreamerMode } from '../../cache/streamerMode';
import { sessionGeneration } from '../../session/signOutCleanup';

function randomPrefix(): string {
  const text = Math.random().toString(36).slice(2, 10);
  return text === '' ? '0' : text;
}

export const pagePrefix = randomPrefix();
let counter = 0;

export function sessionText(): string {
  return `${pagePrefix}.${counter}`;
}

export function bumpPresenterSession(): void {
  counter += 1;
}

/** True while nothing the guard watches has moved. */
export type Guard = () => boolean;

export function takeGuard(): Guard {
  const taken = { counter, epoch: sessionGeneration(), account: useStreamerMode.getState().accountId };
  return () => taken.counter === counter && taken.epoch === sessionGeneration() && taken.account === useStreamerMode.getState().accountId;
}

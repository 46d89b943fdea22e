// The presenter's session: a prefix and a counter that clearing all notifications moves, so a click
// on something shown before reads as "прежний". Both outlive a reload of the tab: the shell reloads
// the page at every sign-out, and a toast of the person before must not open for the next one. A
// guard also notes the sign-out epoch and the account of streamer mode: a click or a delayed show of
// another person's time does nothing.
import { useStreamerMode } from '../../cache/streamerMode';
import { sessionGeneration } from '../../session/signOutCleanup';

function randomPrefix(): string {
  const text = Math.random().toString(36).slice(2, 10);
  return text === '' ? '0' : text;
}

const KEY = 'quoval_notify_session';

function restored(): { prefix: string; counter: number } {
  try {
    const value = JSON.parse(sessionStorage.getItem(KEY) ?? 'null') as { prefix?: unknown; counter?: unknown } | null;
    if (value && typeof value.prefix === 'string' && /^[0-9a-z]{1,8}$/.test(value.prefix) && Number.isSafeInteger(value.counter) && (value.counter as number) >= 0) {
      return { prefix: value.prefix, counter: value.counter as number };
    }
  } catch {
    // A fresh session below.
  }
  return { prefix: randomPrefix(), counter: 0 };
}

function keep(): void {
  try {
    sessionStorage.setItem(KEY, JSON.stringify({ prefix: pagePrefix, counter }));
  } catch {
    // Without storage the session lasts for this page only.
  }
}

const start = restored();
export const pagePrefix = start.prefix;
let counter = start.counter;
keep();

export function sessionText(): string {
  return `${pagePrefix}.${counter}`;
}

export function bumpPresenterSession(): void {
  counter += 1;
  keep();
}

/** True while nothing the guard watches has moved. */
export type Guard = () => boolean;

export function takeGuard(): Guard {
  const taken = { counter, epoch: sessionGeneration(), account: useStreamerMode.getState().accountId };
  return () => taken.counter === counter && taken.epoch === sessionGeneration() && taken.account === useStreamerMode.getState().accountId;
}

// Click actions of the notifications this page showed itself. A click relayed later names the page
// session that showed it, so a reloaded page never runs an action it does not know.
import { newUuid } from '../../shared/uuid';
import { registerSignOutCleanup } from '../session/signOutCleanup';

export type ClickAnswer = 'нет' | 'прежний' | 'сделал';

const pageSession = newUuid();
const actions = new Map<number, { tag: string; action: () => void }>();
let clicks = 0;

/** Remembers the action of a notification about to be shown; its data carries the returned marks. */
export function registerNotificationClick(tag: string, action: () => void): { щелчок: number; сеанс: string } {
  clicks += 1;
  actions.set(clicks, { tag, action });
  return { щелчок: clicks, сеанс: pageSession };
}

export function answerNotificationClick(tag: string, щелчок: number, сеанс: string): ClickAnswer {
  if (сеанс !== pageSession) return 'прежний';
  const entry = actions.get(щелчок);
  if (!entry || entry.tag !== tag) return 'нет';
  actions.delete(щелчок);
  entry.action();
  return 'сделал';
}

// Another person's actions must not run after a sign-out.
registerSignOutCleanup('notification-clicks', () => actions.clear());

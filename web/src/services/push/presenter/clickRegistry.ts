// Click actions of shown notifications, by tag ("#{id}" when untagged): the newest 64 only. A click
// names the session that showed it and the toast id, so an old one never runs a newer action.
import { pagePrefix, sessionText } from './presenterSession';

export type ClickAnswer = 'нет' | 'прежний' | 'сделал';

const LIMIT = 64;
const entries = new Map<string, { id: number; action: () => void }>();

export const clickKey = (tag: string, id: number): string => (tag === '' ? `#${id}` : tag);

export function registerClick(tag: string, id: number, action: () => void): void {
  const key = clickKey(tag, id);
  entries.delete(key);
  entries.set(key, { id, action });
  if (entries.size > LIMIT) entries.delete(entries.keys().next().value as string);
}

/** Drops the entry under the key only while it still belongs to this id. */
export function dropClick(tag: string, id: number): void {
  const key = clickKey(tag, id);
  if (entries.get(key)?.id === id) entries.delete(key);
}

export function clearClicks(): void {
  entries.clear();
}

export function handleNotificationClick(tag: string, id: number, session: string): ClickAnswer {
  const current = sessionText();
  if (session !== current && session.startsWith(`${pagePrefix}.`)) return 'прежний';
  if (session !== current) return 'нет';
  const key = clickKey(tag, id);
  const entry = entries.get(key);
  if (!entry || entry.id !== id) return 'нет';
  entries.delete(key);
  entry.action();
  return 'сделал';
}

// Which spoiler attachments a user revealed in a message. A reveal belongs to the message as it was
// (its attachments' addresses, spoiler flags, names and descriptions) and to the sign-in that made
// it: an edit of any of those, or another sign-in, hides them again.
import { useCallback, useSyncExternalStore } from 'react';
import { sessionGeneration } from '../../../services/session/signOutCleanup';
import { useSession } from '../../../services/session/useSession';

interface Reveals {
  scope: string;
  keys: ReadonlySet<string>;
}

const KEPT = 500;
const byMessage = new Map<string, Reveals>();
const listeners = new Set<() => void>();
const EMPTY: ReadonlySet<string> = new Set();

export const revealKey = (position: number, attachment: Record<string, unknown>) => `${position}:${String(attachment.url)}:${String(attachment.thumbUrl)}`;

export function revealScope(channelId: string, messageId: string, attachments: readonly Record<string, unknown>[]): string {
  const who = `${useSession.getState().user?.steamId64 ?? ''}#${sessionGeneration()}`;
  const fields = attachments.map((item) => [item.url, item.thumbUrl, item.spoiler === true, item.name ?? '', item.description ?? '']);
  return JSON.stringify([who, channelId, messageId, fields]);
}

export function revealedKeys(messageId: string, scope: string): ReadonlySet<string> {
  const entry = byMessage.get(messageId);
  return entry && entry.scope === scope ? entry.keys : EMPTY;
}

export function reveal(messageId: string, scope: string, key: string): void {
  const keys = new Set(revealedKeys(messageId, scope));
  keys.add(key);
  byMessage.delete(messageId);
  byMessage.set(messageId, { scope, keys });
  if (byMessage.size > KEPT) byMessage.delete(byMessage.keys().next().value as string);
  listeners.forEach((listener) => listener());
}

const subscribe = (listener: () => void) => (listeners.add(listener), () => void listeners.delete(listener));

export function useReveals(messageId: string, scope: string) {
  const keys = useSyncExternalStore(subscribe, () => revealedKeys(messageId, scope));
  const show = useCallback((key: string) => reveal(messageId, scope, key), [messageId, scope]);
  return { keys, show };
}

// Messages shown outside their feed (forward previews and the like): one entry per message while
// someone watches it, kept current by edits and reaction changes and marked gone when it vanishes.
import type { Message } from '../core/types';

export interface WatchedMessage {
  message: Message;
  gone: boolean;
}
type Listener = (entry: WatchedMessage) => void;
interface Entry extends WatchedMessage {
  listeners: Set<Listener>;
}

const watched = new Map<string, Entry>();

function tell(entry: Entry): void {
  const view = { message: entry.message, gone: entry.gone };
  for (const listener of [...entry.listeners]) listener(view);
}

/** Watches a message; the entry goes with its last listener. */
export function watchMessage(message: Message, listener: Listener): () => void {
  let entry = watched.get(message.id);
  if (!entry) {
    entry = { message, gone: false, listeners: new Set() };
    watched.set(message.id, entry);
  }
  entry.listeners.add(listener);
  const own = entry;
  return () => {
    own.listeners.delete(listener);
    if (own.listeners.size === 0 && watched.get(message.id) === own) watched.delete(message.id);
  };
}

export const watchedCopy = (messageId: string): Message | undefined => watched.get(messageId)?.message;

export function updateWatched(messageId: string, change: (message: Message) => Message): void {
  const entry = watched.get(messageId);
  if (!entry || entry.gone) return;
  const next = change(entry.message);
  if (next === entry.message) return;
  entry.message = next;
  tell(entry);
}

export function markWatchedGone(test: (message: Message) => boolean): void {
  for (const entry of watched.values()) {
    if (entry.gone || !test(entry.message)) continue;
    entry.gone = true;
    tell(entry);
  }
}

export function resetWatched(): void {
  watched.clear();
}

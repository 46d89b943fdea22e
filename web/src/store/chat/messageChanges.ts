// Edits and deletions as they arrive, for views that keep their own copies of messages (search
// results and the like) and must not show a deleted message or an old text.
import type { WireMessage } from '../../shared/wire/chat';

export type MessageChange = { вид: 'edit'; message: WireMessage } | { вид: 'gone'; channelId: string; ids: readonly string[] };
type Listener = (change: MessageChange) => void;

const listeners = new Set<Listener>();

/** Listens until the returned call. */
export function onMessageChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function tellMessageChange(change: MessageChange): void {
  for (const listener of [...listeners]) listener(change);
}

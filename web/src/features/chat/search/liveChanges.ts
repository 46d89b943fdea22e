// Edits and deletions met while a search request is out, applied to its answer when it lands.
// Past 256 changed messages the answer can no longer be trusted and is refused.
import type { MessageChange } from '../../../store';
import type { WireMessage } from '../../../shared/wire/chat';

export const CHANGES_MAX = 256;

/** A message id → its edited copy, or null once deleted. */
export interface ChangeLog {
  changes: Map<string, WireMessage | null>;
  overflow: boolean;
}

export const newChangeLog = (): ChangeLog => ({ changes: new Map(), overflow: false });

/** The change as message id → its edited copy or null. */
export const changesOf = (change: MessageChange): Map<string, WireMessage | null> =>
  new Map<string, WireMessage | null>(change.вид === 'edit' ? [[change.message.id, change.message]] : change.ids.map((id) => [id, null]));

export function noteChange(log: ChangeLog, change: MessageChange): void {
  for (const [id, copy] of changesOf(change)) {
    if (!log.changes.has(id) && log.changes.size >= CHANGES_MAX) {
      log.overflow = true;
      return;
    }
    log.changes.set(id, copy);
  }
}

/** The results without deleted messages and with edited ones in place; the same list when nothing applies. */
export function applyChanges(results: WireMessage[], changes: ReadonlyMap<string, WireMessage | null>): WireMessage[] {
  if (!results.some((message) => changes.has(message.id))) return results;
  return results.flatMap((message) => {
    if (!changes.has(message.id)) return [message];
    const copy = changes.get(message.id);
    return copy ? [copy] : [];
  });
}

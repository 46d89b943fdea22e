// Which conversations the rail offers as shortcuts: the one whose call the user is in first, then
// the unread and unmuted ones in the user's order, at most six; the conversation held open from the
// rail stays, taking the last place when it would fall beyond.
import type { DmSummary } from '../../../shared/wire/people';

export const DM_SHORTCUTS = 6;

export interface DmShortcut {
  dm: DmSummary;
  звонок: boolean;
  счёт: number;
}

export function dmShortcuts(input: { ordered: readonly DmSummary[]; unread: Record<string, number>; muted: (id: string) => boolean; callId: string | null; held: string | null }): DmShortcut[] {
  const entry = (dm: DmSummary): DmShortcut => ({ dm, звонок: dm.id === input.callId, счёт: input.unread[dm.id] ?? 0 });
  const inCall = input.ordered.filter((dm) => dm.id === input.callId);
  const unread = input.ordered.filter((dm) => dm.id !== input.callId && (input.unread[dm.id] ?? 0) > 0 && !input.muted(dm.id));
  let shown = [...inCall, ...unread].slice(0, DM_SHORTCUTS);
  const held = input.held === null ? undefined : input.ordered.find((dm) => dm.id === input.held);
  if (held && !shown.includes(held)) shown = [...shown.slice(0, DM_SHORTCUTS - 1), held];
  return shown.map(entry);
}

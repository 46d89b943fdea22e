// The invite dialog's rows: where each stands (still to act on, already here, done, not invitable)
// and their order, which keeps open rows first and does not reshuffle while the dialog is open.
import type { PresenceStatus } from '../../kit/presence';
import type { InviteTarget } from '../../shared/pickerRules';

export type RowDone = 'Теперь здесь' | 'Уже здесь' | 'Ссылка отправлена';

export interface RowStanding {
  done: RowDone | null;
  blocked: boolean;
}

const STATUS_RANK: Record<PresenceStatus, number> = { online: 0, dnd: 1, idle: 2, offline: 3 };

/** Open rows first, then by the presence captured at opening, then by first-seen order. */
export function orderInviteRows(rows: readonly InviteTarget[], standing: (row: InviteTarget) => RowStanding, statusOf: (row: InviteTarget) => PresenceStatus, firstSeen: (row: InviteTarget) => number): InviteTarget[] {
  const settled = (row: InviteTarget) => {
    const stand = standing(row);
    return stand.done !== null || stand.blocked ? 1 : 0;
  };
  return [...rows].sort((a, b) => settled(a) - settled(b) || STATUS_RANK[statusOf(a)] - STATUS_RANK[statusOf(b)] || firstSeen(a) - firstSeen(b));
}

export const inviteKey = (row: InviteTarget): string => `${row.kind}:${row.id}`;

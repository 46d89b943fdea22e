// What a join is asked when it enters a call again and how it ends, and what a leave is told: the
// records the join, the leave and the drop ladder pass between them.
import type { ScreenQuality } from './storedSettings';

export interface Rejoin {
  muted: boolean;
  deafened: boolean;
  sharing: ScreenQuality | null;
  freshRegionalGrant?: boolean;
  /** Who rejoins: the drop ladder or the restore after a reload (each hears the failure itself). */
  by?: 'ladder' | 'restore';
}

export type JoinOutcome = { kind: 'joined' } | { kind: 'stopped' } | { kind: 'failed'; retryable: boolean };

export type LeaveBy =
  | 'button' | 'notice' | 'shell' | 'media' | 'kick' | 'lost' | 'removed' | 'declined' | 'alone' | 'guild' | 'channel' | 'blocked'
  | 'full' | 'native' | 'switch' | 'device' | 'failed' | 'account';

export interface LeaveOptions {
  by?: LeaveBy;
  keepPresence?: boolean;
  /** The leave inside a join, before it enters the next call. */
  изJoin?: boolean;
  оставитьЗапись?: boolean;
  безЗвука?: boolean;
  accountExit?: boolean;
  current?: () => boolean;
}

// The window-wide two-factor state: one change at a time across every settings window, an unknown
// outcome that blocks further changes until the application reloads, and the one clipboard copy
// the key panel and the codes card share.
import { create } from 'zustand';

export type SecurityChangeKind = 'init' | 'enable' | 'disable' | 'regenerate';

export interface SecurityMutation {
  actor: string;
  kind: SecurityChangeKind;
  state: 'pending' | 'unknown';
}

interface AccountSecurityState {
  mutation: SecurityMutation | null;
  clipboard: boolean;
  revision: number;
  changedActor: string | null;
}

export const useAccountSecurity = create<AccountSecurityState>(() => ({ mutation: null, clipboard: false, revision: 0, changedActor: null }));

/** Starts a change unless one exists; true when this call owns it. */
export function startSecurityChange(actor: string, kind: SecurityChangeKind): boolean {
  const state = useAccountSecurity.getState();
  if (state.mutation) return false;
  useAccountSecurity.setState({ mutation: { actor, kind, state: 'pending' }, revision: state.revision + 1 });
  return true;
}

/** Ends the pending change: done counts it, refused clears it, unknown keeps it for good. */
export function finishSecurityChange(actor: string, outcome: 'done' | 'refused' | 'unknown'): void {
  const { mutation, revision } = useAccountSecurity.getState();
  if (!mutation || mutation.actor !== actor || mutation.state !== 'pending') return;
  if (outcome === 'unknown') useAccountSecurity.setState({ mutation: { ...mutation, state: 'unknown' } });
  else if (outcome === 'refused') useAccountSecurity.setState({ mutation: null });
  else useAccountSecurity.setState({ mutation: null, revision: revision + 1, changedActor: actor });
}

/** Takes the page's clipboard mark; false while another copy holds it. */
export function takeClipboard(): boolean {
  if (useAccountSecurity.getState().clipboard) return false;
  useAccountSecurity.setState({ clipboard: true });
  return true;
}

export function releaseClipboard(): void {
  useAccountSecurity.setState({ clipboard: false });
}

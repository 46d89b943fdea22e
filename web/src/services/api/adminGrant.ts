// The operator grant of the staff console: the console fills the slot with what the operator's
// authenticator code bought; the client only attaches a grant held for the current base and
// unexpired, and publishes its state.
export type AdminGrantReason =
  | 'admin-mfa-required'
  | 'admin-mfa-expired'
  | 'admin-mfa-enrollment-required'
  | 'admin-reauth-required';

export const ADMIN_GRANT_CODES: readonly AdminGrantReason[] = [
  'admin-mfa-required',
  'admin-mfa-expired',
  'admin-mfa-enrollment-required',
  'admin-reauth-required',
];

export interface AdminGrantState {
  ready: boolean;
  expiresAt: number;
  reason: AdminGrantReason | null;
}

interface GrantSlot {
  value: string;
  origin: string;
  expiresAt: number;
  timer: ReturnType<typeof setTimeout> | null;
}

let state: AdminGrantState = { ready: false, expiresAt: 0, reason: null };
let slot: GrantSlot | null = null;
const listeners = new Set<(state: AdminGrantState) => void>();

function publish(next: AdminGrantState): void {
  state = next;
  for (const listener of [...listeners]) listener(state);
}

export function adminGrantState(): AdminGrantState {
  return state;
}

export function subscribeAdminGrant(listener: (state: AdminGrantState) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function dropAdminGrant(reason: AdminGrantReason): void {
  if (slot?.timer) clearTimeout(slot.timer);
  slot = null;
  publish({ ready: false, expiresAt: 0, reason });
}

/** Holds a grant issued for `base` until `expiresAt` (ms since the epoch); past it the slot empties itself. */
export function holdAdminGrant(value: string, base: string, expiresAt: number, now = Date.now()): void {
  if (slot?.timer) clearTimeout(slot.timer);
  const held: GrantSlot = { value, origin: base, expiresAt, timer: null };
  // A timer reaches about 24.8 days at most; a longer grant is checked again when it is used.
  held.timer = setTimeout(() => slot === held && dropAdminGrant('admin-mfa-expired'), Math.min(Math.max(0, expiresAt - now), 2 ** 31 - 1));
  slot = held;
  publish({ ready: true, expiresAt, reason: null });
}

export function resetAdminGrant(): void {
  dropAdminGrant('admin-mfa-required');
}

/** The grant to send to this base, dropping one that expired or belongs to another base. */
export function lookupAdminGrant(base: string, now = Date.now()): string | null {
  if (!slot) return null;
  if (slot.origin !== base) {
    dropAdminGrant('admin-mfa-required');
    return null;
  }
  if (slot.expiresAt <= now) {
    dropAdminGrant('admin-mfa-expired');
    return null;
  }
  return slot.value;
}

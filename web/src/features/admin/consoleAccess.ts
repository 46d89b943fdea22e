// What the overview's answer says about the console as a whole: usable, closed to this person, or
// waiting for the operator to confirm their second factor again.
import type { RequestOutcome } from '../../services/api/apiClient';
import { ADMIN_GRANT_CODES, type AdminGrantReason } from '../../services/api/adminGrant';

export type ConsoleAccess = { вид: 'открыт' } | { вид: 'закрыт' } | { вид: 'подтвердить'; причина: AdminGrantReason };

/**
 * An expired or missing staff grant is a 403 too, but it asks for a code, not for the refusal
 * screen: the operator's drafts stay. Other failures leave the console open to its other tabs.
 */
export function accessOf(outcome: Pick<RequestOutcome, 'ok' | 'status' | 'отказ'>): ConsoleAccess {
  const code = outcome.отказ?.error;
  if (outcome.status === 403 && typeof code === 'string' && (ADMIN_GRANT_CODES as readonly string[]).includes(code)) {
    return { вид: 'подтвердить', причина: code as AdminGrantReason };
  }
  if (outcome.status === 401 || outcome.status === 403 || outcome.status === 404) return { вид: 'закрыт' };
  return { вид: 'открыт' };
}

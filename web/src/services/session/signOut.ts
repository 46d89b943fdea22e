// Local clean-up shared by every kind of sign-out, and the sign-outs the session layer starts when
// the service ends a session.
import { resetAdminGrant } from '../api/adminGrant';
import { storeAppToken } from '../api/appTokenBridge';
import { forgetLastPlace } from '../cache/lastPlace';
import { invalidateProfiles } from '../cache/profileReadings';
import { resetGroupOperations } from '../cache/groupOperationIds';
import { resetReadCache } from '../cache/readCache';
import { isAppLoginTrip } from './appSignIn';
import { setBotsEnabled } from './featureFlags';
import { runInSignOutSlot, withLimit, type SetSession } from './sessionCore';
import { runSignOutCleanups } from './signOutCleanup';
import { deleteDatabase, SHELL_DATABASE, wipeLocalData } from './wipeLocalData';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const CLEANUP_LIMIT_MS = 3000;
export const TOKEN_FORGET_LIMIT_MS = 500;


export async function signOutLocal(check: () => boolean): Promise<void> {
  if (!check()) return;
  forgetLastPlace();
  resetReadCache();
  resetGroupOperations();
  setBotsEnabled(false);
  await wipeLocalData();
  invalidateProfiles();
  if (!check()) return;
  await Promise.all([deleteDatabase(SHELL_DATABASE), runSignOutCleanups(check)]);
}

export function forgetHadSession(): void {
  try {
    localStorage.removeItem(STORAGE_KEYS.hadSession);
  } catch {
    // The marker only picks the first screen of later visits.
  }
}

export function localSignOut(
  setState: SetSession,
  redirect: boolean,
  epoch: number,
  check: () => boolean,
  target?: string,
): Promise<void> {
  return runInSignOutSlot(epoch, async () => {
    if (redirect) setState({ выходим: true });
    resetAdminGrant();
    await withLimit(signOutLocal(check), CLEANUP_LIMIT_MS);
    await withLimit(storeAppToken(null), TOKEN_FORGET_LIMIT_MS);
    const goTo = target ?? (redirect && location.pathname === '/' && !isAppLoginTrip() ? '/login' : null);
    setState({ user: null, status: 'out', приостановлен: false, ...(goTo === null ? { выходим: false } : {}) });
    if (!check()) return;
    forgetHadSession();
    if (goTo !== null) location.assign(goTo);
  });
}

export function reloadSignOut(setState: SetSession, epoch: number, check: () => boolean): Promise<void> {
  return runInSignOutSlot(epoch, async () => {
    setState({ выходим: true });
    await withLimit(signOutLocal(check), CLEANUP_LIMIT_MS);
    location.reload();
  });
}

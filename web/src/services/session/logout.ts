// The explicit sign-out: the local clean-up, this account off the saved list, the service told, and
// the page left for the sign-in screen, each step bounded in time.
import { api } from '../api/apiClient';
import { resetAdminGrant } from '../api/adminGrant';
import { storeAppToken } from '../api/appTokenBridge';
import { isShellOrigin } from '../api/serviceOrigins';
import { vaultState } from '../bridge/shellVault';
import { removeSavedAccount } from './accounts';
import { readSession, runInSignOutSlot, sessionCore, signOutRunning, withLimit, writeSession } from './sessionCore';
import { beginLeaving } from './sessionLeaving';
import { CLEANUP_LIMIT_MS, TOKEN_FORGET_LIMIT_MS, forgetHadSession, signOutLocal } from './signOut';

export function logout(target = '/login'): Promise<void> {
  if (signOutRunning(sessionCore.epoch)) return sessionCore.signOutSlot!.promise;
  const epoch = beginLeaving();
  const alive = () => epoch === sessionCore.epoch;
  return runInSignOutSlot(epoch, async () => {
    const accountId = readSession().user?.steamId64 ?? null;
    writeSession({ выходим: true });
    resetAdminGrant();
    await withLimit(signOutLocal(alive), CLEANUP_LIMIT_MS);
    const vault = vaultState();
    const removeSaved = accountId !== null && (!isShellOrigin() || !vault.known || vault.vault !== null);
    await Promise.all([
      withLimit(removeSaved ? removeSavedAccount(accountId) : Promise.resolve(), 3000),
      withLimit(api('/auth/logout', { method: 'POST', headers: { 'content-type': 'application/json' } }), 3000),
    ]);
    if (!alive()) return;
    await withLimit(storeAppToken(null), TOKEN_FORGET_LIMIT_MS);
    writeSession({ user: null, status: 'out', приостановлен: false });
    forgetHadSession();
    if (isShellOrigin()) location.reload();
    else location.assign(target);
  });
}

/** The sign-out after an account deletion was requested: the sign-in page says it is pending. */
export const deletionSignOut = () => logout('/login?deleted=pending');

// Switching to another saved account, or adding one: refused early when it cannot work, otherwise
// signed out here first and always ended by a reload, the outcome kept for the page that follows.
import { resetAdminGrant } from '../api/adminGrant';
import { setAppTokenInMemory } from '../api/appTokenBridge';
import { isShellOrigin } from '../api/serviceOrigins';
import { storeShellAuth } from '../bridge/shellVault';
import { addAccount, listSavedAccounts, switchToAccount } from './accounts';
import { lifetimeIsCurrent, readSession, runInSignOutSlot, sessionCore, signOutRunning, withLimit, writeSession } from './sessionCore';
import { beginLeaving } from './sessionLeaving';
import { CLEANUP_LIMIT_MS, signOutLocal } from './signOut';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const SWITCH_WAIT = 'Подождите, идёт выход';
const SWITCH_NETWORK = 'Не получилось сменить учётную запись — проверьте связь';
const SWITCH_GONE = 'Эта учётная запись больше не сохранена — войдите в неё заново';
const SWITCH_FULL = 'Можно сохранить не больше пяти учётных записей';
const SWITCH_NOT_KEPT = 'Не получилось сохранить вход на этом устройстве — войдите заново';

/** The failure text, or null when the switch went through or the session changed meanwhile. */
export async function switchAccount(target: { id: string; name: string } | null): Promise<string | null> {
  const state = readSession();
  if (state.status !== 'in' || state.выходим || signOutRunning(sessionCore.epoch)) return SWITCH_WAIT;
  const lifetimeBefore = sessionCore.lifetime;
  const saved = await listSavedAccounts();
  if (saved === null) return SWITCH_NETWORK;
  if (target && !saved.some((account) => account.id === target.id)) return SWITCH_GONE;
  if (!target && saved.length >= 4) return SWITCH_FULL;
  if (!lifetimeBefore || !lifetimeIsCurrent(lifetimeBefore)) return null;
  const epoch = beginLeaving();
  const alive = () => epoch === sessionCore.epoch;
  let failure: string | null = null;
  await runInSignOutSlot(epoch, async () => {
    writeSession({ выходим: true, переключаемНа: target ? target.name : '' });
    resetAdminGrant();
    await withLimit(signOutLocal(alive), CLEANUP_LIMIT_MS);
    let answer: { status: number; тело: Record<string, unknown> | null } | null;
    try {
      answer = target ? await switchToAccount(target.id) : await addAccount();
    } catch {
      answer = null;
    }
    if (!alive()) return;
    if (!answer || answer.status !== 200) {
      failure = answer?.status === 409 ? SWITCH_FULL : answer?.status === 410 ? SWITCH_GONE : SWITCH_NETWORK;
    } else if (isShellOrigin()) {
      const token = typeof answer.тело?.token === 'string' ? answer.тело.token : null;
      const vault = typeof answer.тело?.vault === 'string' ? answer.тело.vault : undefined;
      if (target && token === null) {
        failure = SWITCH_NETWORK;
      } else {
        setAppTokenInMemory(token);
        let kept = await storeShellAuth({ vault, token: token ?? '' });
        if (!kept && !target) kept = await storeShellAuth({ vault, token: token ?? '' });
        if (!kept) failure = SWITCH_NOT_KEPT;
      }
    }
    if (!alive()) return;
    try {
      if (failure !== null) sessionStorage.setItem('quoval_account_switch_fail', failure);
      else {
        localStorage.setItem(STORAGE_KEYS.accountSwitched, String(Date.now()));
        if (!target) sessionStorage.setItem(STORAGE_KEYS.accountAdd, '1');
      }
    } catch {
      // The result then shows only in the switcher.
    }
    if (isShellOrigin()) location.reload();
    else location.assign(!target && failure === null ? '/login?add=1' : '/');
  });
  return failure;
}

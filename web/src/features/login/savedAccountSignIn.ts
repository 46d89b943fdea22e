// Signing in from the saved-accounts list while signed out: the service (or in the shell, the
// vault) already holds the session, so no password is asked.
import { setAppTokenInMemory } from '../../services/api/appTokenBridge';
import { isShellOrigin } from '../../services/api/serviceOrigins';
import { storeShellAuth } from '../../services/bridge/shellVault';
import { switchToAccount } from '../../services/session/accounts';

export const SAVED_GONE = 'Эта учётная запись больше не сохранена — войдите в неё заново';
export const SAVED_NETWORK = 'Не получилось войти — проверьте связь';
export const SAVED_NOT_KEPT = 'Не получилось сохранить вход на этом устройстве — войдите заново';

/** Signs in as the saved account; null on success, else the text to show. */
export async function signInSaved(id: string): Promise<string | null> {
  let answer: Awaited<ReturnType<typeof switchToAccount>> | null;
  try {
    answer = await switchToAccount(id);
  } catch {
    answer = null;
  }
  if (!answer || answer.status !== 200) return answer?.status === 410 ? SAVED_GONE : SAVED_NETWORK;
  if (isShellOrigin()) {
    const token = typeof answer.тело?.token === 'string' && answer.тело.token !== '' ? answer.тело.token : null;
    if (token === null) return SAVED_NETWORK;
    const vault = typeof answer.тело?.vault === 'string' ? answer.тело.vault : undefined;
    setAppTokenInMemory(token);
    if (!(await storeShellAuth({ vault, token }))) return SAVED_NOT_KEPT;
  }
  // In the shell the page starts again on the new session; a browser goes to the start page.
  if (isShellOrigin()) location.reload();
  else location.assign('/');
  return null;
}

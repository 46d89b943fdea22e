// The shell's sealed account vault. Its content is opaque to the page: it only travels between the
// service and the shell.
import { isShellOrigin } from '../api/serviceOrigins';
import { isDesktopShell } from './nativeBridge';
import { askShell } from './shellAnswer';

let vault: string | null = null;
let known = false;
let storeNumber = 0;

export function vaultState(): { known: boolean; vault: string | null } {
  return { known, vault };
}

/** Asks the shell for the vault; resolves whether its state is known afterwards. */
export async function loadShellVault(waitMs = 3000): Promise<boolean> {
  if (!isShellOrigin() || !isDesktopShell()) return false;
  const answer = await askShell<string | null>('app-vault', { event: 'app-vault-get' }, (payload) => (typeof payload === 'string' ? payload : null), null, waitMs);
  if (answer === null) return known;
  known = true;
  vault = answer === '' ? null : answer;
  return true;
}

/** Hands the vault and/or token to the shell; true once the shell confirms it kept them. The page
 *  goes on with the newest vault the service gave, whatever the shell answers. */
export async function storeShellAuth(parts: { vault?: string; token?: string }, waitMs = 5000): Promise<boolean> {
  if (typeof parts.vault === 'string') {
    known = true;
    vault = parts.vault === '' ? null : parts.vault;
  }
  if (!isShellOrigin()) return true;
  if (!isDesktopShell()) return false;
  storeNumber += 1;
  const n = storeNumber;
  return askShell<boolean>(
    'app-auth-stored',
    { event: 'app-auth-store', payload: { n, ...parts } },
    (payload) => {
      const answer = payload as { n?: unknown; ok?: unknown } | null;
      return answer && typeof answer === 'object' && answer.n === n ? answer.ok === true : undefined;
    },
    false,
    waitMs,
  );
}

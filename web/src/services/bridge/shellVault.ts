// The shell's sealed account vault. Its content is opaque to the page: it only travels between the
// service and the shell.
import { emit, inShell, listen } from './nativeBridge';

let vault: string | null = null;
let known = false;
let storeNumber = 0;

export function vaultState(): { known: boolean; vault: string | null } {
  return { known, vault };
}

/** Asks the shell for the vault; resolves whether its state is known afterwards. */
export async function loadShellVault(waitMs = 3000): Promise<boolean> {
  if (!inShell()) return false;
  const answer = await new Promise<string | null>((resolve) => {
    let unlisten: (() => void) | null = null;
    let settled = false;
    const finish = (value: string | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      unlisten?.();
      resolve(value);
    };
    const timer = setTimeout(() => finish(null), waitMs);
    listen('app-vault', (payload) => finish(typeof payload === 'string' ? payload : null))
      .then((off) => {
        if (settled) off();
        else unlisten = off;
        return emit('app-vault-get');
      })
      .catch(() => finish(null));
  });
  if (answer === null) return known;
  known = true;
  vault = answer === '' ? null : answer;
  return true;
}

/** Hands the vault and/or token to the shell; true once the shell confirms it kept them. */
export async function storeShellAuth(parts: { vault?: string; token?: string }, waitMs = 5000): Promise<boolean> {
  if (!inShell()) return true;
  storeNumber += 1;
  const n = storeNumber;
  const stored = await new Promise<boolean>((resolve) => {
    let unlisten: (() => void) | null = null;
    let settled = false;
    const finish = (ok: boolean) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      unlisten?.();
      resolve(ok);
    };
    const timer = setTimeout(() => finish(false), waitMs);
    listen('app-auth-stored', (payload) => {
      const answer = payload as { n?: unknown; ok?: unknown } | null;
      if (answer && typeof answer === 'object' && answer.n === n) finish(answer.ok === true);
    })
      .then((off) => {
        if (settled) off();
        else unlisten = off;
        return emit('app-auth-store', { n, ...parts });
      })
      .catch(() => finish(false));
  });
  if (stored && typeof parts.vault === 'string') {
    known = true;
    vault = parts.vault === '' ? null : parts.vault;
  }
  return stored;
}

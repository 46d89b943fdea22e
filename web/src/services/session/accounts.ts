// Saved accounts: up to five per device, kept by the shell's vault in the desktop application and
// by the service in a browser.
import { api } from '../api/apiClient';
import { isShellOrigin } from '../api/serviceOrigins';
import { loadShellVault, storeShellAuth, vaultState } from '../bridge/shellVault';

export interface SavedAccount {
  id: string;
  name: string;
  [field: string]: unknown;
}

const SAVED_KEY = 'quoval_accounts_saved';
const REQUEST_LIMIT_MS = 15_000;
const OPERATION_RETRY_MS = 1000;
const OPERATION_WINDOW_MS = 30_000;
const RETRIED = new Set([425, 502, 503, 504]);

function timeoutError(): Error {
  const error = new Error('timed out');
  error.name = 'TimeoutError';
  return error;
}

function markSaved(saved: boolean): void {
  try {
    if (saved) localStorage.setItem(SAVED_KEY, '1');
    else localStorage.removeItem(SAVED_KEY);
  } catch {
    // The browser then asks the service again next time.
  }
}

export async function accountRequest(path: string, body: Record<string, unknown>, skipVault = false): Promise<{ status: number; тело: Record<string, unknown> | null }> {
  const shell = isShellOrigin();
  if (shell && !vaultState().known) {
    await loadShellVault(1500);
    if (!vaultState().known) throw new Error('account-vault-unknown');
  }
  const vault = vaultState().vault;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(timeoutError()), REQUEST_LIMIT_MS);
  let response: Response;
  try {
    response = await api(path, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(vault !== null ? { ...body, vault } : body),
      signal: controller.signal,
    });
  } finally {
    clearTimeout(timer);
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(await response.text());
  } catch {
    parsed = null;
  }
  const тело = parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null;
  if (response.ok && тело === null) throw new Error('account-reply-broken');
  if (!(skipVault && response.status === 200) && typeof тело?.vault === 'string') {
    await storeShellAuth({ vault: тело.vault });
  }
  if (!shell && response.status === 200) {
    if (Array.isArray(тело?.accounts)) markSaved(тело.accounts.length > 0);
    else if (path !== '/auth/accounts/remove') markSaved(true);
  }
  return { status: response.status, тело };
}

export async function listSavedAccounts(): Promise<SavedAccount[] | null> {
  try {
    const { status, тело } = await accountRequest('/auth/accounts/list', {});
    if (status === 404) return [];
    if (status !== 200 || !Array.isArray(тело?.accounts)) return null;
    return (тело.accounts as unknown[]).filter(
      (entry): entry is SavedAccount =>
        !!entry && typeof (entry as SavedAccount).id === 'string' && typeof (entry as SavedAccount).name === 'string',
    );
  } catch {
    return null;
  }
}

/** In the shell the operation carries an id and is repeated while the service is not ready. */
async function operation(path: string, body: Record<string, unknown>): Promise<{ status: number; тело: Record<string, unknown> | null }> {
  if (!isShellOrigin()) return accountRequest(path, body);
  const op = typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`;
  const started = Date.now();
  let first = true;
  for (;;) {
    let answer: { status: number; тело: Record<string, unknown> | null };
    try {
      answer = await accountRequest(path, { ...body, op }, true);
    } catch (error) {
      if (!first) throw error;
      first = false;
      await new Promise((resolve) => setTimeout(resolve, OPERATION_RETRY_MS));
      continue;
    }
    first = false;
    if (!RETRIED.has(answer.status) || Date.now() - started >= OPERATION_WINDOW_MS) return answer;
    await new Promise((resolve) => setTimeout(resolve, OPERATION_RETRY_MS));
  }
}

export const addAccount = () => operation('/auth/accounts/add', {});
export const switchToAccount = (id: string) => operation('/auth/accounts/switch', { id });

export async function removeSavedAccount(id: string): Promise<boolean> {
  try {
    return (await accountRequest('/auth/accounts/remove', { id })).status === 200;
  } catch {
    return false;
  }
}

export function hasSavedAccounts(): boolean {
  if (isShellOrigin()) {
    const { known, vault } = vaultState();
    return known && vault !== null;
  }
  try {
    return localStorage.getItem(SAVED_KEY) === '1';
  } catch {
    return false;
  }
}

// The session token of the desktop shell: held in memory here, persisted by the shell. Lifetime and
// version identities let any earlier capture tell that the token changed under it.
import { emit, shellInternals, type ShellInternals } from '../bridge/nativeBridge';
import { askShell } from '../bridge/shellAnswer';
import { isShellOrigin } from './serviceOrigins';

export interface TokenTicket {
  readonly token: string | null;
  readonly kind: 'app-token-request';
}

export type RenewalOutcome = 'stale' | 'unchanged' | 'memory-only' | 'emit-settled' | 'unknown';

interface TicketState {
  lifetime: object;
  version: object;
  token: string | null;
  channel: ShellInternals | null;
  emitFn: ShellInternals['emit'] | null;
}

let token: string | null = null;
let lifetime: object = Object.freeze({});
let version: object = Object.freeze({});
const tickets = new WeakMap<TokenTicket, TicketState>();

export function currentAppToken(): string | null {
  return token;
}

/** The bearer header for a plain fetch of a service file; none without a token (a cookie session). */
export function tokenHeaders(): Record<string, string> {
  return token ? { authorization: `Bearer ${token}` } : {};
}

export function tokenLifetime(): object {
  return lifetime;
}

function beginLifetime(next: string | null): void {
  lifetime = Object.freeze({});
  version = Object.freeze({});
  token = next;
}

export function setAppTokenInMemory(next: string | null): void {
  beginLifetime(next);
}

export async function storeAppToken(next: string | null): Promise<void> {
  const changed = next !== token;
  beginLifetime(next);
  if (!changed || !shellInternals()) return;
  try {
    await emit('app-token-store', next ?? '');
  } catch {
    // The shell keeps what it had; the page goes on with the token in memory.
  }
}

export function makeTokenTicket(): TokenTicket {
  const ticket: TokenTicket = Object.freeze({ token, kind: 'app-token-request' as const });
  const channel = shellInternals();
  tickets.set(ticket, { lifetime, version, token, channel, emitFn: channel?.emit ?? null });
  return ticket;
}

export async function renewAppToken(ticket: TokenTicket, fresh: string, check: () => boolean): Promise<RenewalOutcome> {
  const state = tickets.get(ticket);
  const channel = shellInternals();
  if (
    !state ||
    !check() ||
    state.lifetime !== lifetime ||
    state.version !== version ||
    token !== state.token ||
    state.token === null ||
    channel !== state.channel ||
    (channel?.emit ?? null) !== state.emitFn
  ) {
    return 'stale';
  }
  if (fresh === token) return 'unchanged';
  token = fresh;
  version = Object.freeze({});
  if (!channel) return 'memory-only';
  try {
    await emit('app-token-store', fresh);
    return 'emit-settled';
  } catch {
    return 'unknown';
  }
}

/** Asks the shell for the stored token once at start; silence within the wait means none. */
export async function loadAppToken(waitMs = 3000): Promise<void> {
  if (!isShellOrigin() || !shellInternals()) return;
  const loaded = await askShell<string | null>('app-token', { event: 'app-token-get' }, (payload) => (typeof payload === 'string' && payload !== '' ? payload : null), null, waitMs);
  setAppTokenInMemory(loaded);
}

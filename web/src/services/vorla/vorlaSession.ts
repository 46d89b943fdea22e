// The link of this device to the sibling music service: whose it is, the linked account, the
// short-lived access token (memory only), the one call to the service's API, and forgetting it all
// at sign-out or when another tab replaced the grants' marker.
import { create } from 'zustand';
import { z } from 'zod';
import { SIBLING_EPOCH_KEY, SIBLING_GRANT_PREFIX, readSiblingEpoch, renewSiblingEpoch, siblingGrantKeys } from '../router/siblingEpoch';
import { api } from '../api/apiClient';
import { registerSignOutCleanup } from '../session/signOutCleanup';
import { useSession } from '../session/useSession';
import { VORLA_API_ORIGIN } from '../../shared/musicCards';
import { applyVorlaConfig, useVorlaConfig, vorlaConfig } from './vorlaConfig';

export class VorlaAuthError extends Error {}
export class VorlaNetworkError extends Error {}
export class VorlaHttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
    readonly retryAfterMs: number | null,
  ) {
    super(`vorla ${status}`);
  }
}

export const vorlaAccountSchema = z.object({ id: z.string().min(1).max(64), name: z.string().max(80) });
export type VorlaAccount = z.infer<typeof vorlaAccountSchema>;
export const vorlaAccessSchema = z.object({
  account: vorlaAccountSchema,
  accessToken: z.string().regex(/^[A-Za-z0-9_.-]{43,1024}$/),
  expiresInMs: z.number().int().min(1).max(300_000),
});

export const LINK_CHANNEL = 'quoval-vorla-link';
const REUSE_MARGIN_MS = 15_000;
const NOT_READY_WAITS = [500, 1000, 2000, 2000];
const SERVICE_LIMIT_MS = 10_000;
const RETRY_CAP_MS = 3_600_000;

export const useVorlaSession = create<{ account: VorlaAccount | null; expired: boolean }>(() => ({ account: null, expired: false }));

interface Binding {
  userId: string;
  device: string;
  api: string;
}
let binding: Binding | null = null;
let generation = 0;
let cached: { token: string; until: number; account: VorlaAccount } | null = null;
let access: Promise<string> | null = null;
let channel: BroadcastChannel | null = null;

const sameBinding = (a: Binding | null, b: Binding | null) => a?.userId === b?.userId && a?.device === b?.device && a?.api === b?.api;

function reset(expired = false) {
  generation += 1;
  cached = null;
  access = null;
  const had = useVorlaSession.getState().account !== null;
  useVorlaSession.setState({ account: null, expired: expired && had });
}

function openChannel(open: boolean) {
  channel?.close();
  channel = null;
  if (!open || typeof BroadcastChannel === 'undefined') return;
  channel = new BroadcastChannel(LINK_CHANNEL);
  channel.onmessage = (event: MessageEvent) => {
    const { device, account } = (event.data ?? {}) as { device?: unknown; account?: unknown };
    const parsed = vorlaAccountSchema.safeParse(account);
    if (binding && device === binding.device && parsed.success) useVorlaSession.setState({ account: parsed.data, expired: false });
  };
}

export function bindVorlaUser(userId: string | null, account?: unknown): void {
  const config = vorlaConfig();
  const next = userId && config ? { userId, device: config.device, api: config.api } : null;
  if (!sameBinding(binding, next)) {
    binding = next;
    reset();
    openChannel(next !== null);
  }
  const parsed = vorlaAccountSchema.safeParse(account);
  if (next && parsed.success) {
    if (cached && cached.account.id !== parsed.data.id) reset();
    useVorlaSession.setState({ account: parsed.data, expired: false });
  }
}

/** True while the binding, its generation and the configured device stay as they are now. */
export function captureVorlaBinding(): () => boolean {
  const [held, at] = [binding, generation];
  return () => held !== null && binding === held && generation === at && vorlaConfig()?.device === held.device;
}

export const hasVorlaBinding = (): boolean => useVorlaSession.getState().account !== null;

export function saveVorlaSession(answer: unknown, guard: () => boolean, now = Date.now()): boolean {
  const parsed = vorlaAccessSchema.safeParse(answer);
  if (!parsed.success || !guard()) return false;
  cached = { token: parsed.data.accessToken, until: now + parsed.data.expiresInMs, account: parsed.data.account };
  useVorlaSession.setState({ account: parsed.data.account, expired: false });
  return true;
}

function limitSignal(limitMs: number, outer?: AbortSignal): { signal: AbortSignal; done: () => void } {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new DOMException('time', 'TimeoutError')), limitMs);
  const onOuter = () => controller.abort(outer?.reason);
  outer?.addEventListener('abort', onOuter, { once: true });
  if (outer?.aborted) controller.abort(outer.reason);
  return {
    signal: controller.signal,
    done: () => {
      clearTimeout(timer);
      outer?.removeEventListener('abort', onOuter);
    },
  };
}

/** One POST to this service's link routes: JSON, never cached, ten seconds at most. */
export async function postVorlaLink(path: string, body: unknown): Promise<Response> {
  const limit = limitSignal(SERVICE_LIMIT_MS);
  try {
    return await api(path, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body), cache: 'no-store', signal: limit.signal });
  } finally {
    limit.done();
  }
}

const readJsonBody = async (response: Response): Promise<unknown> => response.json().catch(() => null);

/** Forgets the link here; with `remote`, first asks the service to disconnect this device. */
export async function dropVorlaSession(remote = false): Promise<boolean> {
  if (remote) {
    const guard = captureVorlaBinding();
    const device = binding?.device;
    if (!device) return false;
    const response = await postVorlaLink('/api/vorla/link/disconnect', { device }).catch(() => null);
    if (response?.status !== 204 || !guard()) return false;
    reset();
    sweepLegacyVorlaGrants(binding?.userId, renewSiblingEpoch());
    return true;
  }
  reset(true);
  return true;
}

function grantOf(key: string): { token: string; issuer: string } | null {
  try {
    const value = JSON.parse(localStorage.getItem(key) ?? 'null') as { v?: unknown; token?: unknown; issuer?: unknown } | null;
    if (value?.v !== 1 || typeof value.token !== 'string' || !/^[A-Za-z0-9_-]{43}$/.test(value.token)) return null;
    const issuer = value.issuer === undefined ? VORLA_API_ORIGIN : value.issuer;
    return typeof issuer === 'string' && useVorlaConfig.getState().apiOrigins.includes(issuer) ? { token: value.token, issuer } : null;
  } catch {
    return null;
  }
}

/** Removes every grant an earlier version kept and signs each readable one out at its issuer. */
export function sweepLegacyVorlaGrants(userId?: string, epoch?: string | null): void {
  const users = [binding?.userId, userId].filter((id): id is string => typeof id === 'string');
  const keys = new Set(siblingGrantKeys() ?? []);
  for (const id of users) {
    keys.add(`${SIBLING_GRANT_PREFIX}${id}`);
    if (epoch) keys.add(`${SIBLING_GRANT_PREFIX}${id}:${epoch}`);
  }
  const grants = new Map<string, { token: string; issuer: string }>();
  for (const key of keys) {
    const grant = grantOf(key);
    if (grant) grants.set(`${grant.issuer} ${grant.token}`, grant);
    try {
      localStorage.removeItem(key);
    } catch {
      // Storage that cannot be written keeps nothing new either.
    }
  }
  for (const grant of grants.values()) {
    const limit = limitSignal(8000);
    fetch(`${grant.issuer}/v1/signout`, {
      method: 'POST',
      headers: { authorization: `Bearer ${grant.token}`, 'content-type': 'application/json' },
      body: '{}',
      credentials: 'omit',
      referrerPolicy: 'no-referrer',
      redirect: 'error',
      keepalive: true,
      signal: limit.signal,
    })
      .catch(() => undefined)
      .finally(limit.done);
  }
}

export function forgetVorlaOnSignOut(bumpEpoch = true, userId?: string): void {
  const epoch = bumpEpoch ? renewSiblingEpoch() : readSiblingEpoch();
  sweepLegacyVorlaGrants(userId, epoch);
  binding = null;
  reset();
  openChannel(false);
}

export function announceVorlaLink(): void {
  const account = useVorlaSession.getState().account;
  if (binding && account) channel?.postMessage({ device: binding.device, account });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function retryAfter(body: unknown, header: string | null): number | null {
  const fromBody = (body as { error?: { retryAfterMs?: unknown } } | null)?.error?.retryAfterMs;
  if (typeof fromBody === 'number' && Number.isFinite(fromBody) && fromBody >= 0) return Math.min(RETRY_CAP_MS, fromBody);
  const seconds = header === null ? NaN : Number(header);
  return Number.isFinite(seconds) && seconds >= 0 ? Math.min(RETRY_CAP_MS, seconds * 1000) : null;
}

async function requestAccess(guard: () => boolean, device: string): Promise<string> {
  for (let waited = 0; ; waited += 1) {
    const response = await postVorlaLink('/api/vorla/link/access', { device }).catch(() => {
      throw new VorlaNetworkError('access');
    });
    if (response.status === 425) {
      if (waited === NOT_READY_WAITS.length) throw new VorlaHttpError(503, null, 1000);
      await sleep(NOT_READY_WAITS[waited]);
      continue;
    }
    if (response.status === 410 || response.status === 404) {
      if (guard()) reset(true);
      throw new VorlaAuthError('gone');
    }
    const body = await readJsonBody(response);
    if (!response.ok) throw new VorlaHttpError(response.status, body, retryAfter(body, response.headers.get('retry-after')));
    if (!saveVorlaSession(body, guard)) throw new VorlaAuthError('access');
    return cached!.token;
  }
}

function token(guard: () => boolean): Promise<string> {
  if (cached && cached.until - Date.now() > REUSE_MARGIN_MS) return Promise.resolve(cached.token);
  const device = binding!.device;
  access ??= requestAccess(guard, device).finally(() => (access = null));
  return access;
}

/** The one call to the sibling service's API, with this device's access token. */
export async function vorlaApi<T = unknown>(path: string, options: { method?: string; body?: unknown; signal?: AbortSignal; timeoutMs?: number } = {}): Promise<T> {
  const config = vorlaConfig();
  const guard = captureVorlaBinding();
  if (!config || !guard()) throw new VorlaAuthError('no link');
  const bearer = await token(guard);
  const limit = limitSignal(options.timeoutMs ?? 12_000, options.signal);
  let response: Response;
  try {
    response = await fetch(`${config.api}${path}`, {
      method: options.method ?? 'GET',
      headers: { authorization: `Bearer ${bearer}`, ...(options.body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      credentials: 'omit',
      referrerPolicy: 'no-referrer',
      redirect: 'error',
      cache: 'no-store',
      signal: limit.signal,
    });
  } catch (error) {
    if (options.signal?.aborted) throw error;
    throw new VorlaNetworkError('no answer');
  } finally {
    limit.done();
  }
  if (!guard()) throw new VorlaAuthError('changed');
  if (response.status === 401) {
    if (cached?.token === bearer) reset(true);
    throw new VorlaAuthError('refused');
  }
  const body = response.status === 204 ? null : await readJsonBody(response);
  if (!response.ok) throw new VorlaHttpError(response.status, body, retryAfter(body, response.headers.get('retry-after')));
  return body as T;
}

// The signed-in user's record carries the configuration and the linked account.
function follow(user: { steamId64?: string; vorla?: unknown } | null) {
  applyVorlaConfig(user?.vorla);
  bindVorlaUser(user?.steamId64 ?? null, (user?.vorla as { account?: unknown } | undefined)?.account);
}
follow(useSession.getState().user);
useSession.subscribe((state, before) => state.user !== before.user && follow(state.user));
registerSignOutCleanup('vorla', () => forgetVorlaOnSignOut(true, binding?.userId));
if (typeof window !== 'undefined') {
  window.addEventListener('storage', (event) => {
    if (event.key === SIBLING_EPOCH_KEY || event.key === null) reset();
  });
}

// Push inside the phone application: the host receives push itself and only needs its device token
// registered with the service for the signed-in account. The service answers with the session
// binding that the host shows with every notification.
import { z } from 'zod';
import { createGeneration } from '../../shared/generation';
import { hostPermission, isPhoneHost, listenToHost, postToHost } from '../bridge/phoneHost';
import { useSession } from '../session/useSession';
import { capturePushOwner } from './pushOwner';
import { notificationsWanted } from './pushEnvironment';
import { jsonBody, timedRequest } from './timedRequest';

const REGISTER_LIMIT_MS = 5000;
const REMOVE_LIMIT_MS = 1500;
const RETRY_CAP_MS = 60_000;
const CONFLICT_LIMIT = 3;
const BINDING = /^[0-9a-f]{64}$/;

const registrationAnswer = z.object({ sessionBinding: z.string().regex(BINDING) });

interface InFlight {
  token: string;
  controller: AbortController;
  promise: Promise<void>;
}

// Moves with the actor and with turning push off: a registration begun before is not theirs.
const generation = createGeneration();

const state = {
  actor: null as string | null,
  sessionKey: null as string | null,
  token: null as string | null,
  binding: null as string | null,
  enabled: true,
  registered: null as { actor: string; token: string; sessionKey: string | null } | null,
  inFlight: null as InFlight | null,
  retryTimer: null as ReturnType<typeof setTimeout> | null,
  retries: 0,
  earliestNext: 0,
  removal: null as Promise<void> | null,
  conflicts: 0,
};
const doomedTokens = new Set<string>();

function tellHost(): void {
  postToHost({ type: 'push-state', binding: state.binding, enabled: state.enabled && state.binding !== null });
}

function resetBackOff(): void {
  if (state.retryTimer !== null) clearTimeout(state.retryTimer);
  state.retryTimer = null;
  state.retries = 0;
  state.earliestNext = 0;
}

/** The delay before the next try: doubling from one second, stretched a little so that phones spread out. */
export function retryDelayMs(retries: number, random = Math.random()): number {
  const base = Math.min(RETRY_CAP_MS, 1000 * 2 ** Math.min(6, retries));
  return Math.min(RETRY_CAP_MS, Math.ceil(base * (1 + random * 0.25)));
}

function scheduleRetry(): void {
  if (state.retryTimer !== null || !state.actor || !state.token || !state.enabled || !isPhoneHost()) return;
  if (state.conflicts >= CONFLICT_LIMIT) return;
  const delay = retryDelayMs(state.retries);
  state.retries += 1;
  state.earliestNext = Date.now() + delay;
  state.retryTimer = setTimeout(() => {
    state.retryTimer = null;
    void register();
  }, delay);
}

function isRegistered(): boolean {
  const done = state.registered;
  return done !== null && done.actor === state.actor && done.token === state.token && done.sessionKey === state.sessionKey;
}

/** Registers the current token when everything is in place; resolves when the request in flight settles. */
function register(): Promise<void> {
  if (state.inFlight) return state.inFlight.promise;
  const { actor, token } = state;
  if (!actor || !token || !state.enabled || !isPhoneHost() || !navigator.onLine) return Promise.resolve();
  if (isRegistered() || state.removal || Date.now() < state.earliestNext || state.conflicts >= CONFLICT_LIMIT) return Promise.resolve();
  if (state.retryTimer !== null) clearTimeout(state.retryTimer);
  state.retryTimer = null;
  const { sessionKey } = state;
  const sameGeneration = generation.capture();
  const controller = new AbortController();
  const flight: InFlight = { token, controller, promise: Promise.resolve() };
  flight.promise = (async () => {
    const outcome = await timedRequest('/api/push/fcm', jsonBody('POST', { token, platform: 'android' }), REGISTER_LIMIT_MS, controller.signal);
    if (outcome.status === 409) state.conflicts += 1;
    if (!outcome.ok) return;
    const answer = registrationAnswer.safeParse(await outcome.json());
    if (!answer.success) return;
    const binding = answer.data.sessionBinding;
    const unchanged = state.actor === actor && sameGeneration() && state.enabled;
    if (!unchanged || (sessionKey !== null && binding !== sessionKey)) return;
    state.binding = binding;
    state.registered = { actor, token, sessionKey };
    resetBackOff();
    state.conflicts = 0;
    tellHost();
  })()
    .catch(() => undefined)
    .finally(() => {
      if (state.inFlight === flight) state.inFlight = null;
      if (!state.actor || !state.enabled) return;
      if (state.actor !== actor || !sameGeneration() || state.token !== token) void register();
      else if (!isRegistered()) scheduleRetry();
    });
  state.inFlight = flight;
  return flight.promise;
}

/** A token from the host; a new one starts the back-off afresh. */
export function receivePushToken(token: string): void {
  if (token !== state.token) {
    state.token = token;
    resetBackOff();
    state.conflicts = 0;
  }
  void register();
}

/** The signed-in account (null while signed out or leaving) and its push session binding. */
export function setPushActor(actor: string | null, sessionKey: string | null): void {
  const key = sessionKey !== null && BINDING.test(sessionKey) ? sessionKey : null;
  if (actor === state.actor && key === state.sessionKey) {
    void register();
    return;
  }
  const hadActor = state.actor !== null;
  state.actor = actor;
  state.sessionKey = key;
  generation.advance();
  state.registered = null;
  resetBackOff();
  state.conflicts = 0;
  if (hadActor || actor === null) {
    state.binding = null;
    tellHost();
  }
  if (actor === null) return;
  state.enabled = notificationsWanted();
  if (!state.enabled) {
    state.binding = null;
    tellHost();
    return;
  }
  if (key !== null) {
    state.binding = key;
    tellHost();
  }
  postToHost({ type: 'request-push-token' });
  void register();
}

export async function enablePushInHost(check: () => boolean): Promise<boolean> {
  if (!isPhoneHost() || !check()) return false;
  state.enabled = true;
  state.conflicts = 0;
  if (hostPermission() === 'denied') postToHost({ type: 'notification-settings' });
  postToHost({ type: 'request-push-token' });
  if (state.removal) await state.removal;
  await register();
  return isRegistered() && check();
}

async function removeTokens(check: () => boolean): Promise<void> {
  const flight = state.inFlight;
  if (flight) {
    flight.controller.abort();
    await flight.promise;
  }
  while (doomedTokens.size > 0) {
    const [token] = doomedTokens;
    doomedTokens.delete(token);
    if (check()) await timedRequest('/api/push/fcm', jsonBody('DELETE', { token }), REMOVE_LIMIT_MS);
  }
}

/** Turns host push off and withdraws every token this page registered or was registering. */
export function disablePushInHost(check: () => boolean, forgetActor = true): Promise<void> {
  if (forgetActor) {
    state.actor = null;
    state.sessionKey = null;
  }
  state.enabled = false;
  state.binding = null;
  generation.advance();
  resetBackOff();
  tellHost();
  for (const token of [state.registered?.token, state.inFlight?.token, state.token]) if (token) doomedTokens.add(token);
  state.registered = null;
  if (!state.removal) {
    state.removal = removeTokens(check)
      .catch(() => undefined)
      .finally(() => {
        state.removal = null;
        void register();
      });
  }
  return state.removal;
}

/** Runs a host push change for the current account, and lets go of the account's owner afterwards. */
export function forCurrentActor(change: (check: () => boolean) => Promise<unknown>): Promise<void> {
  const owner = capturePushOwner(state.actor ?? undefined);
  return change(owner.current)
    .then(() => undefined)
    .finally(owner.release);
}

/** Follows the browser's connectivity and the device preference STORAGE_KEYS.osNotify. */
export function watchPushPreference(): () => void {
  const onOnline = () => void register();
  const onPreference = () => {
    void forCurrentActor((check) => (notificationsWanted() ? enablePushInHost(check) : disablePushInHost(check, false)));
  };
  window.addEventListener('online', onOnline);
  window.addEventListener('quorin-notify-preference', onPreference);
  return () => {
    window.removeEventListener('online', onOnline);
    window.removeEventListener('quorin-notify-preference', onPreference);
  };
}

/** Hands the signed-in account (none while signed out or leaving) and its binding to the host push state. */
export function handSessionToHostPush(): void {
  const { status, выходим, user } = useSession.getState();
  const signedIn = status === 'in' && !выходим && user !== null;
  setPushActor(signedIn ? user.steamId64 : null, signedIn ? (user.pushSessionBinding ?? null) : null);
}

/** Inside the phone host: takes the host's tokens and follows the notification preference. The
 *  signed-in account is handed over by the host sync, after the page has said it is ready. */
export function linkHostPush(): () => void {
  if (!isPhoneHost()) return () => undefined;
  const stopWatching = watchPushPreference();
  const stopListening = listenToHost((message) => {
    if (message.type === 'push-token') receivePushToken(message.token);
  });
  return () => {
    stopWatching();
    stopListening();
  };
}

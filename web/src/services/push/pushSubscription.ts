// This browser's web push subscription with the service: subscribing, withdrawing it, and the
// refresh after every sign-in. Overlapping calls are kept apart by an intent counter, the owner key
// and one slot each for an attempt and an unsubscription.
import { z } from 'zod';
import { hostPermission, isPhoneHost } from '../bridge/phoneHost';
import { disablePushInHost, enablePushInHost, forCurrentActor, handSessionToHostPush } from './hostPush';
import { browserPushSupported, notificationsWanted } from './pushEnvironment';
import type { PushOutcome } from './pushOutcomes';
import { capturePushOwner } from './pushOwner';
import { jsonBody, timedRequest } from './timedRequest';

const VAPID_LIMIT_MS = 10_000;
const PERMISSION_LIMIT_MS = 60_000;
const BROWSER_LIMIT_MS = 10_000;
const READY_LIMIT_MS = 1500;
const SUBSCRIBE_LIMIT_MS = 20_000;
const SAVE_WAITS_MS = [300, 600];
const REFRESH_EVERY_MS = 60_000;
const MAX_WAITERS = 3;

const vapidAnswer = z.object({ enabled: z.literal(true), publicKey: z.string().min(1).max(512).regex(/^[A-Za-z0-9_-]+=*$/) });

const LATE = Symbol('late');
type Late = typeof LATE;

interface Attempt {
  key: string;
  intent: number;
  waiters: (() => boolean)[];
  finished: boolean;
  pendingBrowser: number;
  promise: Promise<PushOutcome | null>;
}

let vapidKey: Uint8Array | null = null;
let intent = 0;
let attempt: Attempt | null = null;
let unsubscription: Promise<void> | null = null;
let lastRefresh: { key: string; at: number } | null = null;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function within<T>(work: Promise<T>, ms: number): Promise<T | Late> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<Late>((resolve) => {
    timer = setTimeout(() => resolve(LATE), ms);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

function freeSlot(run: Attempt): void {
  if (run.finished && run.pendingBrowser === 0 && attempt === run) attempt = null;
}

/** A browser call under a time limit, counted until it settles even when the attempt gave up on it. */
function tracked<T>(run: Attempt, call: () => Promise<T>, ms: number): Promise<T | Late> {
  let work: Promise<T>;
  try {
    work = call();
  } catch (error) {
    work = Promise.reject(error);
  }
  run.pendingBrowser += 1;
  work
    .catch(() => undefined)
    .finally(() => {
      run.pendingBrowser -= 1;
      freeSlot(run);
    });
  return within(work, ms);
}

function decodeServerKey(text: string): Uint8Array {
  const base64 = text.replace(/=+$/, '').replace(/-/g, '+').replace(/_/g, '/');
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
  return Uint8Array.from(atob(padded), (char) => char.charCodeAt(0));
}

/** A subscription made without a key counts as matching. */
function madeWithKey(subscription: PushSubscription, key: Uint8Array): boolean {
  const own = subscription.options?.applicationServerKey;
  if (!own) return true;
  const bytes = new Uint8Array(own);
  return bytes.length === key.length && bytes.every((byte, at) => byte === key[at]);
}

async function serviceKey(): Promise<Uint8Array | 'сервер-не-ответил' | 'сервер-не-настроен'> {
  if (vapidKey) return vapidKey;
  const outcome = await timedRequest('/api/push/vapid', {}, VAPID_LIMIT_MS);
  if (outcome.status === 0 || outcome.status >= 500) return 'сервер-не-ответил';
  const answer = vapidAnswer.safeParse(outcome.ok ? await outcome.json() : null);
  if (!answer.success) return 'сервер-не-настроен';
  try {
    vapidKey = decodeServerKey(answer.data.publicKey);
  } catch {
    return 'сервер-не-настроен';
  }
  return vapidKey;
}

function askPermission(): Promise<NotificationPermission> {
  return new Promise((resolve, reject) => {
    // Older engines answer through the callback only.
    const asked = Notification.requestPermission(resolve);
    if (asked) asked.then(resolve, reject);
  });
}

async function runAttempt(run: Attempt, stale: () => boolean): Promise<PushOutcome | null> {
  if (!browserPushSupported()) return 'нет-поддержки';
  const key = await serviceKey();
  if (typeof key === 'string') return key;
  if (stale()) return 'устарело';

  const current = Notification.permission;
  if (current === 'denied') return 'запрещено';
  if (current !== 'granted') {
    const answer = await tracked(run, askPermission, PERMISSION_LIMIT_MS);
    if (answer === LATE) return 'браузер-не-ответил';
    if (answer === 'denied') return 'запрещено';
    if (answer !== 'granted') return 'окно-закрыли';
    if (stale()) return 'устарело';
  }

  const container = navigator.serviceWorker;
  let registration = await tracked(run, () => container.getRegistration(), BROWSER_LIMIT_MS);
  if (registration === LATE || !registration) {
    registration = await tracked(run, () => container.register('/sw.js', { updateViaCache: 'none' }), BROWSER_LIMIT_MS);
  }
  if (registration === LATE || !registration) return 'воркер-не-встал';
  if (!registration.active) {
    // Waiting for the worker is no browser work of ours: it is not tracked.
    const ready = await within(container.ready, READY_LIMIT_MS);
    if (ready === LATE || !ready.active) return 'воркер-не-встал';
    registration = ready;
  }
  if (stale()) return 'устарело';

  const manager = registration.pushManager;
  let subscription = await tracked(run, () => manager.getSubscription(), BROWSER_LIMIT_MS);
  if (subscription === LATE) return 'подписка-не-вышла';
  if (stale()) return 'устарело';
  if (subscription && !madeWithKey(subscription, key)) {
    const old = subscription;
    await timedRequest('/api/push/unsubscribe', jsonBody('POST', { endpoint: old.endpoint }), SUBSCRIBE_LIMIT_MS);
    const dropped = await tracked(run, () => old.unsubscribe(), SUBSCRIBE_LIMIT_MS);
    if (dropped !== true) return 'подписка-не-вышла';
    subscription = null;
    if (stale()) return 'устарело';
  }
  if (!subscription) {
    const made = await tracked(run, () => manager.subscribe({ userVisibleOnly: true, applicationServerKey: key as BufferSource }), SUBSCRIBE_LIMIT_MS);
    if (made === LATE || !made) return 'подписка-не-вышла';
    subscription = made;
  }

  const record = subscription.toJSON();
  for (let tries = 0; ; tries += 1) {
    if (stale()) return 'устарело';
    const saved = await timedRequest('/api/push/subscribe', jsonBody('POST', record), SUBSCRIBE_LIMIT_MS);
    if (saved.ok) return null;
    if (saved.status > 0 && saved.status < 500) return 'сервер-отказал';
    if (tries === SAVE_WAITS_MS.length) return 'сервер-отказал';
    await sleep(SAVE_WAITS_MS[tries]);
  }
}

/** Subscribes this browser (or the phone host) to push; null means subscribed. */
export async function subscribeToPush(wanted: () => boolean): Promise<PushOutcome | null> {
  if (!wanted()) return 'устарело';
  if (isPhoneHost()) {
    const registered = await enablePushInHost(wanted);
    if (hostPermission() === 'denied') return 'запрещено';
    return registered ? null : 'сервер-отказал';
  }
  const owner = capturePushOwner();
  if (!owner.current()) {
    owner.release();
    return 'устарело';
  }
  if (unsubscription) {
    owner.release();
    return 'подключение-занято';
  }
  if (attempt) {
    owner.release();
    const run = attempt;
    const joinable =
      run.key === owner.key && run.intent === intent && !run.finished && run.waiters.length < MAX_WAITERS && run.waiters.some((waiter) => waiter());
    if (!joinable) return 'подключение-занято';
    run.waiters.push(wanted);
    return run.promise;
  }
  const run: Attempt = { key: owner.key, intent, waiters: [wanted], finished: false, pendingBrowser: 0, promise: Promise.resolve(null) };
  const stale = () => run.intent !== intent || !owner.current() || !run.waiters.some((waiter) => waiter());
  attempt = run;
  run.promise = runAttempt(run, stale)
    .catch((): PushOutcome => 'подписка-не-вышла')
    .finally(() => {
      run.finished = true;
      owner.release();
      freeSlot(run);
    });
  return run.promise;
}

async function withdrawBrowserSubscription(): Promise<void> {
  const registration = await within(navigator.serviceWorker.getRegistration(), BROWSER_LIMIT_MS);
  if (registration === LATE || !registration) return;
  const subscription = await within(registration.pushManager.getSubscription(), BROWSER_LIMIT_MS);
  if (subscription === LATE || !subscription) return;
  await timedRequest('/api/push/unsubscribe', jsonBody('POST', { endpoint: subscription.endpoint }), SUBSCRIBE_LIMIT_MS);
  await within(subscription.unsubscribe(), SUBSCRIBE_LIMIT_MS);
}

/** Withdraws the subscription; running attempts become stale at once. */
export function unsubscribeFromPush(check?: () => boolean): Promise<void> {
  if (isPhoneHost()) return check ? disablePushInHost(check, false) : forCurrentActor((current) => disablePushInHost(current, false));
  intent += 1;
  lastRefresh = null;
  if (unsubscription) return unsubscription;
  if (!(check ? check() : ownerNow()) || typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return Promise.resolve();
  const running = withdrawBrowserSubscription()
    .catch(() => undefined)
    .finally(() => {
      if (unsubscription === running) unsubscription = null;
    });
  unsubscription = running;
  return running;
}

function ownerNow(): boolean {
  const owner = capturePushOwner();
  const current = owner.current();
  owner.release();
  return current;
}

/** After sign-in and every revalidation: renews the subscription, at most once a minute per owner. */
export async function refreshPushSubscription(check?: () => boolean): Promise<void> {
  if (isPhoneHost()) {
    handSessionToHostPush();
    return;
  }
  const owner = capturePushOwner();
  const holds = () => owner.current() && (check === undefined || check());
  try {
    if (!holds() || !browserPushSupported() || Notification.permission !== 'granted' || !notificationsWanted()) return;
    const now = Date.now();
    if (lastRefresh && lastRefresh.key === owner.key && now - lastRefresh.at < REFRESH_EVERY_MS) return;
    lastRefresh = { key: owner.key, at: now };
    await subscribeToPush(holds).catch(() => undefined);
  } finally {
    owner.release();
  }
}

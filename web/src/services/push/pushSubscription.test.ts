// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

const ME = '76561198000000001';
const KEY = 'AQID'; // bytes 1, 2, 3

type Answer = { status: number; body?: unknown } | 'never';
let answer: (url: string, method: string) => Answer;
let fetches: { url: string; method: string; body: unknown }[];

function subscription(key: number[] | null, endpoint = 'https://push.test/e1') {
  return {
    endpoint,
    options: { applicationServerKey: key ? new Uint8Array(key).buffer : null },
    toJSON: () => ({ endpoint, keys: { p256dh: 'p', auth: 'a' } }),
    unsubscribe: vi.fn(async () => true),
  };
}

function fakeBrowser(options: { permission?: NotificationPermission; asked?: Promise<NotificationPermission>; existing?: ReturnType<typeof subscription> | null } = {}) {
  let current = options.existing ?? null;
  const manager = {
    getSubscription: vi.fn(async () => current),
    subscribe: vi.fn(async ({ applicationServerKey }: { applicationServerKey: Uint8Array }) => (current = subscription([...applicationServerKey]))),
  };
  const registration = { active: {}, pushManager: manager };
  const container = { getRegistration: vi.fn(async () => registration), register: vi.fn(async () => registration), ready: Promise.resolve(registration) };
  Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: container });
  const requestPermission = vi.fn(() => options.asked ?? Promise.resolve<NotificationPermission>('granted'));
  vi.stubGlobal('PushManager', class {});
  vi.stubGlobal('Notification', { permission: options.permission ?? 'default', requestPermission });
  return { manager, container, requestPermission };
}

async function signedIn() {
  vi.resetModules();
  const { useSession } = await import('../session/useSession');
  const { sessionCore } = await import('../session/sessionCore');
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME };
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } as never });
  const push = await import('./pushSubscription');
  const { runSignOutCleanups } = await import('../session/signOutCleanup');
  const signOut = async () => {
    await runSignOutCleanups(() => true);
    useSession.setState({ status: 'out', user: null });
  };
  return { ...push, signOut };
}

/** Lets every timer and answer run until the promise settles. */
async function settle<T>(promise: Promise<T>): Promise<T> {
  let done = false;
  void promise.finally(() => (done = true));
  for (let n = 0; n < 200 && !done; n += 1) await vi.advanceTimersByTimeAsync(1000);
  return promise;
}

const posts = (path: string) => fetches.filter((call) => call.url === path);

// The first import of these modules transforms them: done once here, outside any test's time limit.
beforeAll(async () => {
  await import('./pushSubscription');
});

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  fetches = [];
  answer = (url) => (url === '/api/push/vapid' ? { status: 200, body: { enabled: true, publicKey: KEY } } : { status: 201, body: { ok: true } });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      fetches.push({ url, method, body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined });
      const reply = answer(url, method);
      if (reply === 'never') return new Promise<Response>((_, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
      if (reply.status === 0) throw new TypeError('Failed to fetch');
      return new Response(reply.status === 204 ? null : JSON.stringify(reply.body ?? {}), { status: reply.status, headers: { 'content-type': 'application/json' } });
    }),
  );
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  Reflect.deleteProperty(navigator, 'serviceWorker');
});

describe('subscribing', () => {
  it('with the permission "denied" the answer is "запрещено" and nothing is asked', async () => {
    const browser = fakeBrowser({ permission: 'denied' });
    const { subscribeToPush } = await signedIn();
    expect(await settle(subscribeToPush(() => true))).toBe('запрещено');
    expect(browser.requestPermission).not.toHaveBeenCalled();
    expect(browser.manager.subscribe).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'the service has push off', setup: () => (answer = () => ({ status: 200, body: { enabled: false } })), outcome: 'сервер-не-настроен' },
    { name: 'the key is not base64url', setup: () => (answer = () => ({ status: 200, body: { enabled: true, publicKey: 'не ключ' } })), outcome: 'сервер-не-настроен' },
    { name: 'the key never comes', setup: () => (answer = () => 'never'), outcome: 'сервер-не-ответил' },
    { name: 'the question is closed unanswered', asked: Promise.resolve<NotificationPermission>('default'), outcome: 'окно-закрыли' },
    { name: 'the question is refused', asked: Promise.resolve<NotificationPermission>('denied'), outcome: 'запрещено' },
    { name: 'the question stays open for a minute', asked: new Promise<NotificationPermission>(() => undefined), outcome: 'браузер-не-ответил' },
    { name: 'the service refuses the subscription', setup: () => (answer = (url) => (url === '/api/push/vapid' ? { status: 200, body: { enabled: true, publicKey: KEY } } : { status: 400 })), outcome: 'сервер-отказал' },
  ])('$name: "$outcome"', async ({ setup, asked, outcome }) => {
    setup?.();
    fakeBrowser({ asked });
    const { subscribeToPush } = await signedIn();
    expect(await settle(subscribeToPush(() => true))).toBe(outcome);
    if (outcome === 'сервер-отказал') expect(posts('/api/push/subscribe')).toHaveLength(1);
  });

  it('503, 503 and then 201 end in success after waits of 300 and 600 ms', async () => {
    const statuses = [503, 503, 201];
    answer = (url) => (url === '/api/push/vapid' ? { status: 200, body: { enabled: true, publicKey: KEY } } : { status: statuses.shift() ?? 500 });
    const browser = fakeBrowser({ permission: 'granted' });
    const { subscribeToPush } = await signedIn();
    const result = subscribeToPush(() => true);
    await vi.advanceTimersByTimeAsync(0);
    expect(posts('/api/push/subscribe')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(299);
    expect(posts('/api/push/subscribe')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(posts('/api/push/subscribe')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(599);
    expect(posts('/api/push/subscribe')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toBeNull();
    expect(posts('/api/push/subscribe').map((call) => call.body)).toEqual(Array(3).fill({ endpoint: 'https://push.test/e1', keys: { p256dh: 'p', auth: 'a' } }));
    expect(browser.manager.subscribe).toHaveBeenCalledWith({ userVisibleOnly: true, applicationServerKey: new Uint8Array([1, 2, 3]) });
  });

  it.each([
    { name: 'made with the current key: kept', key: [1, 2, 3], renewed: false },
    { name: 'made without a key: kept', key: null, renewed: false },
    { name: 'made with another key: withdrawn and made anew', key: [1, 2, 4], renewed: true },
  ])('an existing subscription $name', async ({ key, renewed }) => {
    const existing = subscription(key, 'https://push.test/old');
    const browser = fakeBrowser({ permission: 'granted', existing });
    const { subscribeToPush } = await signedIn();
    expect(await settle(subscribeToPush(() => true))).toBeNull();
    expect(existing.unsubscribe).toHaveBeenCalledTimes(renewed ? 1 : 0);
    expect(browser.manager.subscribe).toHaveBeenCalledTimes(renewed ? 1 : 0);
    expect(posts('/api/push/unsubscribe').map((call) => call.body)).toEqual(renewed ? [{ endpoint: 'https://push.test/old' }] : []);
    expect(posts('/api/push/subscribe')[0].body).toMatchObject({ endpoint: renewed ? 'https://push.test/e1' : 'https://push.test/old' });
  });

  it('a running attempt is joined by up to three callers; more, or a call while the browser still works, are told to wait', async () => {
    let answerQuestion: (value: NotificationPermission) => void = () => undefined;
    fakeBrowser({ asked: new Promise((resolve) => (answerQuestion = resolve)) });
    const { subscribeToPush } = await signedIn();
    const first = subscribeToPush(() => true);
    const joined = [subscribeToPush(() => true), subscribeToPush(() => true)];
    expect(await subscribeToPush(() => true)).toBe('подключение-занято');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(await first).toBe('браузер-не-ответил');
    expect(await Promise.all(joined)).toEqual(['браузер-не-ответил', 'браузер-не-ответил']);
    // The question is still open in the browser: a new attempt must not stack another one on it.
    expect(await subscribeToPush(() => true)).toBe('подключение-занято');
    answerQuestion('granted');
    await vi.advanceTimersByTimeAsync(0);
    expect(await settle(subscribeToPush(() => true))).toBeNull();
  });

  it('an attempt nobody wants any more, or one overtaken by a sign-out or an unsubscription, ends "устарело"', async () => {
    fakeBrowser({ asked: new Promise((resolve) => setTimeout(() => resolve('granted'), 5000)) });
    const { subscribeToPush, unsubscribeFromPush, signOut } = await signedIn();
    let wanted = true;
    const dropped = subscribeToPush(() => wanted);
    wanted = false;
    expect(await settle(dropped)).toBe('устарело');

    const overtaken = subscribeToPush(() => true);
    await vi.advanceTimersByTimeAsync(0);
    void unsubscribeFromPush();
    expect(await settle(overtaken)).toBe('устарело');

    const signedOut = subscribeToPush(() => true);
    await signOut();
    expect(await settle(signedOut)).toBe('устарело');
    expect(await subscribeToPush(() => true)).toBe('устарело');
    expect(posts('/api/push/subscribe')).toEqual([]);
  });
});

describe('unsubscribing and refreshing', () => {
  it('unsubscribing withdraws the endpoint at the service and in the browser', async () => {
    const existing = subscription([1, 2, 3]);
    fakeBrowser({ permission: 'granted', existing });
    const { unsubscribeFromPush } = await signedIn();
    await settle(unsubscribeFromPush(() => true));
    expect(posts('/api/push/unsubscribe').map((call) => call.body)).toEqual([{ endpoint: 'https://push.test/e1' }]);
    expect(existing.unsubscribe).toHaveBeenCalledTimes(1);
  });

  it('a refresh subscribes at most once a minute for the same owner, and an unsubscription resets that', async () => {
    fakeBrowser({ permission: 'granted' });
    const { refreshPushSubscription, unsubscribeFromPush } = await signedIn();
    await settle(refreshPushSubscription());
    await settle(refreshPushSubscription());
    expect(posts('/api/push/subscribe')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(60_000);
    await settle(refreshPushSubscription());
    expect(posts('/api/push/subscribe')).toHaveLength(2);
    await settle(unsubscribeFromPush(() => true));
    await settle(refreshPushSubscription());
    expect(posts('/api/push/subscribe')).toHaveLength(3);
  });

  it.each([
    { name: 'notifications off on this device', permission: 'granted' as const, off: true },
    { name: 'the permission not granted yet', permission: 'default' as const, off: false },
  ])('no refresh with $name', async ({ permission, off }) => {
    if (off) localStorage.setItem('quoval_os_notify', '0');
    const browser = fakeBrowser({ permission });
    const { refreshPushSubscription } = await signedIn();
    await settle(refreshPushSubscription());
    expect(fetches).toEqual([]);
    expect(browser.requestPermission).not.toHaveBeenCalled();
  });
});

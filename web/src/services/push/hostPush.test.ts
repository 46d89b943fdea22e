// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

const ME = '76561198000000001';
const BINDING_A = 'a'.repeat(64);
const BINDING_B = 'b'.repeat(64);

let answer: (method: string) => { status: number; body?: unknown };
let fetches: { method: string; at: number; body: unknown }[];
let toHost: Record<string, unknown>[];

async function freshHostPush() {
  vi.resetModules();
  const { useSession } = await import('../session/useSession');
  const { sessionCore } = await import('../session/sessionCore');
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME };
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } as never });
  return import('./hostPush');
}

const fromHost = (detail: unknown) => window.dispatchEvent(new CustomEvent('quorin-native', { detail }));
const pushStates = () => toHost.filter((message) => message.type === 'push-state');
const registrations = () => fetches.filter((call) => call.method === 'POST');

// The first import of these modules transforms them: done once here, outside any test's time limit.
beforeAll(async () => {
  await import('./hostPush');
});

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  fetches = [];
  toHost = [];
  answer = () => ({ status: 200, body: { sessionBinding: BINDING_A } });
  window.ReactNativeWebView = { postMessage: (text: string) => void toHost.push(JSON.parse(text)) };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      expect(url).toBe('/api/push/fcm');
      fetches.push({ method, at: Date.now(), body: JSON.parse(String(init.body)) });
      const { status, body } = answer(method);
      return new Response(status === 204 ? null : JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.ReactNativeWebView;
});

describe('phone host push', () => {
  it.each([
    { name: 'no session key: the answer becomes the binding', key: null, reply: BINDING_A, accepted: true },
    { name: 'the answer matches the session key', key: BINDING_A, reply: BINDING_A, accepted: true },
    { name: 'the answer names another session', key: BINDING_A, reply: BINDING_B, accepted: false },
    { name: 'the answer is not 64 lowercase hex digits', key: null, reply: BINDING_A.toUpperCase(), accepted: false },
  ])('$name', async ({ key, reply, accepted }) => {
    answer = () => ({ status: 200, body: { sessionBinding: reply } });
    const host = await freshHostPush();
    host.setPushActor(ME, key);
    expect(toHost).toContainEqual({ type: 'request-push-token', v: 1 });
    host.receivePushToken('token:1');
    await vi.advanceTimersByTimeAsync(0);
    expect(registrations()[0].body).toEqual({ token: 'token:1', platform: 'android' });
    if (accepted) expect(pushStates().at(-1)).toEqual({ type: 'push-state', binding: reply, enabled: true, v: 1 });
    else expect(pushStates().filter((message) => message.binding === reply)).toEqual([]);
    expect(await host.enablePushInHost(() => true)).toBe(accepted);
  });

  it('failed registrations are retried with a doubling wait, stretched by at most a quarter and never beyond 60 s', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.999);
    answer = () => ({ status: 503 });
    const host = await freshHostPush();
    host.setPushActor(ME, null);
    host.receivePushToken('token:1');
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    const times = registrations().map((call) => call.at);
    const waits = times.slice(1, 10).map((at, n) => at - times[n]);
    expect(waits).toEqual([1250, 2500, 4999, 9998, 19996, 39992, 60_000, 60_000, 60_000]);
  });

  it('three conflicts stop the registration until the host is asked to enable again', async () => {
    answer = () => ({ status: 409 });
    const host = await freshHostPush();
    host.setPushActor(ME, null);
    host.receivePushToken('token:1');
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(registrations()).toHaveLength(3);
    answer = () => ({ status: 200, body: { sessionBinding: BINDING_A } });
    expect(await host.enablePushInHost(() => true)).toBe(true);
    expect(registrations()).toHaveLength(4);
  });

  it('with notifications off on this device nothing is registered and the host hears "off"', async () => {
    localStorage.setItem('quoval_os_notify', '0');
    const host = await freshHostPush();
    host.setPushActor(ME, BINDING_A);
    host.receivePushToken('token:1');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetches).toEqual([]);
    expect(pushStates().at(-1)).toEqual({ type: 'push-state', binding: null, enabled: false, v: 1 });
  });

  it('disabling withdraws the registered token and tells the host', async () => {
    const host = await freshHostPush();
    host.setPushActor(ME, null);
    host.receivePushToken('token:1');
    await vi.advanceTimersByTimeAsync(0);
    answer = () => ({ status: 204 });
    await host.disablePushInHost(() => true);
    expect(fetches.map((call) => [call.method, call.body])).toEqual([
      ['POST', { token: 'token:1', platform: 'android' }],
      ['DELETE', { token: 'token:1' }],
    ]);
    expect(pushStates().at(-1)).toEqual({ type: 'push-state', binding: null, enabled: false, v: 1 });
  });

  it('the host link takes only well-formed tokens, registered for the signed-in account', async () => {
    const host = await freshHostPush();
    const unlink = host.linkHostPush();
    host.handSessionToHostPush();
    fromHost(JSON.stringify({ type: 'push-token', platform: 'apns', token: 'token:1' }));
    fromHost({ type: 'push-token', platform: 'fcm', token: 'token 1' });
    fromHost({ type: 'push-token', platform: 'fcm', token: 'token:1', v: 2 });
    await vi.advanceTimersByTimeAsync(0);
    expect(fetches).toEqual([]);
    fromHost(JSON.stringify({ type: 'push-token', platform: 'fcm', token: 'token:1' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(registrations()).toHaveLength(1);
    unlink();
  });
});

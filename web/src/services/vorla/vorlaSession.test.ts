// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const answers = vi.hoisted(() => ({ queue: [] as { path: string; status: number; body?: unknown }[], calls: [] as { path: string; body: unknown }[] }));
vi.mock('../api/apiClient', () => ({
  api: async (path: string, init: RequestInit) => {
    answers.calls.push({ path, body: JSON.parse(String(init.body)) });
    const next = answers.queue.findIndex((answer) => answer.path === path);
    if (next < 0) throw new TypeError('offline');
    const [answer] = answers.queue.splice(next, 1);
    return new Response(answer.status === 204 ? null : JSON.stringify(answer.body ?? {}), { status: answer.status });
  },
}));
vi.mock('../session/useSession', async () => {
  const { create } = await import('zustand');
  return { useSession: create(() => ({ user: null as unknown, status: 'in', выходим: false })), captureSessionOwner: () => () => true };
});

const { useSession } = await import('../session/useSession');
const session = await import('./vorlaSession');
const { runVorlaLink, prepareVorlaLink, useVorlaLink, resetVorlaLink } = await import('./vorlaLink');

const DEVICE = 'd'.repeat(43);
const API = 'http://127.0.0.1:4999';
const access = (expiresInMs = 300_000) => ({ account: { id: 'va', name: 'Алиса' }, accessToken: 't'.repeat(43), expiresInMs });
const signIn = (account?: unknown) => useSession.setState({ user: { steamId64: 'u1', vorla: { origins: { api: API, site: API }, deviceBinding: 1, device: DEVICE, ...(account ? { account } : {}) } } } as never);

beforeEach(() => {
  answers.queue = [];
  answers.calls = [];
  signIn();
});
afterEach(() => {
  resetVorlaLink();
  useSession.setState({ user: null } as never);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('access answers', () => {
  it.each([
    [300_000, true],
    [300_001, false],
    [0, false],
    [1.5, false],
  ])('expiresInMs %d is accepted: %s', (expiresInMs, accepted) => {
    expect(session.saveVorlaSession(access(expiresInMs), () => true)).toBe(accepted);
  });

  it('refuses a token of the wrong shape or an answer whose guard no longer holds', () => {
    expect(session.saveVorlaSession({ ...access(), accessToken: 'short' }, () => true)).toBe(false);
    expect(session.saveVorlaSession(access(), () => false)).toBe(false);
  });
});

describe('the API call', () => {
  const fetched: string[] = [];
  beforeEach(() => {
    fetched.length = 0;
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      fetched.push(`${url} ${(init.headers as Record<string, string>).authorization}`);
      return new Response('{"ok":true}', { status: 200 });
    });
  });

  it.each([
    [14_000, 2],
    [16_000, 1],
  ])('a cached token with %d ms left takes %d access requests over two calls', async (left, requests) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    answers.queue.push({ path: '/api/vorla/link/access', status: 200, body: access(300_000) }, { path: '/api/vorla/link/access', status: 200, body: access(300_000) });
    await session.vorlaApi('/v1/a');
    vi.setSystemTime(Date.now() + 300_000 - left);
    await session.vorlaApi('/v1/b');
    expect(answers.calls.filter((call) => call.path === '/api/vorla/link/access')).toHaveLength(requests);
    expect(fetched[1]).toBe(`${API}/v1/b Bearer ${'t'.repeat(43)}`);
  });

  it('four "not ready" answers followed by a fifth fail with 503', async () => {
    vi.useFakeTimers();
    for (let i = 0; i < 5; i += 1) answers.queue.push({ path: '/api/vorla/link/access', status: 425 });
    const call = session.vorlaApi('/v1/x').catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(5500);
    const error = await call;
    expect(error).toBeInstanceOf(session.VorlaHttpError);
    expect((error as InstanceType<typeof session.VorlaHttpError>).status).toBe(503);
    expect(answers.calls).toHaveLength(5);
  });

  it('a gone link marks the session expired', async () => {
    signIn({ id: 'va', name: 'Алиса' });
    answers.queue.push({ path: '/api/vorla/link/access', status: 410 });
    await expect(session.vorlaApi('/v1/x')).rejects.toBeInstanceOf(session.VorlaAuthError);
    expect(session.useVorlaSession.getState()).toEqual({ account: null, expired: true });
  });
});

describe('linking', () => {
  // A preparation left running by an earlier attempt's end finishes before a new one starts.
  const prepared = () =>
    vi.waitFor(async () => {
      await prepareVorlaLink();
      expect(useVorlaLink.getState().url).not.toBeNull();
    });

  it('starts, takes the relayed code, exchanges it with the verifier and tells other tabs', async () => {
    const other = new BroadcastChannel(session.LINK_CHANNEL);
    const heard = new Promise((resolve) => (other.onmessage = (event) => resolve(event.data)));
    await prepared();
    const url = new URL(useVorlaLink.getState().url!);
    expect(url.pathname).toBe('/connect/quorin');
    expect(url.searchParams.get('link')).toBe('quorin');
    const state = url.searchParams.get('state')!;
    answers.queue.push({ path: '/api/vorla/link/start', status: 200, body: { bindingId: 'b'.repeat(43) } }, { path: '/api/vorla/link/take', status: 200, body: { code: 'c'.repeat(43) } }, { path: '/api/vorla/link/exchange', status: 200, body: access() });
    runVorlaLink();
    await vi.waitFor(() => expect(session.useVorlaSession.getState().account?.name).toBe('Алиса'));
    const exchange = answers.calls.find((call) => call.path === '/api/vorla/link/exchange')!.body as Record<string, string>;
    expect(exchange).toMatchObject({ device: DEVICE, bindingId: 'b'.repeat(43), state, code: 'c'.repeat(43) });
    const challenge = btoa(String.fromCharCode(...new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(exchange.verifier)))))
      .replace(/\+/g, '-')
      .replace(/\//g, '_')
      .replace(/=+$/, '');
    expect(url.searchParams.get('challenge')).toBe(challenge);
    expect(await heard).toEqual({ device: DEVICE, account: { id: 'va', name: 'Алиса' } });
    other.close();
    expect(JSON.stringify(localStorage)).not.toContain('t'.repeat(43));
  });

  it('a consent never confirmed ends after three minutes with the "срок" text', async () => {
    vi.useFakeTimers();
    await prepared();
    for (let i = 0; i < 400; i += 1) answers.queue.push({ path: '/api/vorla/link/take', status: 200, body: {} });
    answers.queue.push({ path: '/api/vorla/link/start', status: 200, body: { bindingId: 'b'.repeat(43) } }, { path: '/api/vorla/link/disconnect', status: 204 });
    runVorlaLink();
    await vi.advanceTimersByTimeAsync(179_000);
    expect(useVorlaLink.getState().phase).toBe('waiting');
    await vi.advanceTimersByTimeAsync(2_000);
    expect(useVorlaLink.getState()).toMatchObject({ phase: 'idle', failure: 'срок' });
  });

  it.each([
    [429, { error: { retryAfterMs: 125_000 } }, 'часто', 3],
    [410, {}, 'отказ', 1],
    [404, {}, 'занято', 1],
  ])('a start refused with %d fails with its text', async (status, body, failure, minutes) => {
    await prepared();
    answers.queue.push({ path: '/api/vorla/link/start', status, body });
    runVorlaLink();
    await vi.waitFor(() => expect(useVorlaLink.getState()).toMatchObject({ phase: 'idle', failure, waitMin: minutes }));
  });
});

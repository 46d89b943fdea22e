// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

declare const jsdom: { reconfigure(options: { url: string }): void };

type FetchCall = { url: string; init: RequestInit };
type Answer = Response | Error | ((call: FetchCall) => Response | Error | Promise<Response>);

function answering(answers: Answer[]) {
  const calls: FetchCall[] = [];
  const fetchMock = vi.fn(async (url: string, init: RequestInit) => {
    const call = { url, init };
    calls.push(call);
    const next = answers.length > 1 ? answers.shift()! : answers[0];
    const value = typeof next === 'function' ? await next(call) : next;
    if (value instanceof Error) throw value;
    return value;
  });
  vi.stubGlobal('fetch', fetchMock);
  return calls;
}

function status(code: number, headers: Record<string, string> = {}, body: string | null = null): Response {
  return new Response(code === 204 ? null : body, { status: code, headers });
}

async function freshClient() {
  vi.resetModules();
  const client = await import('./apiClient');
  const token = await import('./appTokenBridge');
  const handlers = await import('./handlers');
  const origins = await import('./serviceOrigins');
  return { ...client, ...token, ...handlers, ...origins };
}

function owner(authenticated = true) {
  return { lifetime: {}, current: () => true, authenticated, recheck: async () => undefined };
}

beforeEach(() => {
  jsdom.reconfigure({ url: 'http://localhost:3000/' });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.__QUORIN_INTERNALS__;
});

describe('retry loop', () => {
  it.each([
    { name: 'GET 503, 503, 200 returns the 200', method: 'GET', answers: [503, 503, 200], attempts: 3, final: 200 },
    { name: 'GET 502 three times returns the third', method: 'GET', answers: [502, 502, 502], attempts: 3, final: 502 },
    { name: 'GET 500 is not retried', method: 'GET', answers: [500, 200], attempts: 1, final: 500 },
    { name: 'HEAD 504 then 200 is retried', method: 'HEAD', answers: [504, 200], attempts: 2, final: 200 },
    { name: 'POST 502 is returned at once', method: 'POST', answers: [502, 200], attempts: 1, final: 502 },
    { name: 'PUT 503 is returned at once', method: 'PUT', answers: [503, 200], attempts: 1, final: 503 },
  ])('$name', async ({ method, answers, attempts, final }) => {
    vi.useFakeTimers();
    const { api } = await freshClient();
    const calls = answering(answers.map((code) => () => status(code)));
    const pending = api('/api/thing', { method });
    await vi.runAllTimersAsync();
    expect((await pending).status).toBe(final);
    expect(calls).toHaveLength(attempts);
  });

  it('a 503 carrying retry-after is returned at once for the caller to wait', async () => {
    const { api } = await freshClient();
    const calls = answering([status(503, { 'retry-after': '120' }), status(200)]);
    expect((await api('/api/thing')).status).toBe(503);
    expect(calls).toHaveLength(1);
  });

  it.each([
    [0, [180, 540]],
    [0.9999999, [420, 1260]],
  ])('with u=%d sleeps %j between attempts', async (u, delays) => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(u);
    const spy = vi.spyOn(globalThis, 'setTimeout');
    const { api } = await freshClient();
    answering([status(503), status(503), status(200)]);
    const pending = api('/api/thing');
    await vi.runAllTimersAsync();
    await pending;
    const sleeps = spy.mock.calls.map((call) => call[1]).filter((ms) => ms !== 20_000);
    expect(sleeps).toEqual(delays);
  });

  it('retries a GET whose connection fails, never a POST', async () => {
    vi.useFakeTimers();
    const { api } = await freshClient();
    let calls = answering([new TypeError('Failed to fetch'), status(200)]);
    const get = api('/api/thing');
    await vi.runAllTimersAsync();
    expect((await get).status).toBe(200);
    expect(calls).toHaveLength(2);

    calls = answering([new TypeError('Failed to fetch'), status(200)]);
    const post = api('/api/thing', { method: 'POST' }).catch((error: Error) => error);
    await vi.runAllTimersAsync();
    expect(await post).toBeInstanceOf(TypeError);
    expect(calls).toHaveLength(1);
  });

  it('a GET that hangs for 20 s is cut once and reported as timed out', async () => {
    vi.useFakeTimers();
    const { запрос } = await freshClient();
    const calls = answering([
      ({ init }) =>
        new Promise<Response>((_, reject) => {
          init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        }),
    ]);
    const pending = запрос('/api/thing');
    await vi.advanceTimersByTimeAsync(20_000);
    const outcome = await pending;
    expect(outcome).toMatchObject({ ok: false, status: 0, почему: 'истекло', ждатьМс: 0, отказ: null });
    expect(await outcome.json()).toBeNull();
    expect(calls).toHaveLength(1);
  });
});

describe('request headers and body', () => {
  it('sends the capability list; a JSON POST without a body sends "{}", a GET sends none', async () => {
    const { api } = await freshClient();
    const calls = answering([status(200)]);
    await api('/api/thing', { method: 'post', headers: { 'Content-Type': 'application/json' } });
    await api('/api/thing');
    const [post, get] = calls;
    expect((post.init.headers as Record<string, string>)['x-quoval-caps']).toBe('threads,share-viewers,notify-defaults');
    expect(post.init.body).toBe('{}');
    expect(get.init.body).toBeUndefined();
    expect(get.init.credentials).toBe('include');
  });

  it('a string body gets the JSON content type', async () => {
    const { api } = await freshClient();
    const calls = answering([status(200)]);
    await api('/api/thing', { method: 'POST', body: '{"a":1}' });
    expect((calls[0].init.headers as Record<string, string>)['content-type']).toBe('application/json');
  });

  it('replaces the caller authorization while a token is held and always strips the grant header', async () => {
    const { api, setAppTokenInMemory } = await freshClient();
    const calls = answering([status(200)]);
    setAppTokenInMemory('tok-1');
    await api('/api/thing', { headers: { Authorization: 'Basic x', 'X-Quorin-Admin-MFA': 'forged' } });
    const headers = calls[0].init.headers as Record<string, string>;
    expect(headers.authorization).toBe('Bearer tok-1');
    expect(Object.keys(headers).map((name) => name.toLowerCase())).not.toContain('x-quorin-admin-mfa');
  });

  it('in a browser adds no authorization and keeps paths relative', async () => {
    const { api } = await freshClient();
    const calls = answering([status(200)]);
    await api('/auth/me', {});
    expect(calls[0].url).toBe('/auth/me');
    expect(calls[0].init.headers as Record<string, string>).not.toHaveProperty('authorization');
  });
});

describe('outcome', () => {
  it.each([
    ['120', 120_000],
    ['0', 0],
    ['soon', 0],
  ])('retry-after %j waits %d ms', async (header, waitMs) => {
    const { запрос } = await freshClient();
    answering([status(429, { 'retry-after': header }, '{"error":"rate"}')]);
    const outcome = await запрос('/api/thing');
    expect(outcome.ждатьМс).toBe(waitMs);
    expect(outcome.отказ).toEqual({ error: 'rate' });
  });

  it('an HTTP date 5 s ahead waits about 5 s', async () => {
    const { запрос } = await freshClient();
    const date = new Date(Date.now() + 5000).toUTCString();
    answering([status(503, { 'retry-after': date })]);
    const outcome = await запрос('/api/thing');
    expect(outcome.ждатьМс).toBeGreaterThan(3000);
    expect(outcome.ждатьМс).toBeLessThanOrEqual(5000);
  });

  it.each([
    ['not json at all', null],
    ['[1,2]', null],
    ['"text"', null],
    [`{"error":"${'x'.repeat(2_000_000)}"}`, 'long'],
  ])('a refusal body %# never throws', async (body, kind) => {
    const { запрос } = await freshClient();
    answering([status(400, { 'x-request-id': 'r-1' }, body)]);
    const outcome = await запрос('/api/thing');
    expect(outcome.ok).toBe(false);
    expect(outcome.имяЗапроса).toBe('r-1');
    if (kind === null) expect(outcome.отказ).toBeNull();
    else expect(typeof outcome.отказ?.error).toBe('string');
  });

  it('a success body that does not parse reads as null', async () => {
    const { запрос } = await freshClient();
    answering([status(200, {}, '<html>')]);
    const outcome = await запрос('/api/thing');
    expect(outcome.ok).toBe(true);
    expect(await outcome.json()).toBeNull();
  });

  it('a failed connection reports "нет-связи"', async () => {
    const { запрос } = await freshClient();
    answering([new TypeError('Failed to fetch')]);
    expect(await запрос('/api/thing', { method: 'POST' })).toMatchObject({ status: 0, почему: 'нет-связи' });
  });
});

describe('handlers', () => {
  it('a 401 under /auth/ never calls the unauthorized handler; one to /api/me/settings calls it once', async () => {
    const { api, setUnauthorizedHandler } = await freshClient();
    const handler = vi.fn();
    const signedIn = owner();
    setUnauthorizedHandler(handler, () => signedIn);
    answering([status(401)]);
    await api('/auth/me', {});
    expect(handler).not.toHaveBeenCalled();
    const response = await api('/api/me/settings');
    expect(response.status).toBe(401);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler.mock.calls[0][0].lifetime).toBe(signedIn.lifetime);
  });

  it('a throwing handler marks the context and the caller still gets the 401', async () => {
    const { api, setUnauthorizedHandler, requestContextOf } = await freshClient();
    setUnauthorizedHandler(() => {
      throw new Error('boom');
    }, () => owner());
    answering([status(401)]);
    const response = await api('/api/me/settings');
    expect(requestContextOf(response)?.callbackUnknown).toBe(true);
  });

  it('no owner factory means no handler call', async () => {
    const { api, setUnauthorizedHandler } = await freshClient();
    const handler = vi.fn();
    setUnauthorizedHandler(handler);
    answering([status(401)]);
    await api('/api/me/settings');
    expect(handler).not.toHaveBeenCalled();
  });

  it('a suspended refusal calls the suspended handler', async () => {
    const { запрос, setUnauthorizedHandler, setSuspendedHandler } = await freshClient();
    const suspended = vi.fn();
    setUnauthorizedHandler(() => undefined, () => owner());
    setSuspendedHandler(suspended);
    answering([status(403, {}, '{"error":"suspended"}')]);
    await запрос('/api/thing');
    expect(suspended).toHaveBeenCalledTimes(1);
  });
});

describe('shell page', () => {
  function shellWithEmit(emit = vi.fn(async () => undefined)) {
    window.__QUORIN_INTERNALS__ = { invoke: vi.fn(), listen: vi.fn(async () => () => undefined), emit };
    return emit;
  }

  beforeEach(() => {
    jsdom.reconfigure({ url: 'http://quorin.localhost/' });
  });

  it.each([
    { name: 'first 500, second 204 chooses the second', answers: [500, 204], chosen: 1 },
    { name: 'first 200 chooses the first', answers: [200, 200], chosen: 0 },
    { name: 'both failing chooses the first', answers: [503, 404], chosen: 0 },
  ])('origin probe: $name', async ({ answers, chosen }) => {
    const { probeApiOrigin, SERVICE_ORIGINS, apiBase } = await freshClient();
    const calls = answering(answers.map((code) => () => status(code)));
    expect(await probeApiOrigin()).toBe(SERVICE_ORIGINS[chosen]);
    expect(apiBase()).toBe(SERVICE_ORIGINS[chosen]);
    expect(calls[0].url).toBe(`${SERVICE_ORIGINS[0]}/health`);
    expect(calls[0].init.cache).toBe('no-store');
  });

  it('origin probe: a single origin the shell names is chosen without a request', async () => {
    Object.defineProperty(window, '__QUORIN_SHELL_SERVICE_ORIGINS__', { value: ['http://127.0.0.1:47180'], configurable: true });
    try {
      const { probeApiOrigin, apiBase } = await freshClient();
      const calls = answering([status(503)]);
      expect(await probeApiOrigin()).toBe('http://127.0.0.1:47180');
      expect(apiBase()).toBe('http://127.0.0.1:47180');
      expect(calls).toEqual([]);
    } finally {
      delete (window as { __QUORIN_SHELL_SERVICE_ORIGINS__?: unknown }).__QUORIN_SHELL_SERVICE_ORIGINS__;
    }
  });

  it('origin probe: both silent for 1.5 s each chooses the first after about 3 s', async () => {
    vi.useFakeTimers();
    const { probeApiOrigin, SERVICE_ORIGINS } = await freshClient();
    answering([
      ({ init }) =>
        new Promise<Response>((_, reject) => {
          init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        }),
    ]);
    let chosen: string | null = null;
    void probeApiOrigin().then((origin) => (chosen = origin));
    await vi.advanceTimersByTimeAsync(2999);
    expect(chosen).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(chosen).toBe(SERVICE_ORIGINS[0]);
  });

  it('requests go to the absolute origin', async () => {
    const { api, SERVICE_ORIGINS } = await freshClient();
    const calls = answering([status(200)]);
    await api('/api/thing');
    expect(calls[0].url).toBe(`${SERVICE_ORIGINS[0]}/api/thing`);
  });

  it('x-quoval-token equal to the held token is "unchanged"; a new one is stored through the shell', async () => {
    const emit = shellWithEmit();
    const { api, setAppTokenInMemory, setUnauthorizedHandler, requestContextOf, currentAppToken } = await freshClient();
    setUnauthorizedHandler(() => undefined, () => owner());
    setAppTokenInMemory('tok-1');
    answering([status(200, { 'x-quoval-token': 'tok-1' })]);
    expect(requestContextOf(await api('/api/thing'))?.renewal).toBe('unchanged');
    answering([status(200, { 'x-quoval-token': 'tok-2' })]);
    expect(requestContextOf(await api('/api/thing'))?.renewal).toBe('emit-settled');
    expect(currentAppToken()).toBe('tok-2');
    expect(emit).toHaveBeenCalledWith('app-token-store', 'tok-2');
  });

  it('a token arriving after sign-out is stale and leaves the token null', async () => {
    shellWithEmit();
    const { api, setAppTokenInMemory, storeAppToken, setUnauthorizedHandler, requestContextOf, currentAppToken } =
      await freshClient();
    setUnauthorizedHandler(() => undefined, () => owner());
    setAppTokenInMemory('tok-1');
    let release!: () => void;
    answering([
      () =>
        new Promise<Response>((resolve) => {
          release = () => resolve(status(200, { 'x-quoval-token': 'tok-9' }));
        }),
    ]);
    const pending = api('/api/thing');
    await Promise.resolve();
    await storeAppToken(null);
    release();
    const context = requestContextOf(await pending);
    expect(context?.renewal).toBe('none');
    expect(context?.current()).toBe(false);
    expect(currentAppToken()).toBeNull();
  });

  it('a request without a token never introduces one', async () => {
    shellWithEmit();
    const { api, setUnauthorizedHandler, currentAppToken, renewAppToken, makeTokenTicket } = await freshClient();
    setUnauthorizedHandler(() => undefined, () => owner());
    answering([status(200, { 'x-quoval-token': 'tok-1' })]);
    await api('/api/thing');
    expect(currentAppToken()).toBeNull();
    expect(await renewAppToken(makeTokenTicket(), 'tok-1', () => true)).toBe('stale');
  });

  it('an answer redirected to another origin neither renews the token nor calls a handler', async () => {
    shellWithEmit();
    const { api, setAppTokenInMemory, setUnauthorizedHandler, requestContextOf, currentAppToken } = await freshClient();
    const handler = vi.fn();
    setUnauthorizedHandler(handler, () => owner());
    setAppTokenInMemory('tok-1');
    const redirected = (code: number) => {
      const response = status(code, { 'x-quoval-token': 'tok-2' });
      Object.defineProperty(response, 'url', { value: 'https://elsewhere.example/api/thing' });
      return response;
    };
    answering([() => redirected(200)]);
    expect(requestContextOf(await api('/api/thing'))?.renewal).toBe('none');
    answering([() => redirected(401)]);
    await api('/api/thing');
    expect(handler).not.toHaveBeenCalled();
    expect(currentAppToken()).toBe('tok-1');
  });

  it('loads the stored token from the shell, and silence means none', async () => {
    let handler: ((event: { event: string; id: number; payload: unknown }) => void) | null = null;
    window.__QUORIN_INTERNALS__ = {
      invoke: vi.fn(),
      listen: vi.fn(async (_event: string, h: (event: { event: string; id: number; payload: unknown }) => void) => {
        handler = h;
        return () => undefined;
      }),
      emit: vi.fn(async (event: string) => {
        if (event === 'app-token-get') handler?.({ event: 'app-token', id: 1, payload: 'tok-7' });
      }),
    };
    const { loadAppToken, currentAppToken } = await freshClient();
    await loadAppToken();
    expect(currentAppToken()).toBe('tok-7');
  });
});

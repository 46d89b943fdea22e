// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const ME = { steamId64: '76561198000000001', name: 'Алиса', avatar: null };

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
}

type Route = (url: string, init: RequestInit) => Response | Promise<Response>;

function serve(route: Route) {
  const calls: { url: string; init: RequestInit }[] = [];
  vi.stubGlobal('fetch', vi.fn(async (url: string, init: RequestInit) => {
    calls.push({ url, init });
    return route(url, init);
  }));
  return calls;
}

const meCalls = (calls: { url: string }[]) => calls.filter((call) => call.url === '/auth/me').length;

async function freshSession() {
  vi.resetModules();
  return import('./useSession');
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('load', () => {
  it('a first visit answered 401 is signed out at once, with no confirmation', async () => {
    const { useSession } = await freshSession();
    const calls = serve(() => json(401, { error: 'unauthorized' }));
    await useSession.getState().load();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(useSession.getState().status).toBe('out');
    expect(meCalls(calls)).toBe(1);
  });

  it('a device that had a session confirms a 401; a 200 among the rechecks restores it', async () => {
    localStorage.setItem('quoval_had_session', '1');
    const { useSession } = await freshSession();
    const answers = [json(401, {}), json(401, {}), json(200, ME)];
    const calls = serve(() => answers.shift() ?? json(200, ME));
    const loading = useSession.getState().load();
    await vi.advanceTimersByTimeAsync(1500);
    expect(meCalls(calls)).toBe(2);
    await vi.advanceTimersByTimeAsync(3000);
    await loading;
    expect(meCalls(calls)).toBe(3);
    expect(useSession.getState()).toMatchObject({ status: 'in', user: { name: 'Алиса' } });
    expect(localStorage.getItem('quoval_had_session')).toBe('1');
  });

  it('"session revoked" signs out at once', async () => {
    localStorage.setItem('quoval_had_session', '1');
    const { useSession } = await freshSession();
    const calls = serve(() => json(401, { error: 'session revoked' }));
    await useSession.getState().load();
    expect(useSession.getState().status).toBe('out');
    expect(meCalls(calls)).toBe(1);
    expect(localStorage.getItem('quoval_had_session')).toBeNull();
  });

  it('three failed loads mark the service silent; a later success clears it', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const { useSession } = await freshSession();
    let failing = true;
    serve(() => (failing ? json(500, {}) : json(200, ME)));
    await useSession.getState().load();
    await vi.advanceTimersByTimeAsync(3000);
    expect(useSession.getState().серверМолчит).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(useSession.getState()).toMatchObject({ серверМолчит: true, status: 'loading' });
    failing = false;
    await vi.advanceTimersByTimeAsync(40_000);
    expect(useSession.getState()).toMatchObject({ серверМолчит: false, status: 'in' });
  });

  it('a body that fails its schema is a failure, never a crash', async () => {
    const { useSession } = await freshSession();
    serve(() => new Response('<html>not json</html>', { status: 200 }));
    await useSession.getState().load();
    expect(useSession.getState().status).toBe('loading');
  });
});

describe('owner checks', () => {
  it('a profile save answered after sign-out reports the changed session and changes nothing', async () => {
    const { useSession, captureSessionOwner } = await freshSession();
    let releaseProfile!: () => void;
    serve((url) => {
      if (url === '/api/me/profile') {
        return new Promise((resolve) => (releaseProfile = () => resolve(json(200, { name: 'Другое имя' }))));
      }
      return json(200, ME);
    });
    await useSession.getState().load();
    const owner = captureSessionOwner();
    expect(owner()).toBe(true);
    const saving = useSession.getState().updateProfile({ displayName: 'Другое имя' });
    await vi.advanceTimersByTimeAsync(0);
    void useSession.getState().load({ fresh: true });
    releaseProfile();
    expect(await saving).toEqual({ ok: false, почему: 'Сеанс изменился. Откройте профиль заново.' });
    expect(owner()).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(useSession.getState().user?.name).toBe('Алиса');
  });

  it('ten 401 answers within 1.5 s cause exactly one revalidation', async () => {
    const { useSession } = await freshSession();
    serve((url) => (url === '/auth/me' ? json(200, ME) : json(401, {})));
    await useSession.getState().load();
    const calls = serve((url) => (url === '/auth/me' ? json(200, ME) : json(401, {})));
    const { api } = await import('../api/apiClient');
    const pending = Array.from({ length: 10 }, () => api('/api/me/settings'));
    await vi.advanceTimersByTimeAsync(2000);
    await Promise.all(pending);
    expect(meCalls(calls)).toBe(1);
    expect(useSession.getState().status).toBe('in');
  });
});

describe('delayed revalidation', () => {
  async function signedIn(linkUp: boolean) {
    localStorage.setItem('quoval_had_session', '1');
    const session = await freshSession();
    const { registerRealtimeProbe } = await import('./realtimeLink');
    registerRealtimeProbe(() => linkUp);
    serve(() => json(200, ME));
    await session.useSession.getState().load();
    return session;
  }

  it('while the gateway is up, a session refused for 10 s is asked about again 30 s later and kept', async () => {
    const { useSession, captureSessionOwner } = await signedIn(true);
    let refusing = true;
    const calls = serve(() => (refusing ? json(401, { error: 'unauthorized' }) : json(200, ME)));
    void useSession.getState().revalidate();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(meCalls(calls)).toBe(4);
    expect(useSession.getState().status).toBe('in');
    refusing = false;
    await vi.advanceTimersByTimeAsync(29_000);
    expect(meCalls(calls)).toBe(4);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(meCalls(calls)).toBe(5);
    expect(useSession.getState()).toMatchObject({ status: 'in', user: { name: 'Алиса' } });
    expect(captureSessionOwner()()).toBe(true);
  });

  it.each([
    ['without a realtime link at once', false, { error: 'unauthorized' }, 4],
    ['for "session revoked" at once', true, { error: 'session revoked' }, 1],
    ['after ten delayed revalidations', true, { error: 'unauthorized' }, 44],
  ])('a refused session is signed out %s', async (_, linkUp, body, asked) => {
    const { useSession } = await signedIn(linkUp);
    const calls = serve(() => json(401, body));
    void useSession.getState().revalidate();
    await vi.advanceTimersByTimeAsync(11 * 40_000);
    expect(useSession.getState().status).toBe('out');
    expect(meCalls(calls)).toBe(asked);
  });
});

describe('leaving', () => {
  async function signedIn() {
    const session = await freshSession();
    serve(() => json(200, ME));
    await session.useSession.getState().load();
    return session;
  }
  const saved = (...ids: string[]) => json(200, { accounts: ids.map((id) => ({ id, name: `имя ${id}` })) });

  it.each([
    ['a sixth account', null, ['a', 'b', 'c', 'd'], 'Можно сохранить не больше пяти учётных записей'],
    ['an account no longer saved', { id: 'z', name: 'Зоя' }, ['a'], 'Эта учётная запись больше не сохранена — войдите в неё заново'],
  ])('switching to %s is refused before anything is signed out', async (_, target, ids, text) => {
    const { useSession, captureSessionOwner } = await signedIn();
    const calls = serve((url) => (url === '/auth/accounts/list' ? saved(...ids) : json(200, ME)));
    expect(await useSession.getState().switchAccount(target)).toBe(text);
    expect(calls.map((call) => call.url)).toEqual(['/auth/accounts/list']);
    expect(useSession.getState()).toMatchObject({ status: 'in', выходим: false, переключаемНа: null });
    expect(captureSessionOwner()()).toBe(true);
  });

  it('a switch answered 409 signs out here and keeps its text for the page after the reload', async () => {
    const { useSession, captureSessionOwner } = await signedIn();
    const owner = captureSessionOwner();
    serve((url) => (url === '/auth/accounts/list' ? saved('b') : url === '/auth/accounts/switch' ? json(409, {}) : json(200, ME)));
    const switching = useSession.getState().switchAccount({ id: 'b', name: 'Борис' });
    await vi.advanceTimersByTimeAsync(4000);
    expect(await switching).toBe('Можно сохранить не больше пяти учётных записей');
    expect(sessionStorage.getItem('quoval_account_switch_fail')).toBe('Можно сохранить не больше пяти учётных записей');
    expect(useSession.getState()).toMatchObject({ выходим: true, переключаемНа: 'Борис' });
    expect(owner()).toBe(false);
  });

  it('a logout while the service does not answer still ends signed out, its requests waited for 3 s at most', async () => {
    const { useSession, captureSessionOwner } = await signedIn();
    const owner = captureSessionOwner();
    serve(() => new Promise<Response>(() => undefined));
    let done = false;
    void useSession.getState().logout().then(() => (done = true));
    expect(owner()).toBe(false);
    await vi.advanceTimersByTimeAsync(2900);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(600);
    expect(done).toBe(true);
    expect(useSession.getState()).toMatchObject({ user: null, status: 'out' });
  });
});

describe('meRecordParser', () => {
  it('keeps the record when one field fails and names it', async () => {
    const { meRecordParser } = await import('./meRecord');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const record = meRecordParser({ ...ME, mutes: { a: 5 }, reads: { a: '1' }, extra: { kept: true } });
    expect(record).toMatchObject({ steamId64: ME.steamId64, reads: { a: '1' }, extra: { kept: true }, status: 'offline' });
    expect(record).not.toHaveProperty('mutes');
    expect(warn).toHaveBeenCalledWith('[quoval] /auth/me: непрочитанные поля выпали: mutes');
  });

  it.each([
    [18.6, 19],
    [11.6, 12],
    [25, undefined],
  ])('a chat font size of %d is kept as %s', async (chatFontPx, kept) => {
    const { meRecordParser } = await import('./meRecord');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(meRecordParser({ ...ME, settings: { chatFontPx, theme: 'onyx' } })?.settings).toEqual(kept === undefined ? { theme: 'onyx' } : { chatFontPx: kept, theme: 'onyx' });
  });

  it.each([null, [], 'x', { name: 'no id' }, { steamId64: 5, name: 'x' }])('refuses %j', async (value) => {
    const { meRecordParser } = await import('./meRecord');
    expect(meRecordParser(value)).toBeNull();
  });
});

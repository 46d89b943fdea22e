// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://quorin.localhost/index.html"}
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../bridge/fakeShellForTests';
import { storeShellAuth, vaultState } from '../bridge/shellVault';
import { accountRequest, switchToAccount } from './accounts';
import { takeRememberedPlace } from './placeMemory';

let shell: FakeShell;
const stores = () => shell.emitted.filter((entry) => entry.event === 'app-auth-store').map((entry) => entry.payload as { n: number });
const reply = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

beforeEach(() => {
  shell = installFakeShell();
  localStorage.clear();
});

afterEach(() => {
  shell.remove();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the shell vault', () => {
  it('answers each of two stores in flight by its own number only', async () => {
    const first = storeShellAuth({ vault: 'v1' });
    const second = storeShellAuth({ token: 't2' });
    await vi.waitFor(() => expect(stores()).toHaveLength(2));
    const [a, b] = stores();
    shell.fire('app-auth-stored', { n: b.n + 100, ok: true });
    shell.fire('app-auth-stored', { n: b.n, ok: false });
    shell.fire('app-auth-stored', { n: a.n, ok: true });
    expect(await first).toBe(true);
    expect(await second).toBe(false);
  });

  it('takes the new vault at once and gives up after 5 s without an answer', async () => {
    vi.useFakeTimers();
    const stored = storeShellAuth({ vault: 'новый' });
    expect(vaultState()).toEqual({ known: true, vault: 'новый' });
    await vi.advanceTimersByTimeAsync(5000);
    expect(await stored).toBe(false);
  });

  it('attaches the vault to account requests and stores the one the service returns', async () => {
    const fetched = vi.fn(async () => reply(200, { accounts: [], vault: 'от-сервиса' }));
    vi.stubGlobal('fetch', fetched);
    // The vault counts from the store on, whatever the shell answers later.
    vi.useFakeTimers();
    void storeShellAuth({ vault: 'старый' });
    const pending = accountRequest('/auth/accounts/list', {});
    // The shell never answers the store of the returned vault: it gives up after 5 s.
    await vi.advanceTimersByTimeAsync(5000);
    const answer = await pending;
    expect(JSON.parse(String(((fetched.mock.calls[0] as unknown[])[1] as RequestInit).body))).toEqual({ vault: 'старый' });
    expect(answer.status).toBe(200);
    expect(vaultState().vault).toBe('от-сервиса');
  });

  it('refuses a 2xx answer without JSON', async () => {
    void storeShellAuth({ vault: 'v' });
    vi.stubGlobal('fetch', vi.fn(async () => new Response('<html>', { status: 200 })));
    await expect(accountRequest('/auth/accounts/list', {})).rejects.toThrow('account-reply-broken');
  });
});

describe('account operations in the shell', () => {
  it('retries a switch through two 503s with one operation id', async () => {
    vi.useFakeTimers();
    void storeShellAuth({ vault: 'v' });
    const answers = [reply(503, { error: 'busy' }), reply(503, { error: 'busy' }), reply(200, { ok: true, token: 't' })];
    const fetched = vi.fn(async () => answers.shift()!);
    vi.stubGlobal('fetch', fetched);
    const switched = switchToAccount('a2');
    await vi.advanceTimersByTimeAsync(2000);
    expect((await switched).status).toBe(200);
    const ops = fetched.mock.calls.map((call) => JSON.parse(String(((call as unknown[])[1] as RequestInit).body)).op);
    expect(ops).toHaveLength(3);
    expect(new Set(ops).size).toBe(1);
    expect(typeof ops[0]).toBe('string');
  });
});

describe('the place before sign-in', () => {
  const now = 10_000_000;
  it.each([
    { name: 'over 512 characters', entry: { guildId: 'g1', channelId: 'c'.repeat(480), когда: now } },
    { name: 'an hour and a millisecond old', entry: { guildId: 'g1', channelId: 'c1', когда: now - 3_600_001 } },
    { name: 'dated in the future', entry: { guildId: 'g1', channelId: 'c1', когда: now + 1 } },
    { name: 'a message place without its channel', entry: { guildId: 'g1', messageId: 'm1', когда: now } },
  ])('ignores and removes one $name', ({ entry }) => {
    localStorage.setItem('quoval.placeBeforeLogin', JSON.stringify(entry));
    expect(takeRememberedPlace(now)).toBeNull();
    expect(localStorage.getItem('quoval.placeBeforeLogin')).toBeNull();
  });

  it('takes a place exactly an hour old', () => {
    localStorage.setItem('quoval.placeBeforeLogin', JSON.stringify({ guildId: 'g1', channelId: 'c1', когда: now - 3_600_000 }));
    expect(takeRememberedPlace(now)).toEqual({ guildId: 'g1', channelId: 'c1' });
  });
});

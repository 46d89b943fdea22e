// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

async function fresh() {
  vi.resetModules();
  const calls: { url: string; headers: Record<string, string> }[] = [];
  const answers: Response[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      calls.push({ url, headers: init.headers as Record<string, string> });
      return answers.shift() ?? new Response('{}', { status: 200 });
    }),
  );
  const grant = await import('./adminGrant');
  const { api } = await import('./apiClient');
  return { ...grant, api, calls, answers };
}

const sent = (call: { headers: Record<string, string> }) => call.headers['X-QUORIN-Admin-MFA'] ?? null;

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('the staff grant', () => {
  it('goes only to the console paths of the base it was issued for', async () => {
    const { api, calls, holdAdminGrant, adminGrantState } = await fresh();
    holdAdminGrant('g-1', '/', Date.now() + 60_000);
    expect(adminGrantState()).toMatchObject({ ready: true, reason: null });
    await api('/api/admin/users');
    await api('/api/me/settings');
    await api('/api/adminx');
    expect(calls.map(sent)).toEqual(['g-1', null, null]);
  });

  it.each([
    ['another base', 'https://other.example', 60_000, 'admin-mfa-required'],
    ['an expired grant', '/', -1, 'admin-mfa-expired'],
  ])('is dropped for %s', async (_, base, life, reason) => {
    const { api, calls, holdAdminGrant, adminGrantState } = await fresh();
    holdAdminGrant('g-1', base, Date.now() + life);
    await api('/api/admin/users');
    expect([sent(calls[0]), adminGrantState()]).toEqual([null, { ready: false, expiresAt: 0, reason }]);
  });

  it('empties itself when its time runs out', async () => {
    vi.useFakeTimers();
    const { holdAdminGrant, adminGrantState, subscribeAdminGrant } = await fresh();
    const seen: unknown[] = [];
    subscribeAdminGrant((state) => seen.push(state.reason));
    holdAdminGrant('g-1', '/', Date.now() + 1000);
    vi.advanceTimersByTime(1000);
    expect([adminGrantState().ready, seen]).toEqual([false, [null, 'admin-mfa-expired']]);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { useSession } from '../session/useSession';
import { rest, useRestStub } from './restStubForTests';
import { firstLoad } from './sessionDuties';

useRestStub();

describe('the first load', () => {
  it.each([
    { signedOut: false, apart: true },
    { signedOut: true, apart: false },
  ])('loads the slices apart only when the bootstrap failed within the session (signed out: $signedOut)', async ({ signedOut, apart }) => {
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const inner = globalThis.fetch;
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init?: RequestInit) => {
        if (url.startsWith('/api/me/bootstrap')) await gate;
        return inner(url, init);
      }),
    );
    rest.answer = (url) => (url.startsWith('/api/me/bootstrap') ? { status: 500, body: { error: 'x' } } : { status: 200, body: [] });
    const loading = firstLoad();
    await vi.advanceTimersByTimeAsync(0);
    if (signedOut) useSession.setState({ status: 'out', user: null });
    release();
    await loading;
    expect(rest.fetches.some((call) => call.url === '/api/guilds')).toBe(apart);
  });
});

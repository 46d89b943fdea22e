// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { downloadOffer, visitorSystem } from './downloadCard';
import { afterPage, pagingLabel } from './incomingPaging';
import { forgetSteamFriends, loadSteamFriends } from './steamFriends';
import type { RequestOutcome } from '../../services/api/apiClient';

describe('the desktop download of the home sidebar', () => {
  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_1)', 'macos'],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8)', 'other'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'linux'],
    ['Mozilla/5.0 (X11; CrOS x86_64 15633.69.0)', 'linux'],
    ['curl/8.0', 'other'],
  ])('%s is %s', (agent, system) => {
    expect(visitorSystem(agent)).toBe(system);
  });

  it('offers the build of the system, or names the systems there are builds for', () => {
    expect(downloadOffer('Mozilla/5.0 (Windows NT 10.0)')).toEqual({ kind: 'build', system: 'Windows', href: `${location.origin}/download/QUORIN-setup.exe` });
    expect(downloadOffer('Mozilla/5.0 (X11; Linux x86_64)')).toEqual({ kind: 'none', supported: 'Windows и macOS' });
  });
});

describe('paging older incoming requests', () => {
  const outcome = (status: number, ждатьМс = 0) => ({ status, ждатьМс }) as RequestOutcome;
  it.each([
    [{ kind: 'loaded', added: 3 } as const, 'Показать ещё — 5', 'Загружено ещё 3', 0],
    [{ kind: 'busy' } as const, 'Предыдущее чтение ещё завершается. Повторить — 5', null, 0],
    [{ kind: 'refused', outcome: outcome(429, 30_000) } as const, 'Заявки не загрузились. Повторить — 5', null, 30_000],
    [{ kind: 'refused', outcome: outcome(403) } as const, 'Заявки не загрузились. Повторить — 5', null, 0],
    [{ kind: 'stale' } as const, 'Заявки не загрузились. Повторить — 5', null, 0],
    [{ kind: 'failed' } as const, 'Часть заявок не загрузилась. Повторить — 5', null, 0],
  ])('%o', (result, label, said, held) => {
    const next = afterPage(result, 1000);
    expect(pagingLabel(next.paging, 5)).toBe(label);
    expect(next.said).toBe(said);
    expect(next.paging.kind === 'error' ? next.paging.until - 1000 : 0).toBe(held);
  });

  it('reads "Загружаю…" while a page is on its way', () => {
    expect(pagingLabel({ kind: 'loading' }, 5)).toBe('Загружаю…');
  });
});

describe('Steam friends', () => {
  afterEach(() => {
    forgetSteamFriends();
    vi.unstubAllGlobals();
  });
  const answer = (status: number, body: unknown) => vi.fn(async () => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } }));

  it('keeps an answer for five minutes, and never keeps a busy Steam', async () => {
    const fetch = answer(200, { available: true, friends: [{ steamId64: '76561198000000002', name: 'Борис', relation: 'add' }] });
    vi.stubGlobal('fetch', fetch);
    expect(await loadSteamFriends(0)).toMatchObject({ kind: 'list', friends: [{ name: 'Борис' }] });
    await loadSteamFriends(4 * 60_000);
    expect(fetch).toHaveBeenCalledTimes(1);
    await loadSteamFriends(5 * 60_000);
    expect(fetch).toHaveBeenCalledTimes(2);

    forgetSteamFriends();
    vi.stubGlobal('fetch', answer(503, { error: 'steam-busy' }));
    expect(await loadSteamFriends(0)).toEqual({ kind: 'busy' });
    vi.stubGlobal('fetch', answer(200, { available: false }));
    expect(await loadSteamFriends(1)).toEqual({ kind: 'closed' });
  });

  it('a reply that is not the expected record is a failure, not an empty list', async () => {
    vi.stubGlobal('fetch', answer(200, { friends: 'nope' }));
    expect(await loadSteamFriends(0)).toMatchObject({ kind: 'failed' });
  });
});

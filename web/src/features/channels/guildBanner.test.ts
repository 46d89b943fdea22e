// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import { BANNERS_KEY, forgetHeaders, headerAgrees, loadHeader, retryWaitMs, storedBanners, withBannerPath, type GuildHeaderRecord } from './guildBanner';

const BANNER = '/uploads/0123456789abcdef0123456789abcdef.webp';
const guild = { id: 'g1', level: 'буст 2', boosts: 9, boostRevision: '4' };
const header = (extra: Partial<GuildHeaderRecord> = {}): GuildHeaderRecord => ({ id: 'g1', banner: BANNER, animatedBanner: null, bannerColor: null, level: 'буст 2', revision: 3, boostRevision: '4', boosts: 9, ...extra });
const always = () => true;

describe('banner paths kept on the device', () => {
  it('moves a server to the newest place and pushes the oldest out at the 201st', () => {
    let stored: Record<string, string> = {};
    for (let index = 0; index < 200; index += 1) stored = withBannerPath(stored, `g${index}`, `/p${index}`);
    stored = withBannerPath(stored, 'g0', '/p0-new');
    stored = withBannerPath(stored, 'g200', '/p200');
    expect(Object.keys(stored)).toHaveLength(200);
    expect(stored.g1).toBeUndefined();
    expect(Object.keys(stored).slice(-2)).toEqual(['g0', 'g200']);
    expect(withBannerPath(stored, 'g0', null).g0).toBeUndefined();
  });

  it('reads a damaged store as empty, and keeps only the service’s own picture paths', () => {
    localStorage.setItem(BANNERS_KEY, '[1,2]');
    expect(storedBanners()).toEqual({});
    const own = `/uploads/${'a'.repeat(32)}.webp`;
    localStorage.setItem(BANNERS_KEY, JSON.stringify({ g1: own, g2: 7, g3: 'https://elsewhere.example/b.webp', g4: '/a' }));
    expect(storedBanners()).toEqual({ g1: own });
  });
});

describe('header records against the server record', () => {
  it.each([
    ['a matching record', header(), undefined, true],
    ['another level', header({ level: 'буст 1' }), undefined, false],
    ['another boost revision', header({ boostRevision: '5' }), undefined, false],
    ['another boost count', header({ boosts: 10 }), undefined, false],
    ['another server', header({ id: 'g2' }), undefined, false],
    ['an older revision than the held one', header({ revision: 2 }), header(), false],
    ['a newer revision', header({ revision: 4 }), header(), true],
  ])('%s', (_name, incoming, held, expected) => {
    expect(headerAgrees(guild, held, incoming)).toBe(expected);
  });

  it('waits as the reply asks, else the client, else a second, at most ten seconds plus the spread', () => {
    expect(retryWaitMs({ отказ: { retryAfterMs: 2500 }, ждатьМс: 9000 }, 0)).toBe(2500);
    expect(retryWaitMs({ отказ: null, ждатьМс: 4000 }, 0.5)).toBe(4500);
    expect(retryWaitMs({ отказ: null, ждатьМс: 0 }, 0)).toBe(1000);
    expect(retryWaitMs({ отказ: { retryAfterMs: 60_000 }, ждатьМс: 0 }, 1)).toBe(11_000);
  });
});

describe('reading the header', () => {
  setupRestStub();
  beforeEach(() => {
    forgetHeaders();
    localStorage.clear();
  });
  const reads = () => rest.fetches.filter((fetch) => fetch.url.includes('/profile?surface=header')).length;

  it('keeps an accepted banner, answers from memory within a minute and strips keys it does not know', async () => {
    rest.answer = () => ({ status: 200, body: { header: { ...header(), extra: 'x' } } });
    expect(await loadHeader(guild, ME, always)).toMatchObject({ banner: BANNER });
    expect(storedBanners()).toEqual({ g1: BANNER });
    expect(await loadHeader(guild, ME, always)).toMatchObject({ banner: BANNER });
    expect(reads()).toBe(1);
  });

  it('retries a 429 twice at most, then gives up silently', async () => {
    rest.answer = () => ({ status: 429, body: { retryAfterMs: 100 } });
    const loading = loadHeader(guild, ME, always, () => 0);
    await vi.runAllTimersAsync();
    expect(await loading).toBeNull();
    expect(reads()).toBe(3);
    expect(storedBanners()).toEqual({});
  });

  it('ignores a record whose level disagrees with the server record', async () => {
    rest.answer = () => ({ status: 200, body: { header: header({ level: 'буст 3' }) } });
    expect(await loadHeader(guild, ME, always)).toBeNull();
    expect(storedBanners()).toEqual({});
  });
});

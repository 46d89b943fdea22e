// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const sent: { path: string; file: File }[] = [];
const answer = vi.hoisted(() => ({ status: 200, url: '/m/0123456789abcdef0123456789abcdef.webp' as unknown, current: true }));
vi.mock('../api/apiClient', () => ({
  запрос: async (path: string, init: RequestInit) => {
    sent.push({ path, file: (init.body as FormData).get('file') as File });
    return { ok: answer.status >= 200 && answer.status < 400, status: answer.status, json: async () => ({ url: answer.url }) };
  },
}));
vi.mock('../session/useSession', () => ({ captureSessionOwner: () => () => answer.current }));

const { cacheIcon, iconReason, uploadIcon, useGameIcons } = await import('./gameIcons');

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const encode = vi.fn(async () => new Blob([new Uint8Array([137, 80, 78, 71])], { type: 'image/png' }));

beforeEach(() => {
  sent.length = 0;
  Object.assign(answer, { status: 200, url: '/m/0123456789abcdef0123456789abcdef.webp', current: true });
  useGameIcons.setState({ images: {}, urls: {}, states: {} });
});
afterEach(() => localStorage.clear());

describe('game icons', () => {
  it('refuses an SVG picture, so nothing is uploaded for it', async () => {
    cacheIcon('a.exe', 'data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=');
    expect(useGameIcons.getState().images).toEqual({});
    expect(await uploadIcon('a.exe', 0, encode)).toBe(false);
    expect(iconReason('a.exe')).toBe('окно ещё не отдало значок');
    expect(sent).toEqual([]);
  });

  it('uploads a JPEG re-drawn as PNG under the game’s name and keeps the address', async () => {
    cacheIcon('b.exe', 'data:image/jpeg;base64,/9j/4AAQ');
    expect(await uploadIcon('b.exe', 0, encode)).toBe(true);
    expect(sent[0].path).toBe('/api/upload?для=витрина');
    expect([sent[0].file.name, sent[0].file.type]).toEqual(['b.exe.png', 'image/png']);
    expect(useGameIcons.getState().urls['b.exe']).toBe(answer.url);
    expect(JSON.parse(localStorage.getItem('quoval_game_icon_urls') ?? '{}')['b.exe']).toBe(answer.url);
  });

  it.each([
    [{ status: 500 }, 'наш ввоз отказал (500)'],
    [{ status: 0 }, 'нет связи — попробуем ещё раз'],
    [{ url: 'https://elsewhere.example/x.png' }, 'ввоз ответил адресом не того вида'],
  ])('a failed upload (%j) says why', async (change, reason) => {
    Object.assign(answer, change);
    const exe = `c${reason.length}.exe`;
    cacheIcon(exe, PNG);
    expect(await uploadIcon(exe, 0, encode)).toBe(false);
    expect(iconReason(exe)).toBe(reason);
  });

  it('stores no address once the account changed during the upload', async () => {
    cacheIcon('d.exe', PNG);
    answer.current = false;
    expect(await uploadIcon('d.exe', 0, encode)).toBe(false);
    expect(useGameIcons.getState().urls).toEqual({});
  });

  it('spaces retries 5 s, 20 s, 60 s, then 300 s apart, and a new picture starts over', async () => {
    answer.status = 503;
    cacheIcon('e.exe', PNG);
    const tries = [0, 4_999, 5_000, 24_999, 25_000, 85_000, 385_000];
    const made = [];
    for (const at of tries) {
      const before = sent.length;
      await uploadIcon('e.exe', at, encode);
      made.push(sent.length > before);
    }
    expect(made).toEqual([true, false, true, false, true, true, true]);
    cacheIcon('e.exe', 'data:image/webp;base64,UklGRg==');
    await uploadIcon('e.exe', 385_001, encode);
    expect(sent).toHaveLength(6);
  });

  it('keeps at most 40 pictures, dropping the oldest', () => {
    for (let i = 0; i < 41; i += 1) cacheIcon(`g${i}.exe`, PNG);
    const keys = Object.keys(useGameIcons.getState().images);
    expect(keys).toHaveLength(40);
    expect(keys).not.toContain('g0.exe');
  });
});

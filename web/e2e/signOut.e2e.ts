import { beforeEach, describe, expect, it } from 'vitest';
import { control, freshSignedIn, useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  await freshSignedIn(h);
  await h.page.locator('main[data-app="quorin"]').waitFor();
});

describe('sign-out', () => {
  it('wipes the per-account keys, keeps the device preferences and lands on the sign-in page', async () => {
    const { page, service } = h;
    await page.evaluate(() => {
      localStorage.setItem('quoval_тема', 'onyx');
      localStorage.setItem('boot-tip', '3');
      localStorage.setItem('quoval_unread', '{"c1":3}');
      localStorage.setItem('quoval_drafts', '{"c1":"черновик"}');
      localStorage.setItem('quoval_ptt_key', 'KeyV');
      localStorage.setItem('quoval_audio_ns', 'rnnoise');
      localStorage.setItem('quoval.emoji.recent', '["😀"]');
      localStorage.setItem('quoval_friend_requests_seen:76561198000000001', 'x');
      localStorage.setItem('quoval_game_activity', '{"enabled":true,"games":["cs2"]}');
    });
    await page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await page.getByRole('button', { name: 'Выйти' }).click();
    await page.waitForURL(`${service.origin}/login`);
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
    const stored = await page.evaluate(() => ({ ...localStorage }));
    expect(stored).toMatchObject({
      quoval_тема: 'onyx',
      quoval_unread: '{}',
      quoval_drafts: '{}',
      quoval_outbox: 'null',
      quoval_game_activity: '{"enabled":true}',
    });
    for (const gone of ['quoval_ptt_key', 'quoval_audio_ns', 'quoval.emoji.recent', 'quoval_had_session', 'quoval_friend_requests_seen:76561198000000001']) {
      expect(stored, gone).not.toHaveProperty(gone);
    }
    expect(service.state.log.some((entry) => entry.path === '/auth/logout')).toBe(true);
    const me = await page.evaluate(() => fetch('/auth/me').then((response) => response.status));
    expect(me).toBe(401);
  });

  it('an answer that arrives after the session ended is dropped', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/g1/c1`);
    await page.locator('main[data-app="quorin"]').waitFor();
    await control(service, 'script', { method: 'PATCH', path: '/api/me/profile', delayMs: 1500, passThrough: true });
    await control(service, 'script', { method: 'GET', path: '/auth/me', status: 401, body: { error: 'session revoked' } });
    const result = await page.evaluate(async () => {
      type Store = { getState(): { updateProfile(c: object): Promise<unknown>; revalidate(): Promise<void> } };
      const session = (window as unknown as { __quoval: { session: Store } }).__quoval.session;
      const saving = session.getState().updateProfile({ displayName: 'Поздняя Алиса' });
      await new Promise((resolve) => setTimeout(resolve, 200));
      await session.getState().revalidate();
      return saving;
    });
    expect(result).toEqual({ ok: false, почему: 'Сеанс изменился. Откройте профиль заново.' });
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/channels/g1/c1');
    expect(await page.locator('main[data-app="quorin"]').count()).toBe(0);
    // The service did take the change: only the page dropped the late answer.
    const onService = await page.evaluate(() => fetch('/auth/me').then((response) => response.json()));
    expect(onService.name).toBe('Поздняя Алиса');
  });
});

// Signed-out visitors on invite and profile links, the Steam consent step and the saved accounts.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { control, signInByMail, useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  h.service.state.reset();
  await h.context.clearCookies();
  await h.page.goto(`${h.service.origin}/login`);
  await h.page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
});

const frame = () => h.page.locator('main[data-app="quorin"]');

function addGuild(): void {
  h.service.state.guilds.set('900000000000000001', { id: '900000000000000001', name: 'Курилка', online: 2, members: new Set(['76561198000000002', '76561198000000003', '76561198000000004']) });
  h.service.state.invites.set('AbCd1234', { guildId: '900000000000000001' });
}

describe('guest invite page', () => {
  it('shows the card, leads through sign-in and opens the landing over the frame with the address reset', async () => {
    const { page, service } = h;
    addGuild();
    await page.goto(`${service.origin}/invite/AbCd1234`);
    await page.getByRole('heading', { name: 'Курилка' }).waitFor();
    expect(await page.locator('.invite-counts').textContent()).toBe('2 в сети3 участника');
    await page.getByRole('link', { name: 'Войти, чтобы присоединиться' }).click();
    await page.waitForURL(/\/login\?continue=%2Finvite%2FAbCd1234$/);
    await page.getByText('После входа вернём вас к приглашению на сервер.').waitFor();
    await signInByMail(page, 'alice', 'пароль-алисы');
    await frame().waitFor();
    const dialog = page.getByRole('dialog', { name: 'Приглашение на сервер' });
    await dialog.getByRole('heading', { name: 'Курилка' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/');
    await dialog.getByRole('button', { name: 'Присоединиться' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(service.state.guilds.get('900000000000000001')?.members.has('76561198000000001')).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('quoval.invite'))).toBeNull();
  });

  it('the landing names the server a remembered link invites to', async () => {
    const { page, service } = h;
    addGuild();
    service.state.guilds.get('900000000000000001')!.badge = 'партнёр';
    onTestFinished(async () => {
      await page.emulateMedia({ colorScheme: null });
      await page.setViewportSize({ width: 1280, height: 800 });
    });
    await page.goto(`${service.origin}/invite/AbCd1234`);
    await page.getByRole('heading', { name: 'Курилка' }).waitFor();
    await page.goto(`${service.origin}/`);
    const banner = page.getByRole('complementary', { name: 'Приглашение' });
    await banner.waitFor();
    expect(await banner.textContent()).toBe('КВас пригласили вКурилка 3 участника');
    const shots = resolve(__dirname, '../../build/shots');
    await mkdir(shots, { recursive: true });
    for (const [width, colorScheme] of [[1280, 'dark'], [1280, 'light'], [375, 'dark']] as const) {
      await page.setViewportSize({ width, height: 700 });
      await page.emulateMedia({ colorScheme });
      await page.screenshot({ path: `${shots}/landing-invite-banner-${colorScheme}-${width}.png` });
    }
  });

  it('a link remembered 25 hours ago opens nothing after sign-in, while one of an hour ago does', async () => {
    const { page, service } = h;
    // The page decides on a remembered link as the session turns signed in, before the gateway is up.
    for (const [hours, opens] of [[25, false], [1, true]] as const) {
      service.state.reset();
      addGuild();
      await h.context.clearCookies();
      await page.goto(`${service.origin}/login`);
      await page.evaluate((когда) => localStorage.setItem('quoval.invite', JSON.stringify({ код: 'AbCd1234', вид: 'сервер', когда })), Date.now() - hours * 3_600_000);
      await signInByMail(page, 'alice', 'пароль-алисы');
      await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
      const dialog = page.getByRole('dialog', { name: 'Приглашение на сервер' });
      if (opens) await dialog.getByRole('heading', { name: 'Курилка' }).waitFor();
      else expect(await dialog.count()).toBe(0);
    }
  });

  it('a dead link says so and offers no retry', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/invite/Zz999999`);
    await page.getByRole('heading', { name: 'Приглашение недействительно' }).waitFor();
    expect(await page.getByRole('alert').textContent()).toContain('Сейчас по этой ссылке не войти. Возможно, вход на сервер закрыт');
    expect(await page.getByRole('button', { name: 'Повторить' }).count()).toBe(0);
  });

  it('a failed look-up can be retried', async () => {
    const { page, service } = h;
    addGuild();
    await control(service, 'script', { path: '/api/invite-preview/AbCd1234', status: 500, body: { error: 'internal' }, times: 1 });
    await page.goto(`${service.origin}/invite/AbCd1234`);
    await page.getByRole('heading', { name: 'Не удалось открыть приглашение' }).waitFor();
    expect(await page.getByRole('alert').textContent()).toContain('Не удалось проверить ссылку. ');
    await page.getByRole('button', { name: 'Повторить' }).click();
    await page.getByRole('heading', { name: 'Курилка' }).waitFor();
  });
});

describe('guest profile page', () => {
  it('names the person and remembers the profile on the way to sign-in', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/u/76561198000000002`);
    await page.getByRole('heading', { name: 'Борис' }).waitFor();
    await page.getByRole('link', { name: 'Войти и открыть профиль' }).click();
    await page.waitForURL(/\/login\?continue=%2Fu%2F76561198000000002$/);
    await page.getByText('После входа откроем профиль по ссылке.').waitFor();
    expect(await page.evaluate(() => JSON.parse(sessionStorage.getItem('quoval.profileBeforeLogin') ?? '{}').id)).toBe('76561198000000002');
    await signInByMail(page, 'alice', 'пароль-алисы');
    await frame().waitFor();
    const opened = () =>
      page.evaluate(() => {
        const handle = (window as unknown as { __quoval?: { store?: { useApp: { getState(): { profile: { steamId64: string } | null } } } } }).__quoval;
        return handle?.store?.useApp.getState().profile?.steamId64 ?? null;
      });
    await expect.poll(opened).toBe('76561198000000002');
    expect(await page.evaluate(() => sessionStorage.getItem('quoval.profileBeforeLogin') ?? localStorage.getItem('quoval.profileBeforeLogin'))).toBeNull();
  });

  it('an unknown account still offers the way in', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/u/76561198999999999`);
    await page.getByRole('heading', { name: 'Откройте профиль в QUORIN' }).waitFor();
    await page.getByRole('link', { name: 'Не сейчас' }).click();
    await page.waitForURL(`${service.origin}/`);
  });
});

describe('Steam consent', () => {
  const pending = { steamId64: '76561198000000077', name: 'Гордей', isNew: true, view: 'v1', pendingRef: 'ref-1' };

  it('a new account accepts, solves the asked proof of work and is signed in', async () => {
    const { page, service } = h;
    service.state.steamPending = { ...pending };
    service.state.config.consentCaptcha = true;
    await page.goto(`${service.origin}/login?consent=1`);
    await page.getByRole('heading', { name: 'Остался один шаг' }).waitFor();
    await page.getByText('Профиль Steam подтверждён').waitFor();
    await page.getByText('Возраст и уровень профиля Steam.').waitFor();
    const create = page.getByRole('button', { name: 'Создать аккаунт' });
    expect(await create.isDisabled()).toBe(true);
    await page.getByRole('checkbox').check();
    await create.click();
    await frame().waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Гордей');
    expect(service.state.log.filter((entry) => entry.path === '/auth/steam/consent')).toHaveLength(2);
  });

  it('an expired request reads as such; cancelling leaves the step', async () => {
    const { page, service } = h;
    service.state.steamPending = { ...pending, isNew: false };
    await page.goto(`${service.origin}/login?consent=1`);
    await page.getByRole('heading', { name: 'Нужно ваше согласие' }).waitFor();
    service.state.steamPending = { ...pending, isNew: false, pendingRef: 'other' };
    await page.getByRole('checkbox').check();
    await page.getByRole('button', { name: 'Продолжить' }).click();
    await page.getByText('Запрос согласия устарел').waitFor();
    service.state.steamPending = { ...pending, isNew: false };
    await page.getByRole('button', { name: 'Отмена' }).click();
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
    expect(new URL(page.url()).search).toBe('');
  });

  it('without a pending sign-in the step is left at once', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/login?consent=1`);
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
  });
});

describe('saved accounts', () => {
  it('are listed first and sign in without a password; a gone one is refused', async () => {
    const { page, service } = h;
    service.state.savedAccounts.push('76561198000000001', '76561198000000002');
    await page.evaluate(() => localStorage.setItem('quoval_accounts_saved', '1'));
    await page.goto(`${service.origin}/login`);
    await page.getByRole('heading', { name: 'Выберите учётную запись' }).waitFor();
    service.state.savedAccounts.splice(1, 1);
    await page.getByRole('button', { name: 'Войти как Борис' }).click();
    await page.getByText('Эта учётная запись больше не сохранена — войдите в неё заново').waitFor();
    expect(await page.getByRole('button', { name: 'Войти как Борис' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Войти как Алиса' }).click();
    await frame().waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Алиса');
  });

  it('another account goes to the methods, and back again', async () => {
    const { page, service } = h;
    service.state.savedAccounts.push('76561198000000001');
    await page.evaluate(() => localStorage.setItem('quoval_accounts_saved', '1'));
    await page.goto(`${service.origin}/login`);
    await page.getByRole('button', { name: 'Добавить учётную запись' }).click();
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
    await page.getByRole('button', { name: '← Назад к сохранённым учётным записям' }).click();
    await page.getByRole('heading', { name: 'Выберите учётную запись' }).waitFor();
  });
});

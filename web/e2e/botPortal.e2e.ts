// The developer portal in the browser: applications up to the limit, the token shown once and
// gone the moment a reset starts, the events address refused or taken after a signed ping that a
// real HTTPS receiver answers, and the catalogue's requirements; screenshots in both themes.
import { createHmac } from 'node:crypto';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import type { Page, Route } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { startEventReceiver } from '../../tools/stand-service/test/eventReceiver.js';
import { freshLoginPage, signInByMail, useHarness } from './harness';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-portal-shots');
const ALICE = '76561198000000001';
const h = useHarness();
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
type StandApps = { botApps: Map<string, { name: string; icon: string | null }>; accounts: Map<string, { bots?: boolean }> };
const stand = () => h.service.state as unknown as StandApps;

async function shots(page: Page, file: string) {
  for (const theme of ['ash', 'light']) {
    await page.evaluate((name) => document.documentElement.setAttribute('data-тема', name), theme);
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
    await page.screenshot({ path: join(SHOTS, `${file}-${theme}.png`) });
  }
}

const createApps = (page: Page, count: number) =>
  page.evaluate(async (n) => {
    for (let index = 0; index < n; index += 1) {
      const answer = await fetch('/api/bot-platform/apps', { method: 'POST', headers: { 'content-type': 'application/json', 'x-quorin-bot-portal': '1' }, body: JSON.stringify({ name: `Бот ${index + 1}` }) });
      if (answer.status !== 201) throw new Error(`create ${answer.status}`);
    }
  }, count);

describe('the developer portal', () => {
  it('walks an application from creation to the catalogue', async () => {
    const page = h.page;
    await page.setViewportSize({ width: 1280, height: 860 });
    await freshLoginPage(h);
    stand().accounts.get(ALICE)!.bots = true;
    await signInByMail(page, 'alice', 'пароль-алисы');
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await createApps(page, 19);
    const guild = '930000000000000001';
    const channel = (id: string, name: string, type: string, position: number) => ({ id, guildId: guild, categoryId: null, type, name, position, topic: null });
    h.service.state.guilds.set(guild, { id: guild, name: 'Общий сбор', ownerId: ALICE, online: 1, members: new Set([ALICE]), categories: [], channels: [channel('931000000000000001', 'общий', 'text', 0), channel('931000000000000002', 'Гостиная', 'voice', 1)] } as never);
    await page.evaluate(() => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings('developers'));
    const portal = dialog(page);
    await portal.getByText('19 из 20.', { exact: false }).waitFor();
    await portal.getByRole('button', { name: /Новое приложение Имя можно сменить потом/ }).click();
    const create = page.getByRole('dialog', { name: 'Новое приложение' });
    await create.getByLabel('Название').fill('Погодник');
    await create.getByRole('button', { name: 'Создать' }).click();

    // The fresh token, once, on the bot tab.
    const token = portal.getByLabel('Токен бота');
    await token.waitFor();
    expect(await token.inputValue()).toMatch(/^qrnbot_[0-9a-f-]{36}_[A-Za-z0-9_-]{43}$/);
    await shots(page, 'portal-token');

    // A reset hides the shown token before its answer comes.
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    const hold = async (route: Route) => {
      await held;
      await route.continue();
    };
    await page.route('**/token/rotate', hold);
    const first = await token.inputValue();
    await portal.getByRole('button', { name: 'Сбросить токен' }).click();
    await page.getByRole('button', { name: 'Сбросить и показать новый' }).click();
    await token.waitFor({ state: 'detached' });
    release();
    await token.waitFor();
    expect(await token.inputValue()).not.toBe(first);
    await page.unroute('**/token/rotate', hold);

    // The events address: refused without a request unless https on 443, then really pinged.
    await portal.getByRole('tab', { name: 'События' }).click();
    const sent: string[] = [];
    page.on('request', (request) => request.url().includes('/events') && sent.push(request.method()));
    const address = portal.getByRole('textbox', { name: 'Адрес событий' });
    for (const refused of ['http://bots.example/events', 'https://bots.example:8443/events']) {
      await address.fill(refused);
      await portal.getByRole('button', { name: 'Сохранить' }).click();
      await portal.getByText('Укажите внешний HTTPS-адрес на порту 443 и настройте ответ на проверочный ping.').waitFor();
    }
    expect(sent).toEqual([]);
    const receiver = await startEventReceiver();
    if (receiver) {
      try {
        await address.fill(receiver.url);
        await portal.getByRole('button', { name: 'Сохранить' }).click();
        const secretField = portal.getByLabel('Секрет подписи');
        await secretField.waitFor();
        const secret = await secretField.inputValue();
        const [ping] = receiver.received;
        expect(ping.event.type).toBe('ping');
        const signed = `${ping.headers['x-quorin-timestamp']}.${ping.headers['x-quorin-event-id']}.${ping.body}`;
        expect(ping.headers['x-quorin-signature']).toBe(`v1=${createHmac('sha256', secret).update(signed).digest('hex')}`);
        await portal.getByRole('button', { name: 'Отправить пробный вызов' }).click();
        await portal.getByText('Программа ответила 2xx — адрес работает и подпись принята.').waitFor();
        await shots(page, 'portal-events');
      } finally {
        receiver.close();
      }
    }

    // The list is full now.
    await portal.getByRole('button', { name: 'Все приложения' }).click();
    const full = portal.getByRole('button', { name: /Новое приложение Достигнут предел/ });
    await full.waitFor();
    expect(await full.isDisabled()).toBe(true);
    await shots(page, 'portal-list');

    // The catalogue: 19 visible characters are too few; with 20 it lists, and losing the icon unlists.
    const app = [...stand().botApps.values()].find((item) => item.name === 'Погодник')!;
    app.icon = `/uploads/${'a'.repeat(32)}.webp`;
    await portal.getByRole('button', { name: 'Обновить' }).click();
    await portal.getByRole('button', { name: /^Погодник/ }).click();
    const describe = async (text: string) => {
      await portal.getByRole('tab', { name: 'Общее' }).click();
      await portal.getByLabel('Описание').fill(text);
      await portal.getByRole('button', { name: 'Сохранить' }).click();
      await page.getByText('Изменения сохранены.').last().waitFor();
      await portal.getByRole('tab', { name: 'Установка' }).click();
    };
    await describe(`${'я'.repeat(19)}     `);
    const listed = portal.getByRole('switch', { name: 'Показывать в каталоге' });
    expect(await listed.getAttribute('aria-disabled')).toBe('true');
    await portal.getByText('В каталог попадают публичные боты со значком, описанием от 20 знаков и действующим токеном.').waitFor();
    await describe('я'.repeat(20));
    await listed.click();
    await page.getByText('Бот появился в каталоге.').waitFor();
    await shots(page, 'portal-install');

    // Adding it to her own server through the consent dialog.
    await portal.getByRole('button', { name: 'Добавить на свой сервер' }).click();
    const consent = page.getByRole('dialog', { name: 'Добавить «Погодник»' });
    await consent.getByRole('combobox', { name: 'Сервер' }).click();
    await page.getByRole('listbox').getByRole('option', { name: /Общий сбор/ }).click();
    await consent.getByText(/Каналы — \d+ из \d+/).waitFor();
    expect(await consent.getByRole('checkbox', { name: 'Видеть каналы' }).isDisabled()).toBe(true);
    await shots(page, 'portal-consent');
    await consent.getByRole('button', { name: 'Добавить' }).click();
    await consent.getByText('«Погодник» добавлен на сервер «Общий сбор». Его роль и команды уже там.').waitFor();
    await consent.getByRole('button', { name: 'Готово' }).click();
    await portal.getByRole('tab', { name: 'Общее' }).click();
    await portal.getByRole('button', { name: 'Убрать значок' }).click();
    await portal.getByRole('button', { name: 'Сохранить' }).click();
    await page.getByText('Сохранено. Без значка или с коротким описанием бот ушёл из каталога.').waitFor();

    await page.setViewportSize({ width: 420, height: 860 });
    await portal.getByRole('tab', { name: 'Бот', exact: true }).click();
    await shots(page, 'portal-narrow');
  });
});

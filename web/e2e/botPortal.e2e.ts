// The developer portal in the browser: applications up to the limit, the token shown once and
// gone the moment a reset starts, the events address refused or taken after a signed ping that a
// real HTTPS receiver answers, and the catalogue's requirements; then the server's integrations
// and a webhook that posts into the channel, the bot's link clicked in the chat opening the
// consent dialog in place, the webhook listed again in the channel's own settings; screenshots in
// both themes.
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
    h.service.state.guilds.set(guild, { id: guild, name: 'Общий сбор', ownerId: ALICE, online: 1, members: new Set([ALICE]), categories: [], channels: [channel('931000000000000001', 'общий', 'text', 0), channel('931000000000000002', 'Гостиная', 'voice', 1)], roles: [{ id: '932000000000000001', guildId: guild, name: 'Синоптики', color: null, position: 1, permissions: 2 ** 10 }] } as never);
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

    const addLink = await portal.getByRole('textbox', { name: 'Ссылка для добавления', exact: true }).inputValue();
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

    // The road goes on in the server's settings: the bot with what it may do, and a webhook whose
    // address really posts into the channel and stops the moment it is rotated.
    await page.setViewportSize({ width: 1280, height: 860 });
    // Granting some permissions denies the rest: the microphone goes with the clipboard.
    await h.context.grantPermissions(['clipboard-read', 'clipboard-write', 'microphone'], { origin: h.service.origin });
    await page.goto(`${h.service.origin}/channels/${guild}/931000000000000001`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await page.getByRole('button', { name: /^Настройки сервера/ }).first().click();
    const settings = page.getByRole('dialog', { name: 'Настройки сервера' });
    await settings.getByRole('tab', { name: 'Интеграции' }).click();
    await settings.getByText('1 из 50. Бот действует только в выданных ему каналах и с выданными правами.').waitFor();
    await settings.getByText(/^Добавил .+ · \d+ прав.* · \d+ канал/).waitFor();
    await shots(page, 'guild-integrations');
    // The bot's access from here also offers the server's roles.
    await settings.getByRole('button', { name: 'Доступ', exact: true }).click();
    const access = page.getByRole('dialog', { name: 'Доступ «Погодник»' });
    await access.getByText('Дополнительно').click();
    const botRoles = access.getByRole('group', { name: 'Роли для правил каналов и старшинства' });
    await botRoles.getByRole('checkbox', { name: 'Синоптики' }).check();
    await access.getByRole('group', { name: 'Роли, которыми бот может управлять' }).scrollIntoViewIfNeeded();
    await shots(page, 'guild-consent-roles');
    await access.getByRole('button', { name: 'Сохранить доступ' }).click();
    await access.waitFor({ state: 'detached' });
    const installs = (h.service.state as unknown as { botPlatform: { installs: Map<string, { roleIds: string[] }[]> } }).botPlatform.installs;
    expect(installs.get(guild)?.[0].roleIds).toEqual(['932000000000000001']);
    await settings.getByRole('button', { name: 'Создать вебхук' }).click();
    const name = settings.getByLabel('Имя');
    await name.waitFor();
    expect(await name.inputValue()).toBe('Капитан Хук');
    await settings.getByRole('button', { name: 'Копировать URL вебхука' }).click();
    await settings.getByRole('button', { name: 'Скопировано' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toMatch(new RegExp(`^${h.service.origin}/api/webhooks/[0-9a-f-]{36}/[A-Za-z0-9_-]{43}$`));
    await settings.getByRole('button', { name: 'Отправить проверку' }).click();
    await page.getByText('Проверка отправлена в #общий').waitFor();
    await settings.getByText(/^1 сообщение за час · последнее — /).waitFor();
    await shots(page, 'guild-webhooks');
    await settings.getByRole('button', { name: 'Сменить ссылку' }).click();
    await page.getByRole('alertdialog', { name: 'Сменить ссылку вебхука?' }).getByRole('button', { name: 'Сменить ссылку' }).click();
    await page.getByText('Ссылка сменена — скопируйте новую и вставьте в сервис').waitFor();
    const post = (url: string) => page.evaluate((address) => fetch(address, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ content: 'по старой ссылке' }) }).then((answer) => answer.status), url);
    expect(await post(copied)).toBe(404);
    await page.setViewportSize({ width: 420, height: 860 });
    await shots(page, 'guild-webhooks-narrow');
    await page.setViewportSize({ width: 1280, height: 860 });
    await settings.getByRole('button', { name: 'Закрыть' }).first().click();
    // A new server greets its owner with its first steps over the empty channel.
    await page.getByRole('button', { name: 'Скрыть подсказку' }).click();
    await page.getByRole('main').getByText('Проверка вебхука «Капитан Хук»: сообщения из внешних сервисов будут приходить сюда.').waitFor();
    await shots(page, 'guild-webhook-message');
    // The bot's link posted in the chat opens the consent dialog in place when clicked, not a page.
    const composer = page.getByRole('textbox', { name: /^Написать в/ });
    await composer.fill(`Добавьте погоду: ${addLink}`);
    await composer.press('Enter');
    const chatAddress = page.url();
    await page.locator('.chat-scroll [id^="msg-"]:not([id^="msg-pending-"]) a.msg-link', { hasText: '/oauth2/authorize' }).click();
    const fromChat = page.getByRole('dialog', { name: 'Добавить «Погодник»' });
    await fromChat.getByRole('combobox', { name: 'Сервер' }).click();
    await page.getByRole('listbox').getByRole('option', { name: /Общий сбор/ }).click();
    await page.getByRole('dialog', { name: 'Доступ «Погодник»' }).getByText('Бот уже на этом сервере — сохранение обновит его доступ.').waitFor();
    expect([page.url(), h.context.pages().length]).toEqual([chatAddress, 1]);
    await page.getByRole('dialog', { name: 'Доступ «Погодник»' }).getByRole('button', { name: 'Отмена' }).click();
    // The channel's own settings list the same webhook on their «Интеграции» page.
    await page.locator('.channel-row[data-ch-id="931000000000000001"]').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Настройки канала' }).click();
    const channelSettings = page.getByRole('dialog', { name: 'Канал «общий»' });
    await channelSettings.getByRole('tab', { name: 'Интеграции' }).click();
    await channelSettings.getByText('Вебхук — ссылка, по которой внешний сервис присылает сообщения в этот канал: мониторинг, сборки, GitHub. 1 из 10').waitFor();
    await channelSettings.getByRole('button', { name: /Капитан Хук/ }).waitFor();
    await shots(page, 'channel-webhooks');
  });
});

// The staff console on the stand-in: an operator confirms the second factor with a real code, works
// through the tabs, and answers a ticket that another person wrote, who then reads the answer.
import { mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as OTPAuth from 'otpauth';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(dirname(fileURLToPath(import.meta.url)), '../../build/shots');
const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
const SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';
const code = () => new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(SECRET) }).generate();

async function actAs(steamId64: string, method: string, path: string, body?: unknown): Promise<{ status: number; body: Record<string, unknown> }> {
  const response = await fetch(`${h.service.origin}/__stand/act-as`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-stand-token': h.service.controlToken },
    body: JSON.stringify({ steamId64, method, path, ...(body ? { body } : {}) }),
  });
  return (await response.json()) as { status: number; body: Record<string, unknown> };
}

async function shoot(name: string): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await h.page.screenshot({ path: `${SHOTS}/admin-${name}-${theme}.png` });
  }
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  // After the sign-in, which starts the stand-in afresh; the page reads who Alice is on its next load.
  await control(h.service, 'seed', {});
  await control(h.service, 'admin', { steamId64: ALICE, isAdmin: true, protected: true, mfaSecret: SECRET });
  await control(h.service, 'admin', { steamId64: BORIS, appVersion: '2.4.1+1733900000000' });
  await control(h.service, 'stickers', { guildId: '910000000000000001', stickers: [{ name: 'привет', emoji: '👋' }] });
});

describe('the staff console', () => {
  it('opens behind a real code, and a ticket written by a person is answered and read', async () => {
    const { page, service } = h;
    const ticket = await actAs(BORIS, 'POST', '/api/support/tickets', { category: 'voice', subject: 'Не слышно собеседников', message: 'Со вчерашнего дня <b>тишина</b> в звонках.' });
    expect(ticket.status).toBe(200);
    await page.goto(`${service.origin}/?admin=1`);
    await page.getByLabel('Код из приложения').fill(code());
    await shoot('grant');
    await page.getByRole('button', { name: 'Подтвердить' }).click();
    const tabs = page.getByRole('navigation', { name: 'Разделы консоли' });
    await tabs.getByRole('button', { name: 'Обзор' }).waitFor();
    await expect.poll(() => tabs.getByRole('button').count()).toBe(17);
    await page.getByText('Регистрации', { exact: true }).waitFor();
    await shoot('overview');

    await tabs.getByRole('button', { name: 'Пользователи' }).click();
    const boris = page.locator('.admin-rows').getByRole('button', { name: /Борис/ });
    await boris.waitFor();
    await shoot('users');
    await boris.click();
    const card = page.getByRole('dialog', { name: 'Карточка пользователя' });
    await card.getByText('Сообщений за 30 дней').waitFor();
    await shoot('card');
    await card.getByRole('button', { name: 'Снять оформление' }).click();
    await card.getByLabel('Логин для входа').check();
    await card.getByLabel(/^Новый логин/).fill('1ab');
    await card.getByText('3–32 знака: латиница, цифры и «_», начинается с буквы').scrollIntoViewIfNeeded();
    await shoot('card-strip');
    await card.getByLabel('Логин для входа').uncheck();
    await card.getByLabel('Описание, произношение и статус').check();
    await card.getByLabel('Причина — её прочитает человек').fill('реклама в описании');
    await card.getByRole('button', { name: 'Снять', exact: true }).click();
    await card.getByText(/^(Снято: описание, произношение и статус|Снимать было нечего — этого у человека уже нет)\.$/).waitFor();
    await card.getByRole('button', { name: 'Лимиты' }).click();
    const limits = card.getByRole('region', { name: 'Лимиты' });
    await limits.getByLabel('Причина — она попадёт в журнал').fill('флуд длинными простынями');
    const messageLength = limits.getByRole('listitem').filter({ has: page.getByRole('spinbutton', { name: 'Символов в сообщении', exact: true }) });
    await messageLength.getByRole('spinbutton').fill('500');
    await messageLength.getByRole('button', { name: 'Поставить' }).click();
    await limits.getByText(/^Символов в сообщении: по ступени → 500\.$/).waitFor();
    await limits.getByText(/^500 лично · ступень \d+ · вниз$/).scrollIntoViewIfNeeded();
    await shoot('card-limits');
    await page.keyboard.press('Escape');

    await tabs.getByRole('button', { name: 'Версии' }).click();
    const app = page.getByRole('region', { name: 'Приложение' });
    await app.getByRole('button', { name: /^2\.4\.1 · 11 декабря/ }).click();
    await app.getByRole('button', { name: /Борис/ }).click();
    await page.getByRole('dialog', { name: 'Карточка пользователя' }).getByText(/^2\.4\.1 · 11 декабря/).waitFor();
    await page.keyboard.press('Escape');
    await shoot('versions');

    await tabs.getByRole('button', { name: 'Украшения' }).click();
    const frames = page.getByRole('region', { name: 'Рамка аватара' });
    await frames.getByRole('button', { name: /1 в профиле/ }).click();
    await frames.getByRole('button', { name: 'Снять с полок' }).click();
    await frames.getByText(/снято с полок: 1/).waitFor();
    await shoot('looks');

    await tabs.getByRole('button', { name: 'Серверы' }).click();
    await page.getByRole('button', { name: /Северный клуб/ }).first().click();
    const guildCard = page.getByRole('dialog', { name: 'Карточка сервера' });
    const guildBadge = guildCard.getByRole('region', { name: 'Звание сервера' });
    await guildBadge.getByLabel('Причина — она попадёт в журнал').fill('официальное сообщество игры');
    await guildBadge.getByRole('button', { name: 'Выдать' }).click();
    await guildBadge.getByText('Выдано: Официальный.').waitFor();
    await guildBadge.getByText('Бессрочно. Новое звание заменит прежнее.').waitFor();
    await shoot('guild-card');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: /Шахматный клуб/ }).first().click();
    const roles = page.getByRole('dialog', { name: 'Карточка сервера' }).getByRole('region', { name: 'Роли' });
    await roles.getByText('Блиц').scrollIntoViewIfNeeded();
    await roles.getByText('0 чел. · права 0').waitFor();
    await shoot('guild-card-roles');
    await page.keyboard.press('Escape');

    // A report on a message with a picture: its evidence opens until its address ends, then reads again.
    const picture = await page.evaluate(async () => {
      const canvas = Object.assign(document.createElement('canvas'), { width: 320, height: 200 });
      const paint = canvas.getContext('2d') as CanvasRenderingContext2D;
      paint.fillStyle = '#3a6ea5';
      paint.fillRect(0, 0, 320, 200);
      paint.fillStyle = '#f5c542';
      paint.fillRect(40, 40, 240, 120);
      const form = new FormData();
      form.append('file', await new Promise<Blob>((done) => canvas.toBlob((blob) => done(blob as Blob), 'image/png')), 'скидки.png');
      return (await (await fetch('/api/upload', { method: 'POST', body: form })).json()) as Record<string, unknown>;
    });
    const posted = (await (
      await fetch(`${service.origin}/__stand/channel-message`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', 'x-stand-token': service.controlToken },
        body: JSON.stringify({ channelId: '912000000000000001', authorId: BORIS, content: 'Купите <b>скидки</b> по ссылке', attachments: [picture] }),
      })
    ).json()) as { id: string };
    expect((await actAs(ALICE, 'POST', `/api/messages/${posted.id}/reports`, { reason: 'spam', details: 'Рассылает рекламу в общий канал.' })).status).toBe(201);
    await tabs.getByRole('button', { name: /Жалобы/ }).click();
    const report = page.locator('.admin-report').filter({ hasText: 'Купите <b>скидки</b> по ссылке' });
    await report.getByRole('button', { name: 'Открыть вложение скидки.png' }).waitFor();
    await expect.poll(() => report.locator('.admin-evidence img').evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(320);
    await shoot('reports');
    await control(service, 'admin-desk', { evidenceLifeMs: 0 });
    await page.getByRole('radio', { name: 'Отклонённые' }).click();
    await page.getByRole('radio', { name: 'Новые' }).click();
    await report.getByText('Срок доступа к вложениям истёк.').waitFor();
    await shoot('reports-expired');
    await control(service, 'admin-desk', { evidenceLifeMs: 600_000 });
    await report.getByRole('button', { name: 'Обновить вложения' }).click();
    await report.getByRole('button', { name: 'Открыть вложение скидки.png' }).click();
    await page.getByText('Вложение на проверке').waitFor();
    await shoot('reports-evidence');
    await page.keyboard.press('Escape');

    await tabs.getByRole('button', { name: 'Стикеры' }).click();
    await page.getByRole('button', { name: 'Удалить 👋 привет' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Удалить' }).click();
    await page.getByText('Никто ещё не загружал стикеров.').waitFor();

    await page.evaluate(async () => {
      const portal = { 'x-quorin-bot-portal': '1', 'content-type': 'application/json' };
      const made = (await (await fetch('/api/bot-platform/apps', { method: 'POST', headers: portal, body: JSON.stringify({ name: 'Погодник' }) })).json()) as { application: { id: string } };
      const grant = { permissions: 2 ** 10 + 2 ** 11, readMessages: false, listenVoice: false, events: ['interaction.created'], channelIds: ['912000000000000001'], roleIds: [], managedRoleIds: [] };
      await fetch(`/api/bot-platform/guilds/910000000000000001/installations/${made.application.id}`, { method: 'PUT', headers: portal, body: JSON.stringify(grant) });
    });
    await tabs.getByRole('button', { name: 'Боты' }).click();
    await page.getByRole('button', { name: 'Проверить Погодник' }).click();
    const installs = page.getByRole('region', { name: 'Установки и доступ' });
    await installs.getByRole('button', { name: 'Права и сообщения на этом сервере' }).click();
    const access = page.getByRole('region', { name: 'Северный клуб: выданный доступ' });
    await access.getByText('Канал: общий. Права проверены по текущим правилам.').waitFor();
    await page.getByRole('region', { name: 'История действий' }).getByText('Установлен на сервер').waitFor();
    await shoot('bots-install');
    await access.getByRole('button', { name: 'Сообщения бота' }).click();
    await access.getByText('В сохранённой истории этой страницы записей нет.').waitFor();
    await page.getByLabel('Причина').fill('рассылка рекламы');
    await page.getByRole('button', { name: 'Заблокировать везде' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Заблокировать' }).click();
    await page.getByText('Решение «Блокировка» сохранено. Токен отключён; отозвано установок: 1.').waitFor();
    await page.getByText('Бот приложения · Заблокирован').waitFor();
    await installs.getByText(/^Доступ отключён/).waitFor();
    await page.getByRole('region', { name: 'История действий' }).getByText('Оператор просмотрел сообщения').waitFor();
    await shoot('bots');

    await tabs.getByRole('button', { name: 'Подписка и цены' }).click();
    await page.getByRole('heading', { name: 'Доступ к возможностям' }).waitFor();
    await page.getByLabel('Анимированный аватар').selectOption({ label: 'Бесплатно всем' });
    await page.getByRole('button', { name: 'Проверить конфигурацию (1)' }).click();
    await page.getByText('Бесплатный доступ вступит в силу для всех аккаунтов и останется бесплатным. Состояние реализации функции не меняется.').waitFor();
    await page.getByRole('textbox', { name: 'Причина изменения' }).fill('акция к годовщине');
    await page.getByRole('button', { name: 'Сохранить конфигурацию' }).click();
    await page.getByText('Настройки сохранены и применены.').waitFor();
    await page.getByRole('region', { name: 'История конфигурации' }).getByText('capability.animatedAvatar: все').waitFor();
    await page.getByRole('heading', { name: 'Доступ к возможностям' }).scrollIntoViewIfNeeded();
    await shoot('pricing');

    await tabs.getByRole('button', { name: 'Ограничения' }).click();
    await page.getByRole('spinbutton', { name: 'символов в сообщении, подписка' }).fill('8000');
    await shoot('limits-draft');
    await page.getByRole('button', { name: 'Проверить изменения (1)' }).click();
    await page.getByText(/Числовой лимит изменится у/).waitFor();
    await shoot('limits');
    await page.getByRole('button', { name: 'Назад к правке' }).click();

    await tabs.getByRole('button', { name: /Поддержка/ }).click();
    await page.getByText('Со вчерашнего дня <b>тишина</b> в звонках.').waitFor();
    await page.getByLabel('Ответ пользователю…').fill('Проверьте устройство вывода в настройках звука.');
    await shoot('support');
    await page.getByRole('button', { name: 'Ответить' }).click();
    await expect.poll(async () => (await actAs(BORIS, 'GET', `/api/support/tickets/${String(ticket.body.id)}`)).body).toMatchObject({ ticket: { status: 'waiting_user' }, messages: [{ authorRole: 'user' }, { authorRole: 'admin', body: 'Проверьте устройство вывода в настройках звука.' }] });

    await control(service, 'standing', { steamId64: BORIS, violations: Array.from({ length: 51 }, (_, n) => ({ severity: 'light', reason: `флуд ${n + 1}`, daysAgo: n, revoked: n > 0 })) });
    await tabs.getByRole('button', { name: /Репутация/ }).click();
    await page.getByRole('textbox', { name: 'Номер человека — открыть репутацию' }).fill(BORIS);
    await page.getByRole('button', { name: 'Открыть' }).click();
    const standing = page.getByRole('region', { name: 'Репутация' });
    await standing.getByText('флуд 50').waitFor();
    await standing.getByRole('button', { name: 'Показать ещё' }).click();
    await standing.getByText('флуд 51').waitFor();
    await shoot('standing');

    await page.setViewportSize({ width: 420, height: 800 });
    await tabs.getByRole('button', { name: 'Обзор' }).click();
    await shoot('narrow');
    await tabs.getByRole('button', { name: /Жалобы/ }).click();
    await report.getByRole('button', { name: 'Открыть вложение скидки.png' }).waitFor();
    await shoot('narrow-reports');
  });
});

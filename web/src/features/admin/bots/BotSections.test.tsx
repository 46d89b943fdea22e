import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmHost } from '../../../kit/confirm';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { consoleScreenHooks, consoleService, type Answer, type Call } from '../adminTestFetch';
import { BotCardView } from './BotCardView';

const ID = '0b8f3c2e-4d5a-4b6c-8d7e-9f0a1b2c3d4e';
const INSTALL = '1c9f4d3e-5e6b-4c7d-9e8f-0a1b2c3d4e5f';
const OTHER = '2d0a5e4f-6f7c-4d8e-8f90-1b2c3d4e5f60';
const APP = `/api/admin/bots/${ID}`;
const HOSTILE = '<img src=x onerror="alert(1)"><script>alert(2)</script>';
const bot = {
  id: ID, serviceId: 'b1', kind: 'bot', name: 'Помощник', description: '', tokenActive: true, tokenVersion: 2, listed: false, public: true, catalogBlockedAt: null, catalogBlockedReason: null,
  installCount: 1, createdAt: '2026-01-01T10:00:00Z', ownerId: '76561198000000002', ownerName: 'Борис', status: 'active', revision: 4, reason: null, moderatedBy: null, moderatedAt: null,
  deletedAt: null, policyRefusalCount: 0, commandRevision: 1, official: false,
};
const card = { application: bot, commands: [], decisions: [], catalogDecisions: [], activityRetention: 128, moderationRetention: 32, policyRefusalRetention: 32, voiceClosure: 'unconnected' };
const install = (over: Record<string, unknown> = {}) => ({
  id: INSTALL, guildId: 'g1', guildName: 'Курилка', installedBy: '76561198000000003', management: 'guild', permissions: 0, readMessages: false, listenVoice: false, events: [],
  channelIds: ['c1', 'c2'], roleIds: [], managedRoleIds: [], version: 3, revokedAt: null, active: true, endpointEnabled: true, endpointVersion: 2, endpointOrigin: 'https://hooks.example',
  storedMessages: 1, pendingDeliveries: 0, ...over,
});
const rights = { channelId: 'c1', channelName: 'общий', roles: [{ id: 'r1', name: 'Боты' }], grantedPermissions: 3072, listenVoiceConsent: false, managedRoles: [{ id: 'r9', name: null, permissions: null, position: null }], effectivePermissions: 3072, writePermissions: 1024, state: 'current' };
const entry = (over: Record<string, unknown>) => ({ id: OTHER, actorId: '76561198000000001', guildId: null, action: 'moderation.inspected', targetId: null, channelId: null, roleOperation: null, policyRefusal: null, createdAt: '2026-01-02T10:00:00Z', ...over });
const delivery = (lastOutcome: string | null) => ({
  id: OTHER, installationId: INSTALL, installationVersion: 3, tokenVersion: 2, endpointVersion: 1, channelId: 'c1', event: 'message.created', resourceId: 'm1', state: 'refused', attempts: 1, lastOutcome,
  expiresAt: '2026-01-02T11:00:00Z', createdAt: '2026-01-02T10:00:00Z',
});
let service: { calls: Call[]; answers: Record<string, (call: Call) => Answer> };
const ok = (body: unknown) => () => ({ status: 200, body });
const gets = (path: string) => service.calls.filter((call) => call.method === 'GET' && call.url === path).length;

consoleScreenHooks();

afterEach(() => setBotsEnabled(false));

beforeEach(() => {
  setBotsEnabled(true);
  service = consoleService();
  Object.assign(service.answers, {
    [`GET ${APP}`]: ok(card),
    [`GET ${APP}/installations`]: ok({ items: [install()], nextCursor: null }),
    [`GET ${APP}/installations/${INSTALL}/permissions?channelId=c1`]: ok(rights),
    [`GET ${APP}/installations/${INSTALL}/messages`]: ok({ sourceKind: 'bot', items: [], nextCursor: null }),
    [`GET ${APP}/activity?kind=actions`]: ok({ items: [], nextCursor: null }),
    [`GET ${APP}/deliveries`]: ok({ items: [], nextCursor: null }),
  });
});

async function open() {
  render(
    <>
      <BotCardView id={ID} />
      <ConfirmHost />
    </>,
  );
  await screen.findByRole('heading', { name: 'Помощник' });
  return screen.findByRole('region', { name: 'Установки и доступ' });
}

async function openInstallation() {
  const section = await open();
  fireEvent.click(await within(section).findByRole('button', { name: 'Права и сообщения на этом сервере' }));
  return screen.findByRole('region', { name: 'Курилка: выданный доступ' });
}

describe('the bot card sections', () => {
  it.each([
    [{}, ['Установка и ключ не отозваны · установил 76561198000000003', 'Каналов: 2. Чтение сообщений: не согласовано. Прослушивание голоса: не согласовано.', 'Вебхук: включён · версия ключа 2 · https://hooks.example']],
    [{ active: false, endpointEnabled: false, endpointVersion: null, endpointOrigin: null, guildName: null, readMessages: true }, ['Доступ отключён · установил 76561198000000003', 'Каналов: 2. Чтение сообщений: согласовано. Прослушивание голоса: не согласовано.', 'Вебхук: отключён']],
  ])('an installation %j reads as it stands', async (over, lines) => {
    service.answers[`GET ${APP}/installations`] = ok({ items: [install(over)], nextCursor: null });
    const section = await open();
    for (const line of lines) expect(await within(section).findByText(line)).toBeTruthy();
    expect(within(section).getByText('guildName' in over ? 'g1' : 'Курилка')).toBeTruthy();
  });

  it('an installation opens on its granted access and the rights in its first channel', async () => {
    const detail = await openInstallation();
    expect(within(detail).getByText('Нет разрешений.')).toBeTruthy();
    for (const line of ['События: не подписан.', 'Роли: не назначены.', 'Может выдавать и снимать роли: не разрешено.']) expect(within(detail).getByText(line)).toBeTruthy();
    expect(await within(detail).findByText('Канал: общий. Права проверены по текущим правилам.')).toBeTruthy();
    expect(within(within(detail).getByRole('list', { name: 'Разрешения по текущим правилам канала' })).getAllByRole('listitem').map((item) => item.textContent)).toEqual(['Видеть каналы', 'Писать']);
    expect(within(within(detail).getByRole('list', { name: 'С учётом запретов на отправку сообщений' })).getAllByRole('listitem').map((item) => item.textContent)).toEqual(['Видеть каналы']);
    expect(within(detail).getByText('Роли: Боты.')).toBeTruthy();
    expect(within(detail).getByText('Роль удалена')).toBeTruthy();
    service.answers[`GET ${APP}/installations/${INSTALL}/permissions?channelId=c2`] = ok({ ...rights, channelId: 'c2', channelName: null, state: 'denied' });
    fireEvent.change(within(detail).getByLabelText('Канал'), { target: { value: 'c2' } });
    expect(await within(detail).findByText('Канал: c2. Доступ сейчас запрещён.')).toBeTruthy();
  });

  it('the messages the bot sent hold markup as text, and a private reply names whom it was for', async () => {
    service.answers[`GET ${APP}/installations/${INSTALL}/messages`] = ok({
      sourceKind: 'bot',
      items: [
        {
          id: 'm1', channelId: 'c1', installationVersion: 2, tokenVersion: 1, privateUserId: '76561198000000009', interactionId: 'i-7', policyRevision: null, createdAt: '2026-01-02T10:00:00Z', expiresAt: null,
          body: { content: HOSTILE, cards: [], components: [{ type: 'button', id: 'go', label: 'Жми' }] }, displayName: null, displayIcon: null,
        },
      ],
      nextCursor: null,
    });
    const detail = await openInstallation();
    fireEvent.click(within(detail).getByRole('button', { name: 'Сообщения бота' }));
    expect(await within(detail).findByText(/личный ответ для 76561198000000009/)).toBeTruthy();
    expect(detail.querySelectorAll('script, img')).toHaveLength(0);
    expect(detail.textContent).toContain('<script>alert(2)</script>');
    expect(within(detail).queryByRole('button', { name: 'Жми' })).toBeNull();
    for (const line of ['Версия установки при отправке: 2. Версия токена: 1.', 'Ответ на взаимодействие i-7.']) expect(within(detail).getByText(line)).toBeTruthy();
  });

  it.each([
    [entry({ action: 'catalog.official', channelId: 'c1' }), ['Оператор отметил бота «Официальным»', 'Канал: c1']],
    [entry({ action: 'zzz.new', guildId: 'g1', targetId: 't1' }), ['zzz.new', 'Сервер: g1', 'Объект: t1']],
    [
      entry({ action: 'role.assign', roleOperation: { id: OTHER, targetUserId: 'u1', installationId: INSTALL, installationVersion: 3, tokenVersion: 2, installerId: 'u2', responsibleOwnerId: 'u3', roleId: 'r1', roleName: 'Гость', rolePermissions: 0, rolePosition: 4, desiredPresent: false, changed: false, projectionState: 'not_required' } }),
      ['Гость · снятие', 'Роль уже была в запрошенном состоянии.', 'Изменение не требовалось. Фактическое завершение голосового доступа не подтверждено.', 'Нет разрешений.'],
    ],
    [
      entry({ action: 'message.policy_refused', policyRefusal: { id: OTHER, installationId: INSTALL, installationVersion: 3, tokenVersion: 2, moderationRevision: 4, commandId: 'k1', responsibleOwnerId: 'u3', reason: 'mention-limit', policyRevision: null, ruleId: null, contentDigest: 'a'.repeat(64), private: true } }),
      ['Лимит упоминаний · личный ответ', 'Владелец приложения: u3. Номер попытки: k1.'],
    ],
  ])('an activity entry reads its label and folds: %#', async (item, lines) => {
    service.answers[`GET ${APP}/activity?kind=actions`] = ok({ items: [item], nextCursor: null });
    await open();
    const section = screen.getByRole('region', { name: 'История действий' });
    for (const line of lines) expect(await within(section).findByText(line)).toBeTruthy();
  });

  it('switching what the activity shows starts again from its first page', async () => {
    service.answers[`GET ${APP}/activity?kind=actions`] = ok({ items: [entry({})], nextCursor: '50' });
    service.answers[`GET ${APP}/activity?kind=actions&cursor=50`] = ok({ items: [], nextCursor: null });
    service.answers[`GET ${APP}/activity?kind=roles`] = ok({ items: [], nextCursor: null });
    await open();
    const section = screen.getByRole('region', { name: 'История действий' });
    fireEvent.click(await within(section).findByRole('button', { name: 'Следующая страница' }));
    await within(section).findByRole('button', { name: 'В начало списка' });
    fireEvent.change(within(section).getByLabelText('Показать'), { target: { value: 'roles' } });
    expect(await within(section).findByText(/Это история запросов, а не текущий список ролей участников/)).toBeTruthy();
    await vi.waitFor(() => expect(gets(`${APP}/activity?kind=roles`)).toBe(1));
    expect(within(section).queryByRole('button', { name: 'В начало списка' })).toBeNull();
  });

  it.each([
    ['x', 'Причина результата неизвестна · x'],
    ['endpoint_disabled', 'Получатель отключён · endpoint_disabled'],
  ])('a delivery whose last outcome is %j reads %j', async (code, text) => {
    service.answers[`GET ${APP}/deliveries`] = ok({ items: [delivery(code)], nextCursor: null });
    await open();
    const section = screen.getByRole('region', { name: 'Доставка событий' });
    expect(await within(section).findByText(text)).toBeTruthy();
    expect(within(section).getByText('Отказ')).toBeTruthy();
  });

  it('a section answer that fails validation says so and can be read again', async () => {
    service.answers[`GET ${APP}/deliveries`] = ok({ items: [{ ...delivery(null), attempts: 6 }], nextCursor: null });
    await open();
    const section = screen.getByRole('region', { name: 'Доставка событий' });
    expect(await within(section).findByText('Не удалось прочитать ответ. Обновите список приложений.')).toBeTruthy();
    service.answers[`GET ${APP}/deliveries`] = ok({ items: [delivery(null)], nextCursor: null });
    fireEvent.click(within(section).getByRole('button', { name: 'Повторить загрузку' }));
    expect(await within(section).findByText('message.created', { exact: false })).toBeTruthy();
  });

  it('a decision reads every section again', async () => {
    service.answers[`POST ${APP}/catalog`] = ok({ applicationId: ID, blocked: true, official: false });
    await open();
    await vi.waitFor(() => expect(gets(`${APP}/installations`)).toBe(1));
    fireEvent.change(screen.getByLabelText('Причина'), { target: { value: 'жалобы' } });
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть из каталога' }));
    const ask = await screen.findByRole('alertdialog');
    expect((screen.getByRole('button', { name: 'Обновить карточку и журнал' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(ask).getByRole('button', { name: 'Скрыть' }));
    expect(await screen.findByText('Бот скрыт из каталога.')).toBeTruthy();
    await vi.waitFor(() => expect([`${APP}/installations`, `${APP}/activity?kind=actions`, `${APP}/deliveries`].map(gets)).toEqual([2, 2, 2]));
  });
});

import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmHost } from '../../../kit/confirm';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { loadWireValidation } from '../../../shared/wireValidation';
import { consoleService, type Answer, type Call } from '../adminTestFetch';
import BotsTab from './BotsTab';

const ID = '0b8f3c2e-4d5a-4b6c-8d7e-9f0a1b2c3d4e';
const APP = `/api/admin/bots/${ID}`;
const bot = (over: Record<string, unknown> = {}) => ({
  id: ID, serviceId: 'b1', kind: 'bot', name: 'Помощник', description: '', tokenActive: true, tokenVersion: 2, listed: false, public: true, catalogBlockedAt: null, catalogBlockedReason: null,
  installCount: 3, createdAt: '2026-01-01T10:00:00Z', ownerId: '76561198000000002', ownerName: 'Борис', status: 'active', revision: 4, reason: null, moderatedBy: null, moderatedAt: null,
  deletedAt: null, policyRefusalCount: 0, commandRevision: 1, official: false, ...over,
});
const card = (over: Record<string, unknown> = {}) => ({ application: bot(over), commands: [], decisions: [], catalogDecisions: [], activityRetention: 128, moderationRetention: 32, policyRefusalRetention: 32, voiceClosure: 'unconnected' });
let service: { calls: Call[]; answers: Record<string, (call: Call) => Answer> };

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  setBotsEnabled(true);
  service = consoleService();
  service.answers['GET /api/admin/bots?status=all'] = () => ({ status: 200, body: { items: [bot()], nextCursor: null } });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  setBotsEnabled(false);
});

async function openCard(over: Record<string, unknown> = {}) {
  service.answers[`GET ${APP}`] = () => ({ status: 200, body: card(over) });
  render(
    <>
      <BotsTab />
      <ConfirmHost />
    </>,
  );
  fireEvent.click(await screen.findByRole('button', { name: 'Проверить Помощник' }));
  await screen.findByRole('button', { name: 'Обновить карточку и журнал' });
  await screen.findByRole('heading', { name: 'Помощник' });
}

const typeReason = () => fireEvent.change(screen.getByLabelText('Причина'), { target: { value: 'спам в личках' } });
const posts = () => service.calls.filter((call) => call.method === 'POST');

describe('the bots tab', () => {
  it.each([
    [`${ID} `, true],
    ['0b8f3c2e-0000-4b6c-8d7e-9f0a1b2c3d4e', false],
  ])('deleting with the typed id %j goes ahead: %s', async (typed, goes) => {
    service.answers[`POST ${APP}/moderation`] = () => ({ status: 200, body: { applicationId: ID, revision: 5, status: 'deleted', tokenActive: false, revokedInstallations: 3, voiceClosure: 'unconnected' } });
    await openCard();
    typeReason();
    fireEvent.click(screen.getByRole('button', { name: 'Удалить бота' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText(`Введите ID приложения: ${ID}`)).toBeTruthy();
    fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: typed } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Удалить навсегда' }));
    if (goes) {
      expect(await screen.findByText('Решение «Удаление» сохранено. Токен отключён; отозвано установок: 3.')).toBeTruthy();
      expect(posts().map((call) => call.body)).toEqual([{ action: 'delete', expectedRevision: 4, reason: 'спам в личках', confirmation: ID }]);
    } else {
      expect(await screen.findByText('ID не совпал. Удаление отменено.')).toBeTruthy();
      expect(posts()).toEqual([]);
    }
  });

  it('a moderation answer that still shows a live token leaves the result unconfirmed until the card is read again', async () => {
    service.answers[`POST ${APP}/moderation`] = () => ({ status: 200, body: { applicationId: ID, revision: 5, status: 'banned', tokenActive: true, revokedInstallations: 0, voiceClosure: 'unconnected' } });
    await openCard();
    typeReason();
    fireEvent.click(screen.getByRole('button', { name: 'Заблокировать везде' }));
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Заблокировать' }));
    expect(await screen.findByText('Результат не подтверждён. Обновите карточку перед следующим действием.')).toBeTruthy();
    expect((screen.getByLabelText('Причина') as HTMLTextAreaElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Обновить карточку и журнал' }));
    await screen.findByRole('heading', { name: 'Помощник' });
    await vi.waitFor(() => expect((screen.getByLabelText('Причина') as HTMLTextAreaElement).disabled).toBe(false));
    expect(screen.queryByText('Результат не подтверждён. Обновите карточку перед следующим действием.')).toBeNull();
  });

  it('a webhook has no catalogue, and a deleted application no decision block', async () => {
    await openCard({ kind: 'webhook' });
    expect(screen.getByRole('region', { name: 'Решение по боту' })).toBeTruthy();
    for (const name of ['Скрыть из каталога', 'Отметить «Официальным»']) expect(screen.queryByRole('button', { name })).toBeNull();
    expect(screen.queryByText('Каталог')).toBeNull();
    expect(screen.queryByRole('region', { name: 'Решения о каталоге' })).toBeNull();
    cleanup();
    await openCard({ status: 'deleted', deletedAt: '2026-01-02T10:00:00Z' });
    expect(screen.queryByRole('region', { name: 'Решение по боту' })).toBeNull();
    expect(screen.getByText(/Бот приложения · Удалён/)).toBeTruthy();
  });
});

import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmHost } from '../../../kit/confirm';
import { consoleScreenHooks, consoleService, type Answer, type Call } from '../adminTestFetch';
import { UserCard } from './UserCard';

const ME = '76561198000000001';
const KIRA = '76561198000000003';
const CARD = `/api/admin/users/${KIRA}`;
const detail = (over: Record<string, unknown> = {}) => ({
  steamId64: KIRA, name: 'Кира', avatar: null, isAdmin: false, banned: false, protected: false, createdAt: '2026-01-01T10:00:00Z', provider: 'local', username: 'kira', email: null, emailVerified: false,
  sessionEpoch: 0, lastSeenAt: null, live: { online: false, sockets: 0, idle: false, clients: { app: 0, web: 0 }, voiceChannels: [] },
  counts: { guilds: 0, guildsOwned: 0, friends: 0, dms: 0, messages30d: 0, reportsAgainst: 0, reportsFiled: 0, supportTickets: 0 }, guilds: [], appVersion: null, webVersion: null,
  badge: null, badgeUntil: null, deletedAt: null, deleteAfter: null, ...over,
});
let service: { calls: Call[]; answers: Record<string, (call: Call) => Answer> };

consoleScreenHooks();

async function openCard(over: Record<string, unknown> = {}) {
  service = consoleService(ME);
  const id = (over.steamId64 as string | undefined) ?? KIRA;
  service.answers[`GET /api/admin/users/${id}`] = () => ({ status: 200, body: detail(over) });
  render(
    <>
      <UserCard id={id} onChanged={() => undefined} onOpenStanding={() => undefined} onClose={() => undefined} />
      <ConfirmHost />
    </>,
  );
  await screen.findByRole('heading', { name: /Кира/ });
}

const cardReads = () => service.calls.filter((call) => call.method === 'GET' && call.url === CARD).length;

async function openStrip() {
  await openCard();
  fireEvent.click(screen.getByRole('button', { name: 'Снять оформление' }));
  return screen.getByRole('region', { name: 'Снять оформление' });
}

describe('the user card', () => {
  it.each([
    [{ steamId64: ME }, 'Это ваш аккаунт. Бан, изменение своего админства, закрытие сеансов и выдача себе недоступны оператору. Используйте собственные настройки аккаунта.', false],
    [{ protected: true, isAdmin: true }, 'Защищённый администратор — действия недоступны.', false],
    [{ steamId64: ME, protected: true, isAdmin: true }, 'Это вы — основатель: бан, админство и сеансы к себе не применяются, а подписку, звание и лимиты выдать себе можно.', true],
  ])('a card %j reads its note and offers the quota reset: %s', async (over, note, quota) => {
    await openCard(over);
    expect(screen.getByText(note)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Снять оформление' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Сбросить квоту загрузок' }) !== null).toBe(quota);
  });

  it('replacing the name and the login sends the login lower-cased, tells what was done and reads the card again', async () => {
    const strip = await openStrip();
    service.answers[`POST ${CARD}/strip-identity`] = () => ({ status: 200, body: { снято: ['name', 'username'], имя: 'quorinuser9', логин: 'ab_1' } });
    fireEvent.click(within(strip).getByLabelText('Имя'));
    fireEvent.click(within(strip).getByLabelText('Логин для входа'));
    const send = within(strip).getByRole('button', { name: 'Снять' }) as HTMLButtonElement;
    expect([send.disabled, within(strip).getByText('Напишите причину')]).toBeTruthy();
    fireEvent.change(within(strip).getByLabelText(/^Новый логин/), { target: { value: '1ab' } });
    fireEvent.change(within(strip).getByLabelText('Причина — её прочитает человек'), { target: { value: 'оскорбление' } });
    expect(within(strip).getByText('Исправьте логин')).toBeTruthy();
    fireEvent.change(within(strip).getByLabelText(/^Новый логин/), { target: { value: 'Ab_1' } });
    fireEvent.click(within(strip).getByRole('button', { name: 'Сохранить' }));
    expect(await within(strip).findByText('Изменено: имя, логин для входа; имя теперь «quorinuser9»; логин для входа — ab_1.')).toBeTruthy();
    expect(service.calls.filter((call) => call.method === 'POST').map((call) => call.body)).toEqual([{ снять: ['name', 'username'], причина: 'оскорбление', логин: 'ab_1' }]);
    await vi.waitFor(() => expect(cardReads()).toBe(2));
  });

  it.each([
    [{ status: 409, body: { error: 'username-taken' } }, 'Не получилось. Этот логин занят или недавно освобождён — выберите другой.'],
    [{ status: 0 }, 'Сеть недоступна.'],
  ])('a refused strip %j keeps the form and says %j', async (answer, text) => {
    const strip = await openStrip();
    service.answers[`POST ${CARD}/strip-identity`] = () => answer;
    if (answer.status === 0) vi.mocked(fetch).mockImplementationOnce(async () => Promise.reject(new TypeError('offline')));
    fireEvent.change(within(strip).getByLabelText('Запретить менять оформление'), { target: { value: '3' } });
    fireEvent.change(within(strip).getByLabelText('Причина — её прочитает человек'), { target: { value: 'реклама' } });
    expect(within(strip).getByText(/^Пока запрет действует/)).toBeTruthy();
    fireEvent.click(within(strip).getByRole('button', { name: 'Снять' }));
    expect(await within(strip).findByText(text)).toBeTruthy();
    expect((within(strip).getByLabelText('Причина — её прочитает человек') as HTMLTextAreaElement).value).toBe('реклама');
  });

  it('the quota notice stays on the card after it is read again', async () => {
    await openCard();
    fireEvent.click(screen.getByRole('button', { name: 'Сбросить квоту загрузок' }));
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Сбросить квоту' }));
    expect(await screen.findByText('Суточная квота загрузок сброшена. Файлы сохранены.')).toBeTruthy();
    await vi.waitFor(() => expect(cardReads()).toBe(2));
    expect(screen.getByText('Суточная квота загрузок сброшена. Файлы сохранены.')).toBeTruthy();
  });

  it('a personal ceiling needs a reason, is sent as typed, reads the rows again and shows in the history', async () => {
    await openCard();
    const key = 'символов в сообщении';
    const row = { ключ: key, ступень: 4000, итог: 4000, верх: 8000 };
    service.answers[`GET ${CARD}/ceilings`] = () => ({ status: 200, body: { строки: [row, { ключ: 'рамок аватара в наборе', ступень: 3, итог: 3, верх: 3, нельзя: 'считается по витрине' }] } });
    service.answers[`POST ${CARD}/ceilings`] = () => ({ status: 200, body: { было: null, стало: 500 } });
    service.answers[`GET /api/admin/audit?targetId=${KIRA}&action=user.ceiling&limit=30`] = () => ({
      status: 200,
      body: { items: [{ id: 'a1', actorId: ME, actorName: 'Алиса', action: 'user.ceiling', targetType: 'user', targetId: KIRA, metadata: { ключ: key, было: null, стало: 500, причина: 'флуд' }, createdAt: '2026-01-02T10:00:00Z' }], nextCursor: null },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Лимиты' }));
    const strip = await screen.findByRole('region', { name: 'Лимиты' });
    expect(await within(strip).findByText('4000 по ступени')).toBeTruthy();
    expect(within(strip).getByText('Лично не правится: считается по витрине')).toBeTruthy();
    fireEvent.change(within(strip).getByLabelText('Символов в сообщении'), { target: { value: '500' } });
    expect(within(strip).getByText('Напишите причину')).toBeTruthy();
    expect((within(strip).getByRole('button', { name: 'Поставить' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(within(strip).getByLabelText('Причина — она попадёт в журнал'), { target: { value: 'флуд' } });
    fireEvent.click(within(strip).getByRole('button', { name: 'История правок' }));
    fireEvent.click(within(strip).getByRole('button', { name: 'Поставить' }));
    expect(await within(strip).findByText('Символов в сообщении: по ступени → 500.')).toBeTruthy();
    expect(service.calls.filter((call) => call.method === 'POST').map((call) => call.body)).toEqual([{ ключ: key, значение: 500, причина: 'флуд' }]);
    expect(await within(strip).findByText(`${key}: по ступени → 500 — «флуд»`)).toBeTruthy();
    await vi.waitFor(() => expect(service.calls.filter((call) => call.url === `${CARD}/ceilings` && call.method === 'GET')).toHaveLength(2));
    expect((within(strip).getByLabelText('Символов в сообщении') as HTMLInputElement).value).toBe('');
  });

  it.each([
    [{ status: 404, body: { error: 'gone' } }, 'Такого человека нет.'],
    [{ status: 404, body: {} }, 'Права оператора сняты или сеанс закончился — лимиты не показаны.'],
    [{ status: 200, body: { rows: [] } }, 'Не удалось загрузить данные. Попробуйте ещё раз.'],
  ])('personal ceilings that do not load (%j) say %j', async (answer, text) => {
    await openCard();
    service.answers[`GET ${CARD}/ceilings`] = () => answer;
    fireEvent.click(screen.getByRole('button', { name: 'Лимиты' }));
    const strip = await screen.findByRole('region', { name: 'Лимиты' });
    expect(await within(strip).findByText(text)).toBeTruthy();
    expect(within(strip).getByRole('button', { name: 'Повторить' })).toBeTruthy();
  });
});

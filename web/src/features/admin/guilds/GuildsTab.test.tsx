import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { GuildsTab } from './GuildsTab';

consoleScreenHooks();

const ROW = { id: 'g1', name: 'Курилка', icon: null, badge: null, ownerId: '76561198000000002', ownerName: 'Борис', members: 2, channels: 1, createdAt: '2024-01-01T00:00:00.000Z' };
const VOICE = { id: 'c1', name: 'Болталка', type: 'voice', private: false, position: 0 };
const card = (extra: Record<string, unknown> = {}) => ({ ...ROW, badgeUntil: null, liveVoice: [], channels: [VOICE], members: [], ...extra });
const member = (index: number) => ({ id: `7656119800000${String(index).padStart(4, '0')}`, name: `Участник ${index}`, avatar: null, role: 'member', joinedAt: new Date(Date.UTC(2025, 0, 1) - index * 3_600_000).toISOString() });

async function openCard(answers: ReturnType<typeof consoleService>['answers'], body: unknown) {
  answers['GET /api/admin/guilds'] = () => ({ status: 200, body: { строки: [ROW], ещё: false } });
  answers['GET /api/admin/guilds/g1'] = () => ({ status: 200, body });
  render(<GuildsTab onChanged={() => undefined} />);
  fireEvent.click(await screen.findByRole('button', { name: /Курилка/ }));
  return screen.findByRole('dialog', { name: 'Карточка сервера' });
}

describe('the guild card', () => {
  it.each([
    [[], []],
    [[{ channelId: 'c1', count: 3, sharers: 1, cams: 0 }], ['в голосе: 3', 'эфир: 1']],
    [[{ channelId: 'c1', count: 2, sharers: 0, cams: 2 }], ['в голосе: 2', 'с камерой: 2']],
  ])('tags a voice channel by the rooms %j with %j', async (liveVoice, tags) => {
    const { answers } = consoleService();
    const dialog = await openCard(answers, card({ liveVoice }));
    const channels = await within(dialog).findByRole('region', { name: 'Каналы' });
    expect([...channels.querySelectorAll('.admin-tag')].map((tag) => tag.textContent)).toEqual(tags);
  });

  it('lists roles with the administrator mark and a partial count', async () => {
    const { answers } = consoleService();
    const roles = [
      { id: 'r1', name: 'Главные', color: '#ff0000', permissions: 1, members: 2, position: 2 },
      { id: 'r2', name: 'Модеры', color: null, permissions: 2 ** 10, members: 5, position: 1 },
    ];
    const dialog = await openCard(answers, card({ roles, roleCount: 3 }));
    const section = await within(dialog).findByRole('region', { name: 'Роли' });
    expect(within(section).getByRole('heading').textContent).toBe('Роли — показаны 2 из 3');
    expect(within(section).getAllByText('администратор')).toHaveLength(1);
    expect(within(section).getByText('5 чел. · права 1024')).toBeTruthy();
  });

  it('has no roles section without roles', async () => {
    const { answers } = consoleService();
    const dialog = await openCard(answers, card());
    expect(within(dialog).queryByRole('region', { name: 'Роли' })).toBeNull();
  });

  it('pages members after the last row shown, one page at a time, keeps them after a failure, and offers nothing when all are there', async () => {
    const { answers, calls } = consoleService();
    const first = Array.from({ length: 3 }, (_, index) => member(index));
    const cursor = encodeURIComponent(`${first[2].joinedAt}|${first[2].id}`);
    let failing = true;
    answers[`GET /api/admin/guilds/g1/rows?%D0%B2%D0%B8%D0%B4=members&cursor=${cursor}`] = () => (failing ? { status: 500, body: {} } : { status: 200, body: { строки: [first[2], member(3), member(4)], курсор: null } });
    const dialog = await openCard(answers, card({ members: first, memberCount: 5 }));
    const section = within(dialog).getByRole('region', { name: 'Участники' });
    expect(within(section).getByRole('heading').textContent).toBe('Участники — показаны 3 новейших из 5');
    fireEvent.click(within(section).getByRole('button', { name: 'Показать ещё' }));
    expect(await within(section).findByText(/Не догрузилось — показанное выше на месте\./)).toBeTruthy();
    expect(within(section).getAllByText(/^Участник \d$/)).toHaveLength(3);
    failing = false;
    fireEvent.click(within(section).getByRole('button', { name: 'Не догрузилось — ещё раз' }));
    expect(await within(section).findByText('Участник 4')).toBeTruthy();
    expect(within(section).getAllByText(/^Участник \d$/)).toHaveLength(5);
    expect(within(section).queryByRole('button', { name: 'Показать ещё' })).toBeNull();
    expect(calls.filter((call) => call.url.includes('/rows?')).length).toBe(2);
  });

  it('offers no more members when the total equals the rows shown', async () => {
    const { answers } = consoleService();
    const dialog = await openCard(answers, card({ members: [member(0), member(1)], memberCount: 2 }));
    expect(within(within(dialog).getByRole('region', { name: 'Участники' })).queryByRole('button', { name: 'Показать ещё' })).toBeNull();
  });

  it('shows a guild list answered as a plain array without the "more" note', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/guilds'] = () => ({ status: 200, body: [ROW] });
    render(<GuildsTab onChanged={() => undefined} />);
    expect(await screen.findByRole('button', { name: /Курилка/ })).toBeTruthy();
    expect(screen.queryByText(/серверов больше/)).toBeNull();
  });
});

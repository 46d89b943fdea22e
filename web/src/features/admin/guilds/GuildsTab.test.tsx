import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { GuildsTab } from './GuildsTab';

consoleScreenHooks();

const ROW = { id: 'g1', name: 'Курилка', icon: null, badge: null, ownerId: '76561198000000002', ownerName: 'Борис', members: 2, channels: 1, createdAt: '2024-01-01T00:00:00.000Z' };
const channel = (liveVoice: number, sharers: number, cams: number) => ({ id: 'c1', name: 'Болталка', type: 'voice', private: false, liveVoice, sharers, cams });

describe('the guild card', () => {
  it.each([
    [channel(0, 0, 0), []],
    [channel(3, 1, 0), ['в голосе: 3', 'эфир: 1']],
    [channel(2, 0, 2), ['в голосе: 2', 'с камерой: 2']],
  ])('tags a voice channel %j with %j', async (room, tags) => {
    const { answers } = consoleService();
    answers['GET /api/admin/guilds'] = () => ({ status: 200, body: { guilds: [ROW], more: false } });
    answers['GET /api/admin/guilds/g1'] = () => ({ status: 200, body: { ...ROW, badgeUntil: null, memberCount: 2, channels: [room], members: [] } });
    render(<GuildsTab onChanged={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: /Курилка/ }));
    const channels = await within(await screen.findByRole('dialog', { name: 'Карточка сервера' })).findByRole('region', { name: 'Каналы' });
    expect([...channels.querySelectorAll('.admin-tag')].map((tag) => tag.textContent)).toEqual(tags);
  });
});

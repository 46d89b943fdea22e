import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ME, setupFrameStore, stubVoice } from '../../../store/core/mediaStubForTests';
import { useApp } from '../../../store/core/useApp';
import type { GuildDetail, GuildSummary } from '../../../shared/wire/guilds';
import type { DmSummary } from '../../../shared/wire/people';
import { QuickSwitcher } from './QuickSwitcher';
import { candidatesOf, matchScore, switcherRows } from './candidates';
import { openCandidate } from './openCandidate';

const channel = (id: string, name: string, type: 'text' | 'voice' = 'text') => ({ id, guildId: 'g1', name, type, position: 0 });
const guildWith = (channels: ReturnType<typeof channel>[]) => ({ id: 'g1', name: 'Сервер один', channels, categories: [], members: [] }) as unknown as GuildDetail;
const dm = (id: string): DmSummary => ({ id, type: 'dm', name: null, icon: null, members: [{ steamId64: ME, name: 'Алиса' }, { steamId64: `u${id}`, name: `Собеседник ${id}`, nickname: null, avatar: null }] }) as unknown as DmSummary;
const server = (id: string): GuildSummary => ({ id, name: `Сервер ${id}`, icon: null, ownerId: 'x' });
const range = (count: number) => Array.from({ length: count }, (_, index) => index + 1);

describe('jump box ranking', () => {
  it('ranks генерал before агент for ген (3 against 3.5)', () => {
    expect(matchScore('ген', 'генерал')).toBe(3);
    expect(matchScore('ген', 'агент')).toBe(3.5);
    expect(matchScore('ген', 'гном')).toBeNull();
    const rows = switcherRows(candidatesOf({ guild: guildWith([channel('a', 'агент'), channel('b', 'генерал'), channel('c', 'гном')]), dms: [], guilds: [], me: ME }), '  ГЕН ');
    expect(rows.map((row) => row.name)).toEqual(['генерал', 'агент']);
  });

  it('breaks equal scores by the shorter name and keeps twelve rows', () => {
    const names = ['кот-обормот', 'кот', ...range(20).map((n) => `кот ${n}`)];
    const rows = switcherRows(candidatesOf({ guild: guildWith(names.map((name, index) => channel(`c${index}`, name))), dms: [], guilds: [], me: ME }), 'кот');
    expect(rows).toHaveLength(12);
    expect(rows[0].name).toBe('кот');
  });

  it('without a query takes 4 text, 2 voice, 4 conversations and 2 servers, and fills free rows in order', () => {
    const channels = [...range(10).map((n) => channel(`t${n}`, `текст ${n}`)), ...range(5).map((n) => channel(`v${n}`, `голос ${n}`, 'voice'))];
    const dms = range(10).map((n) => dm(String(n)));
    const full = switcherRows(candidatesOf({ guild: guildWith(channels), dms, guilds: range(5).map((n) => server(String(n))), me: ME }), '');
    expect(full.map((row) => row.id)).toEqual(['t1', 't2', 't3', 't4', 'v1', 'v2', '1', '2', '3', '4', '1', '2']);
    expect(full.slice(6, 10).map((row) => row.where)).toEqual(Array(4).fill('Личные сообщения'));
    expect(full.slice(10).map((row) => row.kind)).toEqual(['guild', 'guild']);
    const alone = switcherRows(candidatesOf({ guild: guildWith(channels), dms, guilds: [], me: ME }), '');
    expect(alone.map((row) => row.id)).toEqual(['t1', 't2', 't3', 't4', 'v1', 'v2', '1', '2', '3', '4', 't5', 't6']);
  });

  it('names a conversation by its name, the other member, or "Личное", and leaves the open server out', () => {
    const group = { ...dm('9'), type: 'group', name: 'Походники' } as DmSummary;
    const bare = { ...dm('8'), members: [{ steamId64: ME, name: 'Алиса' }] } as unknown as DmSummary;
    const rows = candidatesOf({ guild: guildWith([]), dms: [group, dm('7'), bare], guilds: [{ ...server('g1') }, server('g2')], me: ME });
    expect(rows.map((row) => [row.name, row.where])).toEqual([
      ['Походники', 'Группа'],
      ['Собеседник 7', 'Личные сообщения'],
      ['Личное', 'Личные сообщения'],
      ['Сервер g2', 'Сервер'],
    ]);
  });
});

describe('jump box window', () => {
  setupFrameStore(() => ({ view: 'guild', guild: guildWith([channel('c1', 'генерал'), channel('v1', 'болталка', 'voice')]), currentGuildId: 'g1', currentChannelId: 'c1' }));
  afterEach(cleanup);

  it('shows "Ничего не нашлось" for a query that matches nothing', () => {
    useApp.setState({ guild: null });
    render(<QuickSwitcher onClose={vi.fn()} />);
    fireEvent.change(screen.getByLabelText('Поиск по каналам и личным сообщениям'), { target: { value: 'zzz' } });
    expect(screen.getByText('Ничего не нашлось')).toBeTruthy();
  });

  it('moves the highlight with the arrows, clamped, and Enter closes then opens the row', () => {
    const onClose = vi.fn();
    const voice = stubVoice();
    render(<QuickSwitcher onClose={onClose} />);
    const input = screen.getByLabelText('Поиск по каналам и личным сообщениям');
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown']) fireEvent.keyDown(input, { key });
    expect(screen.getAllByRole('option').map((row) => row.getAttribute('aria-selected'))).toEqual(['false', 'true']);
    fireEvent.keyDown(input, { key: 'ArrowUp' });
    fireEvent.change(input, { target: { value: 'бол' } });
    expect(screen.getAllByRole('option')[0].getAttribute('aria-selected')).toBe('true');
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(onClose).toHaveBeenCalled();
    expect(voice.join).toHaveBeenCalledWith('v1', 'болталка', 'channel', undefined, expect.anything());
  });

  it('choosing the voice channel of the current call only opens the call overlay', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true, kind: 'channel' });
    const before = useApp.getState().callOverlayNonce;
    openCandidate({ id: 'v1', kind: 'voice', name: 'болталка', where: '', icon: null, seed: 'v1', adult: false, badge: null });
    expect(voice.join).not.toHaveBeenCalled();
    expect(useApp.getState().callOverlayNonce).toBe(before + 1);
  });
});

import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { VoiceActivity } from '../../kit/friendsActivity';
import * as store from '../../store';
import { ME, setupRestStub } from '../../store/core/restStubForTests';
import { setApp } from '../../store/core/useApp';
import { useVoice } from '../../store/voice';
import { ActivityPanel } from './ActivityPanel';
import { peopleNames, placeLine, roomButton, roomPeopleNames, whereWords } from './activityTexts';

setupRestStub();
afterEach(cleanup);

const BORIS_SEAT = { id: '76561198000000002', name: 'Борис' };
const person = (name: string) => ({ steamId64: name, name });
const room = (extra: Partial<VoiceActivity>): VoiceActivity => ({ kind: 'voice', друзья: [person('Вера')], others: [], total: 1, channelId: 'v1', channelName: 'Болталка', guildId: 'g1', guildName: 'Кружок', dm: false, group: null, withMe: false, ...extra });

describe('the words of the activity panel', () => {
  it.each([
    [[person('Вера')], 'Вера'],
    [[person('Вера'), person('Глеб')], 'Вера и Глеб'],
    [[person('Вера'), person('Глеб'), person('Дина'), person('Ян')], 'Вера, Глеб и ещё 2'],
  ])('names %#', (people, text) => {
    expect(peopleNames(people)).toBe(text);
  });

  it.each([
    [[person('Вера')], [], 'Вера'],
    [[person('Вера'), person('Глеб')], [], 'Вера и Глеб'],
    [[person('Вера')], [person('Стас')], 'Вера и ещё 1'],
    [[person('Вера'), person('Глеб')], [person('Стас')], 'Вера, Глеб и ещё 1'],
    [[person('Вера'), person('Глеб'), person('Дина')], [person('Стас'), person('Ян')], 'Вера, Глеб и ещё 3'],
  ])('names the friends of a room and counts the rest %#', (друзья, others, text) => {
    expect(roomPeopleNames(room({ друзья, others }))).toBe(text);
  });

  it.each([
    ['a room of a server', room({}), 'В голосовом канале', ['Кружок', 'Болталка'], { text: 'Зайти', label: 'Зайти в «Болталка»' }],
    ['a room the user is in', room({ withMe: true, guildName: null }), 'В голосовом канале', ['Сервер', 'Болталка'], { text: 'Открыть', label: 'Открыть канал «Болталка»' }],
    ['a group call', room({ dm: true, group: 'Походники', guildId: null, guildName: null }), 'В групповом звонке', ['Походники', 'Групповой звонок'], { text: 'Зайти', label: 'Зайти в «Походники»' }],
    ['a group call with the user', room({ dm: true, group: 'Походники', withMe: true }), 'В групповом звонке', ['Походники', 'Групповой звонок'], { text: 'Открыть', label: 'Открыть группу «Походники»' }],
    ['a private call', room({ dm: true, channelName: null }), 'В личном звонке', null, null],
    ['a room the friend hides', room({ channelId: null, channelName: null, guildId: null, guildName: null, room: 'channel' }), 'В голосовом канале', null, null],
  ])('%s', (_, entry, where, place, button) => {
    expect(whereWords(entry)).toBe(where);
    expect(placeLine(entry)).toEqual(place);
    expect(roomButton(entry)).toEqual(button);
  });
});

describe('the activity panel', () => {
  it('is quiet with nobody about, and lists a friend in a room with the way in', () => {
    const { rerender } = render(<ActivityPanel />);
    expect(screen.getByText('Пока тихо.')).toBeTruthy();
    setApp({
      friends: [{ steamId64: '76561198000000002', name: 'Борис' }],
      контакты: [{ steamId64: '76561198000000002', name: 'Борис' }],
      presence: { '76561198000000002': true },
      voiceStates: { v1: [{ id: '76561198000000002', name: 'Борис' }] as never },
      voiceNames: { v1: 'Болталка' },
      channelGuild: { v1: 'g1' },
      guilds: [{ id: 'g1', name: 'Кружок', icon: null, ownerId: 'x' }],
    });
    rerender(<ActivityPanel />);
    expect(screen.getByRole('heading').textContent).toBe('Активность друзей1');
    expect(screen.getByText('Кружок · Болталка')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Зайти в «Болталка»' })).toBeTruthy();
  });

  it.each([
    ['steps into a group call', [BORIS_SEAT], { text: 'Зайти', label: 'Зайти в «Походники»' }, 1],
    ['opens a group call the user is in', [BORIS_SEAT, { id: ME, name: 'Алиса' }], { text: 'Открыть', label: 'Открыть группу «Походники»' }, 0],
  ])('%s from its card', (_, seats, button, joins) => {
    const join = vi.fn(async () => undefined);
    useVoice.setState({ join } as never);
    setApp({
      friends: [{ steamId64: BORIS_SEAT.id, name: 'Борис' }],
      presence: { [BORIS_SEAT.id]: true },
      dms: [{ id: 'g7', type: 'group', name: 'Походники', members: [] } as never],
      voiceStates: { g7: [...seats, { id: '76561198000000009', name: 'Стас' }] as never },
    });
    render(<ActivityPanel />);
    expect(screen.getByText('Борис и ещё 1')).toBeTruthy();
    expect(screen.getByText('В групповом звонке')).toBeTruthy();
    expect(screen.getByText('Походники · Групповой звонок')).toBeTruthy();
    const way = screen.getByRole('button', { name: button.label });
    expect(way.textContent).toBe(button.text);
    fireEvent.click(way);
    expect(store.useApp.getState().currentDmId).toBe('g7');
    expect(join.mock.calls).toEqual(joins ? [['g7', 'Походники', 'dm']] : []);
  });
});

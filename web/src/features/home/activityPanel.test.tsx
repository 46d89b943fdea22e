import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { VoiceActivity } from '../../kit/friendsActivity';
import { setupRestStub } from '../../store/core/restStubForTests';
import { setApp } from '../../store/core/useApp';
import { ActivityPanel } from './ActivityPanel';
import { peopleNames, placeLine, roomButton, whereWords } from './activityTexts';

setupRestStub();
afterEach(cleanup);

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
});

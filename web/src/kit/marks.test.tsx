import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { activitiesOf, activityLine } from './activities';
import { ActivityLine } from './ActivityLine';
import { BadgeRow, BadgeTipHost } from './Badges';
import { placeBadgeTip } from './badgeTipPlacement';
import { friendsActivity, type FriendsActivityInput } from './friendsActivity';
import { gameArtSources, liveSources, markDead } from './gameArt';
import { playedWords } from './playClock';
import { ServerTagMark } from './ServerTagMark';
import { Avatar } from './Avatar';
import { useServerTagCard } from './serverTagCard';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('badges', () => {
  it('a tip shows after 350 ms of hover, at once when hovered again within 300 ms, and pins on click', () => {
    vi.useFakeTimers();
    render(
      <>
        <BadgeRow keys={['подтверждён', 'команда']} />
        <BadgeTipHost />
      </>,
    );
    const verified = screen.getByRole('img', { name: 'Подтверждённый профиль' });
    expect(verified.tabIndex).toBe(0);
    fireEvent.pointerEnter(verified, { pointerType: 'mouse' });
    act(() => void vi.advanceTimersByTime(300));
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => void vi.advanceTimersByTime(60));
    expect(screen.getByRole('tooltip').textContent).toContain('Проверено площадкой QUORIN');
    fireEvent.pointerLeave(verified);
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => void vi.advanceTimersByTime(200));
    const team = screen.getByRole('img', { name: 'Команда' });
    fireEvent.pointerEnter(team, { pointerType: 'mouse' });
    expect(screen.getByRole('tooltip').textContent).toContain('Звание площадки QUORIN');
    fireEvent.click(team);
    fireEvent.pointerLeave(team);
    expect(screen.getByRole('tooltip')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('a chip inside an unnamed control takes no focus; the tip sits above when it fits, below otherwise', () => {
    render(
      <button type="button">
        Вера <BadgeRow keys={['свой']} />
      </button>,
    );
    expect(screen.getByRole('img', { name: 'Из своих' }).hasAttribute('tabindex')).toBe(false);
    const viewport = { width: 800, height: 600 };
    expect(placeBadgeTip({ left: 100, top: 300, width: 15, height: 15 }, { width: 220, height: 120 }, viewport)).toEqual({ left: 8, top: 170, side: 'top', arrowX: 99.5 });
    expect(placeBadgeTip({ left: 790, top: 40, width: 10, height: 10 }, { width: 220, height: 120 }, viewport)).toMatchObject({ top: 60, side: 'bottom', arrowX: 208 });
  });

  it('a frame is drawn from 26 px up, the same key in the same hues', () => {
    const { container } = render(
      <>
        <Avatar name="Аня" size={38} рамка="листопад" />
        <Avatar name="Боря" size={40} рамка="листопад" />
        <Avatar name="Вера" size={24} рамка="листопад" />
        <Avatar name="Глеб" size={38} рамка="" />
      </>,
    );
    const frames = [...container.querySelectorAll<HTMLElement>('.avatar-frame')];
    expect(frames).toHaveLength(2);
    expect(frames[0].getAttribute('style')).toBe(frames[1].getAttribute('style'));
  });

  it('a server tag names itself and opens its server’s card', () => {
    render(<ServerTagMark tag={{ guildId: 'g1', config: { text: 'ЛИС', icon: 'leaf', color: '#aa5500' } }} />);
    fireEvent.click(screen.getByRole('button', { name: 'Тег сервера ЛИС' }));
    expect(useServerTagCard.getState().opening?.guildId).toBe('g1');
    fireEvent.click(screen.getByRole('button', { name: 'Тег сервера ЛИС' }));
    expect(useServerTagCard.getState().opening).toBeNull();
  });

  it('a server tag without colours of its own wears its icon’s natural ones', () => {
    render(<ServerTagMark inControl tag={{ guildId: 'g1', config: { text: 'ЛИС', icon: 'leaf' } }} />);
    const style = screen.getByRole('img', { name: 'Тег сервера ЛИС' }).style;
    expect([style.getPropertyValue('--tag-colour'), style.getPropertyValue('--guild-tag-icon-accent')]).toEqual(['#5fbf55', '#e4e86a']);
  });
});

describe('activity line', () => {
  const chess = { appId: '1', name: 'Шахматы' };
  it('voice comes first beside the custom status; the rest hide behind +n with their words', () => {
    const entries = activitiesOf({ voice: { room: 'channel', name: 'Болталка', channelId: 'v1' }, stream: true, games: [chess] });
    expect(entries.map((entry) => entry.label)).toEqual(['Болталка', 'Ведёт эфир', 'Шахматы']);
    const line = activityLine(entries, { text: 'работаю', emoji: '💻' });
    expect(line.shown.map((entry) => entry.label)).toEqual(['Болталка', 'работаю']);
    expect(line.more).toBe(', ещё: Ведёт эфир, играет в Шахматы');
    expect(activityLine(activitiesOf({ games: [chess] }), null).shown[0].label).toBe('Шахматы');
    expect(activitiesOf({ voice: { room: 'group', name: 'Друзья' } })[0].label).toBe('В группе «Друзья»');
  });

  it('a voice channel is a button and hovering opens the popover after 240 ms', () => {
    vi.useFakeTimers();
    const onVoiceClick = vi.fn();
    render(<ActivityLine activities={activitiesOf({ voice: { room: 'channel', name: 'Болталка', channelId: 'v1' }, games: [chess] })} onVoiceClick={onVoiceClick} />);
    fireEvent.click(screen.getByRole('button', { name: 'Болталка' }));
    expect(onVoiceClick).toHaveBeenCalledWith('v1');
    fireEvent.pointerEnter(document.querySelector('.activity-line') as Element, { pointerType: 'mouse' });
    act(() => void vi.advanceTimersByTime(240));
    expect(screen.getByRole('dialog', { name: 'Чем занимается' }).textContent).toContain('Шахматы');
  });

  it('says how long a game has run', () => {
    expect(playedWords(30_000)).toBe('идёт меньше минуты');
    expect(playedWords(61 * 60_000)).toBe('идёт 1 час 1 минуту');
    expect(playedWords(22 * 60_000)).toBe('идёт 22 минуты');
  });
});

describe('game pictures', () => {
  it('portrait art falls back to the header, and a dead address waits five minutes', () => {
    const sources = gameArtSources({ appId: '570', name: 'Игра' }, 'portrait');
    expect(sources).toEqual(['https://cdn.cloudflare.steamstatic.com/steam/apps/570/library_600x900.jpg', 'https://cdn.cloudflare.steamstatic.com/steam/apps/570/header.jpg']);
    markDead(sources[0], 1_000);
    expect(liveSources(sources, 1_000 + 4 * 60_000)).toEqual([sources[1]]);
    expect(liveSources(sources, 1_000 + 5 * 60_000)).toEqual(sources);
    expect(gameArtSources({ appId: 'local:abc', name: 'Своя', icon: 'data:image/png;base64,AA' }, 'small')).toEqual(['data:image/png;base64,AA']);
  });
});

describe('friends activity', () => {
  const friend = (id: string, name: string) => ({ steamId64: id, name });
  const base: FriendsActivityInput = {
    friends: [friend('a', 'Вера'), friend('b', 'Антон'), friend('c', 'Глеб'), friend('d', 'Дина')],
    presence: { a: true, b: true, c: true, d: false },
    activity: { a: { game: { appId: '1', name: 'Шахматы' } }, b: { game: { appId: '2', name: 'шахматы' } } },
    voiceStates: { v1: [{ id: 'a', name: 'Вера' }, { id: 'c', name: 'Глеб' }, { id: 'x', name: 'Чужой' }, { id: 'me', name: 'Я' }], dm1: [{ id: 'b', name: 'Антон' }] },
    voiceNames: { v1: 'Болталка' },
    channelGuild: { v1: 'g1' },
    guildNames: { g1: 'Кружок' },
    dmIds: new Set(['dm1']),
    groupNames: {},
    ownId: 'me',
  };
  it('friends of one room and of one game come together, rooms first', () => {
    const list = friendsActivity(base);
    expect(list.map((entry) => entry.kind)).toEqual(['voice', 'voice', 'game']);
    const [dm, room, game] = list;
    expect(dm).toMatchObject({ dm: true, друзья: [{ name: 'Антон' }] });
    expect(room).toMatchObject({ channelName: 'Болталка', guildName: 'Кружок', withMe: true, total: 4, others: [{ steamId64: 'x' }] });
    expect(room.kind === 'voice' && room.друзья.map((person) => person.name)).toEqual(['Вера', 'Глеб']);
    expect(game).toMatchObject({ friend: { name: 'Антон' }, вместе: [{ name: 'Вера' }] });
  });
});

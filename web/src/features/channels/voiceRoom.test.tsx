import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { memberLook } from '../chat/rows/useAuthor';
import type { Member } from '../../shared/wire/people';
import { showBubble, useSoundBubbles, type VoiceUser } from '../../store';
import { FoldedFaces, Occupants, VoiceCapacity, type OwnLive } from './VoiceRoom';

const VERA = '76561198000000003';
const vera: VoiceUser = { id: VERA, name: 'Вера', avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false };
const tag = { guildId: 'g1', identityVersion: 1, revision: 1, config: { text: 'СЕВ', icon: 'snowflake' as const } };
const member: Member = { steamId64: VERA, name: 'Вера', avatar: null, nickname: 'Верочка', badge: 'команда', guildTag: tag, nameStyle: 'заря' };

function occupants(known: Member | null, live: { own?: OwnLive | null; speaking?: Set<string>; me?: string } = {}) {
  const noop = () => undefined;
  return render(
    <Occupants
      people={[vera]}
      ownerId="owner"
      admins={new Set()}
      me={live.me ?? 'me'}
      own={live.own ?? null}
      speaking={live.speaking ?? new Set()}
      nameOf={(person) => memberLook(known, { name: person.name, avatar: null, frame: null, nameStyle: null }, { frame: undefined, nameStyle: undefined }).name}
      lookOf={(person) => memberLook(known, { name: person.name, avatar: person.avatar, frame: person.frame, nameStyle: person.nameStyle }, { frame: undefined, nameStyle: undefined })}
      mayDrag={() => false}
      onDragStart={noop}
      onMenu={noop}
      onWatch={noop}
    />,
  );
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  useSoundBubbles.setState({ пузыри: {} });
});

describe('voice room occupants', () => {
  it('wear the member record’s nickname, name style, badge and server tag', () => {
    occupants(member);
    const row = screen.getByRole('button', { name: /Верочка/ });
    expect(row.querySelector('[data-name-style="заря"]')?.textContent).toBe('Верочка');
    expect(screen.getByRole('img', { name: 'Команда' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Тег сервера СЕВ' })).toBeTruthy();
  });

  it('without a member record show the room record’s name and no marks', () => {
    occupants(null);
    expect(screen.getByRole('button', { name: /Вера/ }).querySelector('[data-name-style]')).toBeNull();
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('show a played sound for its time; an older play’s end leaves a newer one', () => {
    vi.useFakeTimers();
    occupants(null);
    act(() => showBubble(VERA, { n: 'Ура', e: '🎉', мс: 2000, номер: 1 }));
    expect(screen.getByRole('img', { name: 'Звук «Ура»' }).textContent).toBe('🎉');
    act(() => vi.advanceTimersByTime(1500));
    act(() => showBubble(VERA, { n: 'Барабан', e: '/sfx/drum.webp', мс: 2000, номер: 2 }));
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByRole('img', { name: 'Звук «Барабан»' }).querySelector('img')?.getAttribute('src')).toBe('/sfx/drum.webp');
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('img', { name: /Звук/ })).toBeNull();
  });
});

describe('the live state of the rows', () => {
  const quiet: OwnLive = { muted: false, deafened: false, sharing: false, cam: false };
  it.each([
    ['the own row shows the live mute before the server does', { me: VERA, own: { ...quiet, muted: true } }, 'Микрофон выключен', false],
    ['the own row shows live deafening', { me: VERA, own: { ...quiet, muted: true, deafened: true } }, 'Не слышит', false],
    ['a speaker of the user’s call wears the ring', { own: quiet, speaking: new Set([VERA]) }, null, true],
    ['a room the user is not in has no speakers', { own: null, speaking: new Set([VERA]) }, null, false],
  ])('%s', (_name, live, mark, ring) => {
    occupants(null, live);
    const row = screen.getByRole('button', { name: /Вера/ });
    expect(row.querySelector('.voice-sound')?.getAttribute('aria-label') ?? null).toBe(mark);
    expect(row.hasAttribute('data-speaking')).toBe(ring);
  });
});

describe('the capacity mark', () => {
  it.each([
    [3, 5, '03/05, занято 3 из 5', false],
    [100, 9, '100/09, занято 100 из 9', true],
    [4, 29, '04/29, занято 4 из 29', false],
    [4, 30, '', false],
    [4, undefined, '', false],
    [4, 0, '', false],
  ])('%i inside a limit of %s reads %j', (inside, limit, text, long) => {
    const { container } = render(<VoiceCapacity inside={inside} limit={limit} />);
    expect(container.textContent).toBe(text);
    expect(container.querySelector('[data-long]') !== null).toBe(long);
  });
});

describe('the folded faces', () => {
  it('show four faces and the rest, mark who speaks and name everyone for screen readers', () => {
    const people = ['Аня', 'Боря', 'Вера', 'Гоша', 'Даня'].map((name, index) => ({ ...vera, id: `u${index}`, name }));
    const { container } = render(<FoldedFaces people={people} channelName="Гостиная" speaking={new Set(['u2'])} />);
    expect(container.querySelectorAll('.folded-face')).toHaveLength(4);
    expect([...container.querySelectorAll('.folded-face')].map((face) => face.hasAttribute('data-speaking'))).toEqual([false, false, true, false]);
    expect(container.querySelector('.folded-more')?.textContent).toBe('+1');
    expect(container.querySelector('.sr-only')?.textContent).toBe(', в «Гостиная» 5: Аня, Боря, Вера, Гоша, Даня');
    expect(container.querySelector<HTMLElement>('.folded-faces')?.dataset.tip).toBe('Аня, Боря, Вера, Гоша и ещё 1');
  });
});

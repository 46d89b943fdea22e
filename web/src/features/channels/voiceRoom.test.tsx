import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { memberLook } from '../chat/rows/useAuthor';
import type { Member } from '../../shared/wire/people';
import { показатьПузырь, useSoundBubbles, type VoiceUser } from '../../store';
import { Occupants, VoiceCapacity } from './VoiceRoom';

const VERA = '76561198000000003';
const vera: VoiceUser = { id: VERA, name: 'Вера', avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false };
const tag = { guildId: 'g1', identityVersion: 1, revision: 1, config: { text: 'СЕВ', icon: 'snowflake' as const } };
const member: Member = { steamId64: VERA, name: 'Вера', avatar: null, nickname: 'Верочка', badge: 'команда', guildTag: tag, nameStyle: 'заря' };

function occupants(known: Member | null) {
  const noop = () => undefined;
  return render(
    <Occupants
      people={[vera]}
      ownerId="owner"
      admins={new Set()}
      me="me"
      own={null}
      speaking={new Set()}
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
    act(() => показатьПузырь(VERA, { n: 'Ура', e: '🎉', мс: 2000, номер: 1 }));
    expect(screen.getByRole('img', { name: 'Звук «Ура»' }).textContent).toBe('🎉');
    act(() => vi.advanceTimersByTime(1500));
    act(() => показатьПузырь(VERA, { n: 'Барабан', e: '/sfx/drum.webp', мс: 2000, номер: 2 }));
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByRole('img', { name: 'Звук «Барабан»' }).querySelector('img')?.getAttribute('src')).toBe('/sfx/drum.webp');
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('img', { name: /Звук/ })).toBeNull();
  });
});

describe('the capacity mark', () => {
  it('reads the count to screen readers and marks a count from 100 as long', () => {
    const { container, rerender } = render(<VoiceCapacity inside={3} limit={5} shown="03/05" />);
    expect(container.textContent).toBe('03/05, занято 3 из 5');
    expect(container.querySelector('[data-long]')).toBeNull();
    rerender(<VoiceCapacity inside={100} limit={9} shown="100/09" />);
    expect(container.querySelector('.occupancy')?.hasAttribute('data-long')).toBe(true);
  });
});

import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { GuildSummary } from '../../../shared/wire/guilds';
import type { DmSummary } from '../../../shared/wire/people';
import { ME, setupFrameStore } from '../../../store/core/mediaStubForTests';
import { useApp } from '../../../store/core/useApp';
import { useVoice } from '../../../store/voice';
import { RailCard, useRailCard } from './RailCard';
import { GuildEntry, type GuildVoice } from './RailEntries';

const VERA = '76561198000000003';
const GLEB = '76561198000000004';
const person = (id: string, name: string) => ({ id, name, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false });
const conversation = (id: string, type: 'dm' | 'group', name: string | null, people: string[]) => ({ id, type, name, icon: null, members: people.map((steamId64) => ({ steamId64, name: steamId64 === VERA ? 'Вера' : steamId64 })) }) as unknown as DmSummary;
const rect = { right: 60, top: 10, height: 46 } as DOMRect;
const cardText = (target: string) => {
  const { unmount } = render(<RailCard shown={{ target, rect }} />);
  const text = screen.getByRole('tooltip').textContent;
  unmount();
  return text;
};

describe('rail card of a conversation', () => {
  setupFrameStore(() => ({ dms: [conversation('dm1', 'dm', null, [ME, VERA]), conversation('gr1', 'group', 'Поход', [ME, VERA, GLEB])], presence: { [VERA]: true } }));

  it.each([
    ['a partner in the network with new messages', 'dm:dm1', {}, { dm1: 3 }, ['Вера', 'В сети', '3 новых сообщения']],
    ['the user alone in a group call', 'dm:gr1', { gr1: [person(ME, 'Я')] }, {}, ['Поход', '3 участника', 'Вы одни в звонке']],
    ['the user in a group call with two more', 'dm:gr1', { gr1: [person(ME, 'Я'), person(VERA, 'Вера'), person(GLEB, 'Глеб')] }, { gr1: 1 }, ['Вы в разговоре, с вами ещё 2', '1 новое сообщение']],
    ['the user in a one-to-one call', 'dm:dm1', { dm1: [person(ME, 'Я'), person(VERA, 'Вера')] }, {}, ['Вы в звонке']],
  ])('%s', (_name, target, voiceStates, unread, parts) => {
    useApp.setState({ voiceStates: voiceStates as never, unread });
    const text = cardText(target);
    for (const part of parts) expect(text).toContain(part);
  });
});

describe('rail marks of a server in voice', () => {
  const GUILD = 'g1';
  const ROOM = 'v1';
  const guild = { id: GUILD, name: 'Северный клуб', icon: null } as unknown as GuildSummary;
  setupFrameStore(() => ({ guilds: [guild], channelGuild: { [ROOM]: GUILD, v2: GUILD } }));
  afterEach(() => {
    cleanup();
    useVoice.setState({ channelId: null, connected: false } as never);
  });
  const sharer = { ...person(VERA, 'Вера'), sharing: true, cam: true };
  const filmed = { ...person(GLEB, 'Глеб'), cam: true };
  const talkers = ['76561198000000005', '76561198000000006', '76561198000000007', '76561198000000008', '76561198000000009', '76561198000000010'].map((id, n) => person(id, `Гость ${n + 1}`));

  function entry(voice: GuildVoice) {
    const place = { level: 1, position: 1, size: 1 };
    const noop = () => undefined;
    render(<GuildEntry guild={guild} count={undefined} voice={voice} muted={false} active={false} hiddenInFolder={false} folderId={null} place={place} onOpen={noop} focusKey={null} onFocusKey={noop} onKeyDown={noop} onMenu={noop} />);
    return screen.getByRole('treeitem');
  }

  it.each([
    ['someone shares and someone films', { here: false, sharing: true, cam: true }, 'there', 'Северный клуб, идёт разговор в голосовом канале, показывают экран', ['sharing', 'cam']],
    ['the user is there and someone films', { here: true, sharing: false, cam: true }, 'here', 'Северный клуб, вы в голосовом канале, с камерой', ['cam']],
    ['people only talk', { here: false, sharing: false, cam: false }, 'there', 'Северный клуб, идёт разговор в голосовом канале', []],
  ])('the entry says where the talk is when %s', (_name, voice, where, label, marks) => {
    const item = entry(voice);
    expect(item.getAttribute('aria-label')).toBe(label);
    expect(item.getAttribute('data-voice-here')).toBe(where);
    expect(['sharing', 'cam'].filter((mark) => item.hasAttribute(`data-${mark}`))).toEqual(marks);
  });

  it('the popover sorts the people into screens, cameras and voices, five faces a row and the rest counted', () => {
    useApp.setState({ voiceStates: { [ROOM]: [sharer, filmed, ...talkers.slice(0, 3)], v2: talkers.slice(3) } as never });
    render(<RailCard shown={{ target: `guild:${GUILD}`, rect }} />);
    const card = screen.getByRole('tooltip');
    expect(card.textContent).toContain('Идёт разговор в голосовом канале');
    const rows = [...card.querySelectorAll('.rail-card-row')].map((row) => [row.querySelector('.rail-card-line')?.textContent, row.querySelectorAll('.avatar').length, row.querySelector('.rail-card-more')?.textContent ?? '']);
    expect(rows).toEqual([
      ['Показывают экран', 1, ''],
      ['С камерой', 1, ''],
      ['В голосе', 5, '+1'],
    ]);
  });

  it('the popover says "here" while the user sits in one of the rooms, and closes when the window is resized', () => {
    useApp.setState({ voiceStates: { [ROOM]: [person(ME, 'Я'), ...talkers.slice(0, 1)] } as never });
    useVoice.setState({ channelId: ROOM, connected: true } as never);
    function Rail() {
      const root = useRef<HTMLDivElement>(null);
      const shown = useRailCard(root);
      return (
        <div ref={root}>
          <button type="button" data-rail-card={`guild:${GUILD}`}>
            клуб
          </button>
          <RailCard shown={shown} />
        </div>
      );
    }
    render(<Rail />);
    fireEvent.pointerOver(screen.getByRole('button', { name: 'клуб' }));
    const card = screen.getByRole('tooltip');
    expect(card.textContent).toContain('Вы в голосовом канале');
    expect([...card.querySelectorAll('.rail-card-row .rail-card-line')].map((line) => line.textContent)).toEqual(['В голосе']);
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});

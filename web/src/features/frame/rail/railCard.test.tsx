import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { DmSummary } from '../../../shared/wire/people';
import { ME, setupFrameStore } from '../../../store/core/mediaStubForTests';
import { useApp } from '../../../store/core/useApp';
import { RailCard } from './RailCard';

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

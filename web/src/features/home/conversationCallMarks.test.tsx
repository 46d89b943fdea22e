import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ME, setupRestStub } from '../../store/core/restStubForTests';
import { setApp } from '../../store/core/useApp';
import { useVoice } from '../../store/voice';
import { ConversationList } from './ConversationList';

setupRestStub();
afterEach(() => {
  cleanup();
  useVoice.setState({ channelId: null, connected: false, connecting: false });
});

const BORIS = { steamId64: '76561198000000002', name: 'Борис', avatar: null };
const VERA = { steamId64: '76561198000000003', name: 'Вера', avatar: null };
const me = { steamId64: ME, name: 'Алиса', avatar: null };
const seat = (person: { steamId64: string; name: string }, sharing = false) => ({ id: person.steamId64, name: person.name, muted: false, deafened: false, cam: false, sharing });

type Voice = { channelId: string | null; connected: boolean; connecting: boolean };
const away: Voice = { channelId: null, connected: false, connecting: false };
const inD1: Voice = { channelId: 'd1', connected: true, connecting: false };

describe("a conversation row's call marks", () => {
  it.each([
    ['an empty call', 'dm', [], away, null],
    ['a direct call holding only the other person', 'dm', [seat(BORIS)], away, { where: 'there', label: 'Идёт звонок', count: '' }],
    ['the same call once the user joins', 'dm', [seat(BORIS), seat(me)], inD1, { where: 'here', label: 'Вы в звонке', count: '' }],
    ['a direct call the user is still connecting to', 'dm', [], { ...inD1, connected: false, connecting: true }, { where: 'here', label: 'Вы в звонке', count: '' }],
    ['a room left behind with the stale channel', 'dm', [], { ...inD1, connected: false }, null],
    ['a group where two talk', 'group', [seat(BORIS), seat(VERA)], away, { where: 'there', label: 'В группе говорят · 2', count: '2' }],
    ['a group where two talk while the user is in another call', 'group', [seat(BORIS), seat(VERA)], { ...inD1, channelId: 'd2' }, { where: 'there', label: 'В группе говорят · 2', count: '2' }],
    ['a group call with the user', 'group', [seat(BORIS), seat(VERA), seat(me)], inD1, { where: 'here', label: 'Вы в разговоре группы · 3', count: '3' }],
    ['a group call the user has just entered alone', 'group', [], { ...inD1, connected: false, connecting: true }, { where: 'here', label: 'Вы в разговоре группы', count: '' }],
  ])('%s', (_, type, people, voice, mark) => {
    setApp({ dms: [{ id: 'd1', type, members: type === 'group' ? [me, BORIS, VERA] : [me, BORIS] } as never], voiceStates: { d1: people } as never });
    useVoice.setState(voice);
    const { container } = render(<ConversationList area={{ current: null }} />);
    const found = container.querySelector('.dm-call-mark');
    if (!mark) return expect(found).toBeNull();
    expect(found?.getAttribute('data-voice-here')).toBe(mark.where);
    expect(screen.getByRole('img', { name: mark.label }).getAttribute('data-tip')).toBe(mark.label);
    expect(found?.textContent).toBe(mark.count);
    expect(screen.queryByText('В ЭФИРЕ')).toBeNull();
  });

  it.each(['dm', 'group'])('shows "В ЭФИРЕ" in a %s while someone there shares a screen', (type) => {
    setApp({ dms: [{ id: 'd1', type, members: [me, BORIS, VERA] } as never], voiceStates: { d1: [seat(VERA), seat(BORIS, true)] } as never });
    render(<ConversationList area={{ current: null }} />);
    expect(screen.getByText('В ЭФИРЕ').getAttribute('data-tip')).toBe('Демонстрирует свой экран');
  });
});

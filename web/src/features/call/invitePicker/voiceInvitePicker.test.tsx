// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store/core/useApp';
import * as useSharedGuildsModule from '../../../store/people/sharedGuilds';
import { VoiceInvitePicker } from './VoiceInvitePicker';

const calls = vi.hoisted(() => ({ rung: [] as string[], invited: [] as unknown[], answer: null as unknown }));
vi.mock('../../../store', async (original) => ({
  ...(await original<typeof import('../../../store')>()),
  позвонитьЕщё: (_channel: string, id: string) => (calls.rung.push(id), true),
  inviteToVoice: async (_channel: string, body: unknown) => {
    calls.invited.push(body);
    if (calls.answer instanceof Error) throw calls.answer;
    return calls.answer;
  },
}));

const ME = 'me';
const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null });
const voiceState = (id: string) => ({ id, name: id, avatar: null, muted: false, deafened: false, sharing: false, cam: false });
const initialApp = useApp.getState();

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Я', avatar: null, status: 'online', settings: {} } } as never);
  calls.rung = [];
  calls.invited = [];
  calls.answer = null;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  useApp.setState(initialApp, true);
});

const open = (channelId: string, channelName = 'Гостиная') => render(<VoiceInvitePicker channelId={channelId} channelName={channelName} x={10} y={10} onClose={() => undefined} />);

describe('ringing members of a conversation', () => {
  const group = { id: 'g1', type: 'group' as const, name: 'Походники', icon: null, members: [member(ME, 'Я'), member('boris', 'Борис'), member('eve', 'Ева'), member('gleb', 'Глеб')] };

  it('lists those out of the call, rings one and keeps them as ringing for four seconds', () => {
    vi.useFakeTimers();
    useApp.setState({ dms: [group], voiceStates: { g1: [voiceState(ME), voiceState('eve')] }, blocked: [{ steamId64: 'gleb' }] } as never);
    open('g1');
    expect(screen.getByRole('dialog', { name: 'Позвать в звонок' })).toBeTruthy();
    expect(screen.getByText('Не в звонке')).toBeTruthy();
    expect(screen.queryByText('Ева')).toBeNull();
    expect((screen.getByRole('button', { name: 'Глеб: вы заблокировали этого человека' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Позвонить: Борис' }));
    expect(calls.rung).toEqual(['boris']);
    expect((screen.getByRole('button', { name: 'Борис: звоним' }) as HTMLButtonElement).disabled).toBe(true);
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.getByRole('button', { name: 'Позвонить: Борис' })).toBeTruthy();
  });

  it('adds a member who leaves the call while it is open, and marks one who comes back', () => {
    useApp.setState({ dms: [group], voiceStates: { g1: [voiceState(ME), voiceState('eve')] } } as never);
    open('g1');
    act(() => useApp.setState({ voiceStates: { g1: [voiceState(ME), voiceState('boris')] } } as never));
    expect(screen.getByRole('button', { name: 'Позвонить: Ева' })).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Борис: в звонке' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ['nobody else in it', [member(ME, 'Я')], 'Звать некого'],
    ['everyone in the call', [member(ME, 'Я'), member('boris', 'Борис')], 'Все уже в звонке'],
  ])('says so with %s', (_, members, text) => {
    useApp.setState({ dms: [{ ...group, members }], voiceStates: { g1: [voiceState(ME), voiceState('boris')] } } as never);
    open('g1');
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe('inviting into a server voice channel', () => {
  const friends = Array.from({ length: 8 }, (_, index) => ({ steamId64: `f${index}`, name: `Друг ${index}` }));

  it('searches from eight targets and marks an invitation sent', async () => {
    useApp.setState({ friends } as never);
    open('vc1');
    expect(screen.getByRole('dialog', { name: 'Пригласить в «Гостиная»' })).toBeTruthy();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Найти' }), { target: { value: 'друг 3' } });
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Друг 3' })));
    expect(calls.invited).toEqual([{ steamId64: 'f3' }]);
    expect(screen.getByText('Отправлено')).toBeTruthy();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Найти' }), { target: { value: 'никто' } });
    expect(screen.getByText('Никого с таким именем.')).toBeTruthy();
  });

  it.each([
    ['an unconfirmed answer', { error: 'unconfirmed' }, 'Результат приглашения не подтверждён. Проверьте, получил ли его адресат.', 'Не подтверждено'],
    ['a failure that throws', new Error('boom'), 'Результат приглашения не подтверждён. Проверьте, получил ли человек приглашение, перед повтором.', 'Не подтверждено'],
    ['a refusal', { error: 'forbidden' }, 'В этот канал вас пустить нельзя, поэтому и приглашать в него нечем.', null],
  ])('shows %s above the list', async (_, answer, line, mark) => {
    calls.answer = answer;
    useApp.setState({ friends: friends.slice(0, 2) } as never);
    open('vc1');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Друг 0' })));
    expect(screen.getByRole('alert').textContent).toBe(line);
    const button = screen.getByRole('button', { name: 'Друг 0' }) as HTMLButtonElement;
    if (mark) expect(button.textContent).toContain(mark);
    expect(button.disabled).toBe(mark !== null);
  });

  it('lists a person who takes invitations only from friends as unavailable', () => {
    useApp.setState({ dms: [{ id: 'd1', type: 'dm', name: null, icon: null, members: [member(ME, 'Я'), member('eve', 'Ева')] }] } as never);
    const { useSharedGuilds } = useSharedGuildsModule;
    useSharedGuilds.setState({ флаги: { eve: false } });
    open('vc1');
    const eve = screen.getByRole('button', { name: 'Ева' }) as HTMLButtonElement;
    expect(eve.disabled).toBe(true);
    expect(eve.textContent).toContain('Принимает только от друзей');
    useSharedGuilds.setState({ флаги: {} });
  });

  it('says there is nobody to invite and offers a link to the server', () => {
    const onInviteToServer = vi.fn();
    render(<VoiceInvitePicker channelId="vc1" channelName="Гостиная" x={10} y={10} onClose={() => undefined} onInviteToServer={onInviteToServer} />);
    expect(screen.getByText('В друзьях и переписках пусто.')).toBeTruthy();
    fireEvent.click(screen.getByText('Позвать людей на сервер ссылкой'));
    expect(onInviteToServer).toHaveBeenCalledOnce();
  });

  it('closes on Escape and on a press outside', () => {
    const onClose = vi.fn();
    render(<VoiceInvitePicker channelId="vc1" channelName="Гостиная" x={10} y={10} onClose={onClose} />);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.mouseDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DmSummary, Member } from '../../shared/wire/people';
import { ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import { setApp, useApp } from '../../store/core/useApp';
import { GroupMembersList } from './GroupMembersList';
import { groupMemberRows, type CallMarks } from './groupMemberRows';

vi.mock('../../kit/confirm', async (original) => ({ ...(await original<typeof import('../../kit/confirm')>()), ConfirmDialog: vi.fn(async () => true) }));

setupRestStub();
afterEach(cleanup);

const VERA = '76561198000000003';
const BORIS = '76561198000000002';
const GLEB = '76561198000000004';
const person = (steamId64: string, name: string): Member => ({ steamId64, name, avatar: null, nickname: null });
const quiet: CallMarks = { sharing: false, cam: false, deafened: false, muted: false };
const texts = (rows: ReturnType<typeof groupMemberRows>) => rows.map((row) => (row.kind === 'label' ? `#${row.text}` : row.name));

describe('group member rows', () => {
  const members = [person(ME, 'Алиса'), person(BORIS, 'Борис'), person(VERA, 'Вера'), person(GLEB, 'Глеб')];
  it.each([
    ['without a call: presence, then name', new Map<string, CallMarks>(), ['#Участники — 4', 'Алиса', 'Глеб', 'Борис', 'Вера']],
    ['with a call: the people in it first, counted as online', new Map([[VERA, quiet]]), ['#В разговоре — 1', 'Вера', '#Не в разговоре — 3', 'Алиса', 'Глеб', 'Борис']],
    ['everyone in the call leaves no empty part', new Map(members.map((member) => [member.steamId64, quiet])), ['#В разговоре — 4', 'Алиса', 'Борис', 'Вера', 'Глеб']],
  ])('%s', (_, inCall, expected) => {
    const rows = groupMemberRows({ members, createdBy: BORIS, inCall, online: (member) => member.steamId64 === ME || member.steamId64 === GLEB, activity: {}, friendNicknames: {} });
    expect(texts(rows)).toEqual(expected);
    expect(rows.filter((row) => row.kind === 'member' && row.creator).map((row) => row.key)).toEqual([BORIS]);
  });
});

describe('the member list of a group conversation', () => {
  const group = (createdBy: string, capacity?: number): DmSummary => ({
    id: 'g1',
    type: 'group',
    name: 'Поход',
    icon: null,
    createdBy,
    capacity,
    members: [person(ME, 'Алиса'), person(VERA, 'Вера'), person(BORIS, 'Борис')],
  });
  const open = (dm: DmSummary) => {
    setApp({ view: 'dm', currentDmId: dm.id, dms: [dm], voiceStates: { g1: [{ id: VERA, name: 'Вера', muted: true, deafened: false, sharing: true, cam: false, srvMuted: false, srvDeafened: false }] } });
    return render(<GroupMembersList group={dm} />);
  };
  const row = (name: string) => screen.getAllByRole('listitem').find((item) => item.querySelector('.member-name')?.textContent?.startsWith(name)) as HTMLElement;

  it('marks the user, the creator and the call, and holds the invitation at capacity', () => {
    open(group(ME, 3));
    screen.getByRole('heading', { name: 'В разговоре — 1' });
    screen.getByRole('heading', { name: 'Не в разговоре — 2' });
    expect(within(row('Алиса')).getByText('(вы)', { exact: false })).toBeTruthy();
    within(row('Алиса')).getByText('создатель группы');
    within(row('Вера')).getByLabelText('Показывает экран');
    within(row('Вера')).getByLabelText('Микрофон выключен');
    const invite = screen.getByRole('button', { name: 'Пригласить в группу' });
    expect(invite.getAttribute('aria-disabled')).toBe('true');
    expect(invite.getAttribute('data-tip')).toBe('В группе не больше 3 человек');
    fireEvent.click(invite);
    expect(useApp.getState().groupInviteFor).toBeNull();
  });

  it('lets the creator remove someone else, and asks the service', async () => {
    open(group(ME));
    fireEvent.click(screen.getByRole('button', { name: 'Пригласить в группу' }));
    expect(useApp.getState().groupInviteFor).toBe('g1');
    fireEvent.contextMenu(within(row('Вера')).getByRole('button'));
    const remove = screen.getByRole('menuitem', { name: 'Удалить из группы' });
    await act(async () => {
      fireEvent.click(remove);
      await vi.runAllTimersAsync();
    });
    expect(rest.fetches.some((fetch) => fetch.method === 'DELETE' && fetch.url.endsWith(`/api/dms/g1/members/${VERA}`))).toBe(true);
    expect(useApp.getState().dms[0].members.map((member) => member.steamId64)).toEqual([ME, BORIS]);
  });

  it('offers no removal to a member who did not create the group, nor on the user', () => {
    open(group(BORIS));
    fireEvent.contextMenu(within(row('Вера')).getByRole('button'));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).not.toContain('Удалить из группы');
    screen.getByRole('menuitem', { name: 'Открыть профиль' });
  });
});

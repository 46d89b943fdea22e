import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '../../../services/api/apiClient';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { permMask, PERM } from '../../../shared/permissionBits';
import type { CustomRole } from '../../../shared/wire/guilds';
import { useApp } from '../../../store';
import { formOfRole, movedOrder, rebaseRole, switchState, contrastNote } from './roleDraft';
import { readRoleMemberPage, membersWord } from './roleMembers';
import { SearchHitContext } from '../../settings/search/hitContext';
import { RoleMembersModal } from './RoleMembersModal';
import { ROLE_EXISTS, RolesEditor } from './RolesEditor';
import { ROLE_TEXTS } from './RolePanel';
import { keptStyleText } from './StyleChooser';

const role = (id: string, position: number, change: Partial<CustomRole> = {}): CustomRole => ({ id, guildId: 'g1', name: id, color: '#5ac57f', position, permissions: 0, ...change });
const snapshot = (item: CustomRole) => ({ name: item.name, color: item.color, permissions: item.permissions, hoist: item.hoist ?? false, mentionable: item.mentionable ?? false, style: item.styleSaved ?? item.style ?? 'одноцветный', colorSecondary: item.colorSecondary ?? null });
const answer = (status: number, body: unknown): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status >= 400 ? (body as Record<string, unknown>) : null });

describe('permission switches', () => {
  const grant = permMask('MANAGE_ROLES', 'KICK_MEMBERS');
  it('disables a bit the manager lacks, even on a role that has it', () => {
    expect(switchState('BAN_MEMBERS', permMask('BAN_MEMBERS'), grant, true)).toMatchObject({ on: true, disabled: true, note: 'У вас самих нет этого права, поэтому его нельзя выдать' });
  });
  it('shows every switch on and disabled while the draft holds the admin bit', () => {
    expect(switchState('KICK_MEMBERS', permMask('ADMIN'), permMask('ADMIN'), true)).toMatchObject({ on: true, disabled: true, note: 'Входит в «Администратор»' });
  });
  it.each([
    ['SEND_MESSAGES', 'Есть у всех участников. Запретить можно только в отдельном канале — «Права канала»'],
    ['CREATE_INVITE', 'Есть у всех участников сервера и снимается только вместе с участием'],
  ] as const)('shows the default bit %s on and disabled', (key, note) => {
    expect(switchState(key, 0, permMask('ADMIN'), true)).toMatchObject({ on: true, disabled: true, note });
  });
});

describe('rebasing a role draft', () => {
  it('keeps this manager’s permission edits and takes the other manager’s colour', () => {
    const base = formOfRole(role('r', 1, { permissions: permMask('KICK_MEMBERS') }));
    const draft = { ...base, permissions: permMask('KICK_MEMBERS', 'MANAGE_NICKNAMES') };
    const server = { ...base, color: '#6f9bf0', permissions: permMask('KICK_MEMBERS', 'MUTE_MEMBERS') };
    const { draft: next, notice } = rebaseRole(base, draft, server, 'Роль изменил другой управляющий');
    expect(next).toMatchObject({ color: '#6f9bf0', permissions: permMask('KICK_MEMBERS', 'MANAGE_NICKNAMES', 'MUTE_MEMBERS') });
    expect(notice).toContain('чужие изменения остальных полей сохранены');
  });
  it('lists a name both changed, not a bit both turned on', () => {
    const base = formOfRole(role('r', 1));
    const { draft, notice } = rebaseRole(base, { ...base, name: 'Моё', permissions: PERM.KICK_MEMBERS }, { ...base, name: 'Чужое', permissions: PERM.KICK_MEMBERS }, 'Данные обновлены');
    expect(draft).toMatchObject({ name: 'Моё', permissions: PERM.KICK_MEMBERS });
    expect(notice).toContain('оба изменили: название — стоит ваше значение');
  });
});

describe('role helpers', () => {
  it.each([
    [['a', 'b', 'c'], 'a', -1, null],
    [['a', 'b', 'c'], 'c', 1, null],
    [['a', 'b', 'c'], 'c', -1, ['a', 'c', 'b']],
  ] as const)('moves %j: %s by %i', (order, id, step, result) => {
    expect(movedOrder(order, id, step)).toEqual(result);
  });
  it.each([
    [1, '1 участник'],
    [3, '3 участника'],
    [11, '11 участников'],
    [22, '22 участника'],
    [25, '25 участников'],
  ])('counts %i as %s', (count, text) => expect(membersWord(count)).toBe(text));
  it('refuses a wearer page whose cursor is not its last member or repeats the asked one', () => {
    const members = [{ steamId64: 'a', name: 'Аня', avatar: null, nickname: null }];
    expect(readRoleMemberPage({ members, next: { name: 'Боря', userId: 'b' } }, null)).toBeNull();
    expect(readRoleMemberPage({ members, next: { name: 'Аня', userId: 'a' } }, { name: 'Аня', userId: 'a' })).toBeNull();
    expect(readRoleMemberPage({ members, next: null }, null)).not.toBeNull();
  });
  it('stops an unreadable colour and advises on a dim one', () => {
    expect(contrastNote('одноцветный', '#333333', null)?.level).toBe('стоп');
    expect(contrastNote('одноцветный', '#ffffff', null)).toBeNull();
  });
});

describe('the roles page', () => {
  const roles = [role('top', 3), role('mid', 2), role('low', 1)];
  let requests: { path: string; init?: RequestInit }[];
  beforeEach(() => {
    vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
    requests = [];
    useSession.setState({ status: 'in', user: { steamId64: 'u1', name: 'Аня', avatar: null, status: 'online', provider: 'local' } } as never);
    sessionCore.lifetime = Object.freeze({ epoch: sessionCore.epoch, actor: 'u1' });
    useApp.setState({ guild: { id: 'g1', name: 'Курилка', icon: null, ownerId: 'u1', categories: [], channels: [], members: [], roles, level: 'без буста' } as never });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });
  const serve = (handler: (path: string, init?: RequestInit) => api.RequestOutcome) =>
    vi.spyOn(api, 'запрос').mockImplementation(async (path, init) => {
      requests.push({ path, init });
      return handler(path, init);
    });

  it('sends one order for three quick moves', async () => {
    vi.useFakeTimers();
    serve(() => answer(200, { ok: true }));
    render(<RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />);
    const down = () => screen.getAllByRole('button', { name: 'Ниже' });
    fireEvent.click(down()[0]);
    fireEvent.click(down()[1]);
    fireEvent.click(screen.getAllByRole('button', { name: 'Выше' })[2]);
    await act(async () => void vi.advanceTimersByTime(500));
    const orders = requests.filter((request) => request.path.endsWith('/roles/order'));
    expect(orders).toHaveLength(1);
    expect(JSON.parse(String(orders[0].init?.body))).toEqual({ order: ['mid', 'top', 'low'] });
  });

  it('closes a role deleted meanwhile with its note, after a refresh finds it gone', async () => {
    const edited = roles[1];
    serve((path, init) => {
      if (init?.method === 'PATCH') return answer(502, {});
      if (path === '/api/guilds/g1/roles/mid') return requests.length <= 1 ? answer(200, { role: edited, expected: snapshot(edited) }) : answer(404, { error: 'no-such-role' });
      if (path === '/api/guilds/g1/roles') return answer(200, { roles: [roles[0], roles[2]] });
      return answer(502, {});
    });
    render(<RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'mid' }));
    await act(async () => undefined);
    fireEvent.change(screen.getByDisplayValue('mid'), { target: { value: 'новое имя' } });
    fireEvent.click(screen.getByRole('button', { name: /Сохранить/ }));
    await act(async () => undefined);
    expect(document.body.textContent).toContain(ROLE_TEXTS.unconfirmed);
    fireEvent.click(screen.getByRole('button', { name: 'Обновить данные и сверить черновик' }));
    await act(async () => undefined);
    expect(useApp.getState().toasts.at(-1)?.preview).toBe(ROLE_TEXTS.gone);
    expect(screen.queryByRole('tab', { name: 'Отображение' })).toBeNull();
  });

  it('keeps a style above the server level chosen and says it will come back', async () => {
    const hologram = role('mid', 2, { style: 'одноцветный', styleSaved: 'голограмма' });
    useApp.setState({ guild: { ...useApp.getState().guild, roles: [roles[0], hologram, roles[2]] } as never });
    serve(() => answer(200, { role: hologram, expected: snapshot(hologram) }));
    render(<RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'mid' }));
    await act(async () => undefined);
    expect(screen.getByRole('radio', { name: /Голограмма/ }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText(keptStyleText('голограмма'))).toBeTruthy();
  });

  it('rebases onto another manager’s colour after a conflict and keeps this manager’s permission edits', async () => {
    const edited = roles[1];
    const theirs = { ...edited, color: '#6f9bf0' };
    serve((_path, init) => {
      if (init?.method === 'PATCH') return answer(409, { error: 'role-conflict', current: { role: theirs, expected: snapshot(theirs) } });
      return answer(200, { role: edited, expected: snapshot(edited) });
    });
    render(<RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'mid' }));
    await act(async () => undefined);
    fireEvent.click(screen.getByRole('tab', { name: /^Права/ }));
    fireEvent.click(screen.getByRole('switch', { name: 'Кикать' }));
    fireEvent.click(screen.getByRole('button', { name: /Сохранить/ }));
    await act(async () => undefined);
    const patch = requests.find((request) => request.init?.method === 'PATCH');
    expect(JSON.parse(String(patch?.init?.body))).toEqual({ permissions: PERM.KICK_MEMBERS, expected: snapshot(edited) });
    expect(document.body.textContent).toContain('Роль изменил другой управляющий: «mid», прав — 0. Ваши правки перенесены на эту версию, чужие изменения остальных полей сохранены.');
    expect(screen.getByRole('switch', { name: 'Кикать' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: /Сохранить/ }));
    await act(async () => undefined);
    const second = requests.filter((request) => request.init?.method === 'PATCH')[1];
    expect(JSON.parse(String(second?.init?.body))).toEqual({ permissions: PERM.KICK_MEMBERS, expected: snapshot(theirs) });
  });

  it('opens the first role on the tab a search hit names', async () => {
    serve(() => answer(200, { role: roles[0], expected: snapshot(roles[0]) }));
    const hit = { запись: { раздел: 'roles', подпись: 'Кикать', вид: 'настройка' as const, номер: 0, когда: ROLE_EXISTS, вкладка: 'права' }, n: 1 };
    render(
      <SearchHitContext.Provider value={hit}>
        <RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />
      </SearchHitContext.Provider>,
    );
    await act(async () => undefined);
    expect(screen.getByRole('tab', { name: /^Права/ }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('switch', { name: 'Кикать' })).toBeTruthy();
  });

  it('lists who wears a role from its menu, people online first', async () => {
    serve(() => answer(502, {}));
    const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, roleIds: ['mid'] });
    useApp.setState({ guild: { ...useApp.getState().guild, members: [member('a', 'Аня'), member('b', 'Яна'), { ...member('c', 'Вера'), roleIds: [] }], memberCount: 3 } as never });
    useApp.setState({ presence: { ...useApp.getState().presence, b: true } });
    render(<RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Действия с ролью «mid»' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Кто в роли «mid»/ }));
    const dialog = screen.getByRole('dialog', { name: 'Участники роли' });
    expect(dialog.textContent).toContain('mid · 2 участника');
    expect([...dialog.querySelectorAll('.roles-name')].map((row) => row.textContent?.split(' ').at(-1))).toEqual(['Яна', 'Аня']);
  });

  it('pages through the wearers of a server not loaded whole as the list nears its end', async () => {
    const wearer = (index: number) => ({ steamId64: `w${String(index).padStart(3, '0')}`, name: `Участник ${String(index).padStart(3, '0')}`, avatar: null, nickname: null });
    const pageOf = (from: number, size: number, more: boolean) => {
      const members = Array.from({ length: size }, (_, index) => wearer(from + index));
      const last = members.at(-1)!;
      return { members, next: more ? { name: last.name, userId: last.steamId64 } : null, total: 60 };
    };
    vi.useFakeTimers({ toFake: ['Date'] });
    useApp.setState({ guild: { ...useApp.getState().guild, members: [], memberCount: 500 } as never });
    serve((path) => answer(200, path.includes('afterId=') ? pageOf(50, 10, false) : pageOf(0, 50, true)));
    render(<RoleMembersModal guildId="g1" roleId="mid" onClose={() => undefined} />);
    await act(async () => undefined);
    expect(screen.getByRole('dialog').textContent).toContain('mid · 60 участников');
    vi.setSystemTime(Date.now() + 300);
    fireEvent.scroll(document.querySelector('.role-members-list') as HTMLElement);
    await act(async () => undefined);
    expect(requests.map((request) => request.path)).toEqual([
      '/api/guilds/g1/roles/mid/members',
      `/api/guilds/g1/roles/mid/members?afterName=${encodeURIComponent('Участник 049')}&afterId=w049`,
    ]);
    fireEvent.scroll(document.querySelector('.role-members-list') as HTMLElement);
    expect(requests).toHaveLength(2);
  });

  it('draws a hostile role name as text', () => {
    useApp.setState({ guild: { ...useApp.getState().guild, roles: [role('x', 1, { name: '<img src=x onerror=alert(1)>' })] } as never });
    serve(() => answer(502, {}));
    render(<RolesEditor guildId="g1" onGuardChange={() => undefined} onBlocked={() => undefined} />);
    expect(screen.getByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});

import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { PERM } from '../../shared/permissionBits';
import { rest, setupRestStub } from '../../store/core/restStubForTests';
import { setApp } from '../../store/core/useApp';
import { InviteModal } from './InviteModal';

setupRestStub();
afterEach(cleanup);

const ANNA = '76561198000000011';
const BORIS = '76561198000000012';
const VERA = '76561198000000013';
const friend = (steamId64: string, name: string) => ({ steamId64, name, avatar: null });

function guild(permissions: number, paused: boolean) {
  setApp({
    friends: [friend(ANNA, 'Анна'), friend(BORIS, 'Борис'), friend(VERA, 'Вера')],
    guild: {
      id: 'g1',
      name: 'Клуб',
      ownerId: 'someone',
      me: { permissions, owner: false, topRole: 0 },
      members: [],
      roles: [],
      channels: [{ id: 'c1', name: 'общий', type: 'text' }],
      categories: [],
      invitesPaused: paused,
      invitesPausedUntil: null,
    } as never,
  });
}

async function open(answers: Record<string, { status: number; body?: unknown }>) {
  rest.answer = (url) => answers[url] ?? { status: 404 };
  render(<InviteModal guildId="g1" onClose={() => undefined} />);
  await act(() => Promise.resolve());
  await act(() => Promise.resolve());
}

const rowOf = (name: string) => screen.getByText(name).closest('li') as HTMLElement;
const names = () => screen.getAllByRole('listitem').map((item) => item.querySelector('.guild-invite-name')?.firstChild?.textContent);

describe('the invite dialog', () => {
  it('with entry paused a manager still adds a friend directly', async () => {
    guild(PERM.MANAGE_GUILD | PERM.CREATE_INVITE, true);
    await open({ '/api/guilds/g1/invites': { status: 200, body: { code: 'AbCd1234' } }, '/api/guilds/g1/invite-check': { status: 200, body: { нельзя: [] } }, '/api/guilds/g1/members': { status: 200, body: { added: true } } });
    expect(screen.getByText('Вход закрыт: ссылка сейчас никого не пустит. Добавить человека напрямую вы всё равно можете.')).toBeTruthy();
    fireEvent.click(within(rowOf('Анна')).getByRole('button', { name: 'Добавить' }));
    await act(() => Promise.resolve());
    await act(() => Promise.resolve());
    expect(within(rowOf('Анна')).getByText('Теперь здесь')).toBeTruthy();
  });

  it('with entry paused a member cannot send the link', async () => {
    guild(PERM.CREATE_INVITE, true);
    await open({ '/api/guilds/g1/invites': { status: 200, body: { code: 'AbCd1234' } }, '/api/guilds/g1/invite-check': { status: 200, body: { нельзя: [] } } });
    const button = within(rowOf('Анна')).getByRole('button', { name: 'Пригласить' }) as HTMLButtonElement;
    expect([button.disabled, button.title]).toEqual([true, 'вход на сервер закрыт — ссылка сейчас никого не пустит']);
    expect(screen.getByText('Вход на сервер закрыт')).toBeTruthy();
  });

  it('people answered as not invitable read "Позвать нельзя" and sort last; the link and its terms show', async () => {
    guild(PERM.CREATE_INVITE, false);
    await open({
      '/api/guilds/g1/invites': { status: 200, body: { code: 'AbCd1234', expiresAt: new Date(Date.now() + 86_400_000).toISOString(), maxUses: 10, uses: 0 } },
      '/api/guilds/g1/invite-check': { status: 200, body: { нельзя: [ANNA] } },
    });
    expect(names()).toEqual(['Борис', 'Вера', 'Анна']);
    expect(within(rowOf('Анна')).getByText('Позвать нельзя')).toBeTruthy();
    expect((screen.getByPlaceholderText('Готовим ссылку…') as HTMLInputElement).value).toBe(`${location.origin}/invite/AbCd1234`);
    expect(screen.getByText(/перестанет действовать через сутки или после 10 входов/).textContent).toContain('Бессрочную ссылку и ссылку без предела входов делает тот, кто управляет сервером.');
  });

  it('a refused creation names why, and a failed check leaves every row open with a note', async () => {
    guild(PERM.CREATE_INVITE, false);
    await open({ '/api/guilds/g1/invites': { status: 403, body: { error: 'forbidden' } }, '/api/guilds/g1/invite-check': { status: 500 } });
    expect(screen.getByText('Нужно право приглашать на этот сервер')).toBeTruthy();
    expect(screen.getByText('Не удалось проверить, кого звать нельзя, — список показан целиком.')).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Пригласить' })).toHaveLength(3);
  });

  it('draws the first page of a long list and the rest as it scrolls near its end', async () => {
    guild(PERM.CREATE_INVITE, false);
    setApp({ friends: Array.from({ length: 50 }, (_, n) => friend(`7656119900000${String(n).padStart(4, '0')}`, `Друг ${n}`)) });
    await open({ '/api/guilds/g1/invite-check': { status: 200, body: { нельзя: [] } } });
    expect(screen.getAllByRole('listitem')).toHaveLength(20);
    const lists = document.querySelector('.guild-invite-lists') as HTMLElement;
    for (const [key, value] of [['scrollHeight', 1000], ['clientHeight', 380], ['scrollTop', 300]] as const) Object.defineProperty(lists, key, { configurable: true, value });
    fireEvent.scroll(lists);
    expect(screen.getAllByRole('listitem')).toHaveLength(50);
  });
});

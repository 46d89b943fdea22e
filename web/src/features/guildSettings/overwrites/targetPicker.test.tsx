import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PERM } from '../../../shared/permissionBits';
import { rest, setupRestStub } from '../../../store/core/restStubForTests';
import { useApp } from '../../../store/core/useApp';
import { resetMemberPaging } from '../../../store/guilds/memberPaging';
import { resetMemberSearch } from '../../chat/search/memberSearch';
import { OverwriteEditor } from './OverwriteEditor';

setupRestStub();
afterEach(() => {
  cleanup();
  resetMemberSearch();
  resetMemberPaging();
});

const GUILD = 'g1';
const person = (steamId64: string, name: string, nickname: string | null = null) => ({ steamId64, name, avatar: null, nickname });
const VERA = person('76561198000000003', 'Вера');
const FAR = person('76561198000000777', 'far_away', 'Верочка с окраины');
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

function openEditor(found: { status: number; body: unknown }): void {
  useApp.setState({
    view: 'guild',
    guild: { id: GUILD, name: 'Клуб', icon: null, ownerId: '76561198000000001', categories: [], channels: [], members: [VERA], roles: [], level: 'без буста', memberCount: 5000 } as never,
  });
  rest.answer = (url) => {
    if (url.includes('/members/search')) return found;
    if (url.includes('/members?ids=')) return { status: 200, body: { members: [] } };
    if (url.includes('/overrides/member/')) return { status: 200, body: { ok: true, allow: PERM.VIEW_CHANNEL, deny: 0 } };
    return { status: 200, body: { overrides: [] } };
  };
  render(<OverwriteEditor channelId="c1" isText />);
}

async function typeInPicker(text: string): Promise<HTMLElement> {
  await flush();
  fireEvent.click(screen.getByRole('button', { name: 'Добавить роль или участника' }));
  const field = screen.getByRole('textbox', { name: 'Найти роль или участника' });
  fireEvent.change(field, { target: { value: text } });
  return field.parentElement!;
}

describe('the overwrite picker on a large server', () => {
  it('shows loaded matches at once, merges the service’s, and a member not loaded gets a rule', async () => {
    openEditor({ status: 200, body: { members: [VERA, FAR], ещё: true } });
    const picker = await typeInPicker('вер');
    expect(within(picker).getByRole('button', { name: 'Вера' })).toBeTruthy();
    expect(within(picker).getByText('Ищем…')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(within(picker).getAllByRole('button').map((button) => button.textContent)).toEqual(['Вера', 'Верочка с окраины']);
    expect(within(picker).getByText('Показаны первые совпадения — уточните имя.')).toBeTruthy();
    expect(rest.fetches.filter((fetch) => fetch.url.includes('/members/search')).map((fetch) => fetch.url)).toEqual([`/api/guilds/${GUILD}/members/search?q=${encodeURIComponent('вер')}`]);

    fireEvent.click(within(picker).getByRole('button', { name: 'Верочка с окраины' }));
    await flush();
    expect(screen.queryByRole('textbox', { name: 'Найти роль или участника' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Верочка с окраины' }).closest('[aria-current]')).toBeTruthy();
    expect(rest.fetches.some((fetch) => fetch.url.includes(`/members?ids=${FAR.steamId64}`))).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Разрешить: Видеть канал' }));
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить изменения' }));
    await flush();
    expect(rest.fetches.find((fetch) => fetch.method === 'PUT')).toMatchObject({ url: `/api/channels/c1/overrides/member/${FAR.steamId64}`, body: { allow: PERM.VIEW_CHANNEL, deny: 0, expected: null } });
  });

  it('a refused search keeps the loaded matches and offers "Повторить"', async () => {
    openEditor({ status: 503, body: { error: 'busy' } });
    const picker = await typeInPicker('вер');
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(within(picker).getByRole('button', { name: 'Вера' })).toBeTruthy();
    expect(within(picker).getByRole('alert').textContent).toContain('Повторить');
    rest.answer = () => ({ status: 200, body: { members: [FAR], ещё: false } });
    fireEvent.click(within(picker).getByRole('button', { name: 'Повторить' }));
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(within(picker).getByRole('button', { name: 'Верочка с окраины' })).toBeTruthy();
    expect(within(picker).queryByRole('alert')).toBeNull();
  });

  it('says so when neither the loaded members nor the service know the name', async () => {
    openEditor({ status: 200, body: { members: [], ещё: false } });
    const picker = await typeInPicker('глеб');
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(within(picker).getByText('Никого по «глеб».')).toBeTruthy();
  });
});

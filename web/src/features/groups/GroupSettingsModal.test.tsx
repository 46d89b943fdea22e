import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import type { DmSummary } from '../../shared/wire/people';
import { GroupSettingsModal } from './GroupSettingsModal';
import { useGroupLinkChanges } from './groupLink';

setupRestStub();
beforeEach(() => useGroupLinkChanges.setState({ mutation: null, clipboard: null, revision: 0 }));
afterEach(cleanup);

const OTHER = '76561198000000301';
const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null });
const group = (createdBy: string): DmSummary => ({ id: 'g1', type: 'group', name: 'Поход', icon: null, createdBy, capacity: 10, members: [member(ME, 'Я'), member(OTHER, 'Вера')] }) as DmSummary;
const LINK = { code: 'AbCdEfGhJk', expiresAt: '2026-12-20T10:00:00.000Z' };

async function open(dm: DmSummary) {
  rest.answer = (url) => {
    const method = rest.fetches.at(-1)?.method;
    if (url === '/api/dms/g1/invite') return method === 'DELETE' ? { status: 200, body: { ok: true, было: false } } : { status: 200, body: LINK };
    if (url === '/api/dms/candidates') return { status: 200, body: { candidates: [] } };
    return { status: 404 };
  };
  render(<GroupSettingsModal dm={dm} onClose={vi.fn()} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
}

describe('the group settings dialog', () => {
  it('a revoke the service answers with no live link says so and shows no link', async () => {
    await open(group(ME));
    fireEvent.click(screen.getByRole('button', { name: 'Отозвать' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('На момент ответа сервера живой ссылки уже не было.')).toBeTruthy();
    expect(screen.queryByRole('textbox', { name: 'Ссылка-приглашение' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Создать ссылку' })).toBeTruthy();
  });

  it('the owner may hand the group over or remove others; a member may not', async () => {
    await open(group(ME));
    expect(screen.getByRole('button', { name: 'Передать группу Вера' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Удалить Вера из группы' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Удалить группу' })).toBeTruthy();
    cleanup();
    await open(group(OTHER));
    expect(screen.queryByRole('button', { name: 'Передать группу Вера' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Удалить группу' })).toBeNull();
  });

  it('an emptied name is not sent', async () => {
    await open(group(ME));
    fireEvent.change(screen.getByRole('textbox', { name: 'Название группы' }), { target: { value: '  ' } });
    fireEvent.click(screen.getByRole('button', { name: /Сохранить/ }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Введите название группы.')).toBeTruthy();
    expect(rest.fetches.some((call) => call.method === 'PATCH')).toBe(false);
  });
});

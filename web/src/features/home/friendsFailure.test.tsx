import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { rest, setupRestStub } from '../../store/core/restStubForTests';
import { useApp } from '../../store/core/useApp';
import { loadBlocks, loadFriends } from '../../store/people';
import { FriendsPage } from './FriendsPage';

setupRestStub();
afterEach(cleanup);
// A wide window: the phone page has no requests tab.
beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
});

const settle = async (work?: Promise<unknown>) => {
  await act(() => vi.runAllTimersAsync());
  await work;
};

describe('friends lists that did not arrive', () => {
  it('a failed friends load is told apart from having no friends, and a retry brings the list', async () => {
    rest.answer = () => ({ status: 500, body: {} });
    await settle(loadFriends());
    expect(useApp.getState()).toMatchObject({ friendsFailed: true, friendsLoaded: false });
    render(<FriendsPage />);
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Список друзей не загрузился — это не «друзей нет».');
    expect(screen.queryByText('Друзей пока нет — добавьте кого-нибудь.')).toBeNull();
    // A request out: not alone, just without friends yet.
    rest.answer = () => ({ status: 200, body: { friends: [], incoming: [], outgoing: [{ steamId64: '76561198000000002', name: 'Борис' }] } });
    fireEvent.click(screen.getByRole('button', { name: 'Попробовать снова' }));
    await settle();
    expect(useApp.getState()).toMatchObject({ friendsFailed: false, friendsLoaded: true });
    expect(screen.getByText('Друзей пока нет — добавьте кого-нибудь.')).toBeTruthy();
  });

  it('with nobody at all, a wide page shows the invite card with the profile link', async () => {
    await settle(loadFriends({ friends: [], incoming: [], outgoing: [] }));
    render(<FriendsPage />);
    await settle();
    expect(screen.getByText('У вас пока нет друзей')).toBeTruthy();
    expect((screen.getByRole('textbox', { name: 'Ссылка вашего профиля' }) as HTMLInputElement).value).toBe(`${location.origin}/u/76561198000000001`);
  });

  it('a failed block list says so on its tab instead of "Никого не заблокировано."', async () => {
    useApp.setState({ friendsLoaded: true });
    rest.answer = () => ({ status: 403, body: {} });
    await settle(loadBlocks());
    expect(useApp.getState()).toMatchObject({ blocksFailed: true, blocksLoaded: false, blocksLoading: false });
    render(<FriendsPage />);
    fireEvent.click(screen.getByRole('tab', { name: /Заблокированные/ }));
    expect(screen.getByRole('alert').textContent).toContain('Список заблокированных не загрузился — это не «никого нет».');
    expect(screen.queryByText('Никого не заблокировано.')).toBeNull();
  });
});

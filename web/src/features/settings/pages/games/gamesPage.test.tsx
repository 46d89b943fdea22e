import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../../services/bridge/fakeShellForTests';
import { setGameActivity, useGameActivity } from '../../../../services/desktop/gameActivity';
import { takeDetection, useDetectedGames } from '../../../../services/desktop/gameDetection';

const settings = vi.hoisted(() => ({ value: {} as Record<string, unknown>, saved: [] as unknown[] }));
vi.mock('../settingSave', () => ({
  useSettings: () => settings.value,
  saveSetting: async (patch: Record<string, unknown>) => {
    settings.saved.push(patch);
    return true;
  },
}));
const { default: GamesPage } = await import('./GamesPage');

let shell: FakeShell | null = null;
const lastConfig = () => shell!.emitted.filter((item) => item.event === 'games-set-config').at(-1)?.payload;

beforeEach(() => {
  settings.value = {};
  settings.saved = [];
  setGameActivity({ enabled: true, hidden: [], custom: [], seen: [] });
  useDetectedGames.setState({ games: [] });
});
afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  localStorage.clear();
});

async function show() {
  render(<GamesPage />);
  await act(async () => undefined);
}

describe('the games page in a browser', () => {
  it('has no local list and says only Steam could tell', async () => {
    await show();
    expect(screen.getByText('Определять нечем — Steam не привязан')).toBeTruthy();
    expect(screen.getByText('только в приложении')).toBeTruthy();
    expect(screen.queryByText('Игры на этом компьютере')).toBeNull();
  });

  it('with activity hidden by privacy says so above everything', async () => {
    settings.value = { hideActivity: true };
    await show();
    expect(screen.getByText('Скрыто настройкой приватности')).toBeTruthy();
    expect(screen.getByText(/оно перекрывает всё на этой странице/)).toBeTruthy();
  });
});

describe('the games page in the desktop program', () => {
  beforeEach(() => {
    shell = installFakeShell({ answers: { 'games-list-running': ['games-running', [{ exe: 'Notepad.exe', title: 'Блокнот — заметки' }, { exe: 'cs2.exe', title: 'Counter-Strike 2' }]] } });
  });

  it('shows the running game, hides it by its eye and tells the watcher', async () => {
    await show();
    act(() => void takeDetection({ exe: 'cs2.exe', name: 'Counter-Strike 2' }));
    expect(screen.getByRole('status').textContent).toContain('Counter-Strike 2');
    expect(screen.getByText('сейчас')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Скрыть Counter-Strike 2' }));
    expect(useGameActivity.getState().hidden).toEqual(['cs2.exe']);
    expect((lastConfig() as { watch: { exe: string }[] }).watch.some((game) => game.exe === 'cs2.exe')).toBe(false);
    expect(screen.getByRole('status').textContent).toContain('Сейчас ничего не найдено');
    expect(screen.getByRole('switch', { name: 'Показывать Counter-Strike 2' })).toBeTruthy();
  });

  it('switching the activity off saves it and stops the watcher', async () => {
    await show();
    fireEvent.click(screen.getByRole('switch', { name: /Показывать, во что я играю/ }));
    expect(settings.saved).toEqual([{ showGameActivity: false }]);
    expect(lastConfig()).toEqual({ enabled: false, watch: [] });
  });

  it('marks the running games as the page opens', async () => {
    await show();
    // The list comes back over the bridge's promises; a loaded machine may need more than one turn.
    await waitFor(() => expect(useDetectedGames.getState().games).toEqual([{ exe: 'cs2.exe', name: 'Counter-Strike 2', appId: '730' }]), { timeout: 10_000 });
  });

  it('adds a running program by its title and a typed one by its file name', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: /Добавить вручную/ }));
    expect(await screen.findByText('Блокнот — заметки')).toBeTruthy();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Найти программу' }), { target: { value: 'note' } });
    expect([...document.querySelectorAll('.games-running-item b')].map((item) => item.textContent)).toEqual(['Блокнот — заметки']);
    fireEvent.click(screen.getByText('Блокнот — заметки'));
    expect(useGameActivity.getState().custom[0]).toEqual({ exe: 'notepad.exe', name: 'Блокнот', custom: true });

    fireEvent.click(screen.getByRole('button', { name: /Добавить вручную/ }));
    const field = screen.getByPlaceholderText('NBA2K26.exe');
    fireEvent.change(field, { target: { value: 'Game.lnk' } });
    expect(screen.getByText('Не похоже на имя программы — нужен файл .exe, не ярлык')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Добавить' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field, { target: { value: 'C:\\Games\\game' } });
    expect(screen.getByText('Будем узнавать по game.exe')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Добавить' }));
    expect(useGameActivity.getState().custom.map((game) => game.exe)).toEqual(['game.exe', 'notepad.exe']);
    expect(screen.getByText('Game')).toBeTruthy();
  });

  it('renames a game within 100 characters and shows a name with markup as text', async () => {
    await show();
    act(() => void takeDetection({ exe: 'x.exe', name: '<b>X</b>' }, async () => false));
    expect(screen.getAllByText('<b>X</b>')).toHaveLength(2);
    expect(document.querySelector('.games-page b b')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Переименовать <b>X</b>' }));
    const field = screen.getByRole('textbox', { name: 'Название <b>X</b>' }) as HTMLInputElement;
    expect(field.maxLength).toBe(100);
    fireEvent.change(field, { target: { value: 'Икс' } });
    fireEvent.submit(field);
    expect(screen.getByText('Икс')).toBeTruthy();
    expect(screen.getByText('Значок: окно ещё не отдало значок')).toBeTruthy();
  });
});

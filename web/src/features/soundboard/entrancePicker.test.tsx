import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import { useSession } from '../../services/session/useSession';
import { useApp } from '../../store';
import { EntrancePicker, type EntranceSaveResult } from './EntrancePicker';
import { resetSoundSets } from './soundSets';

setupRestStub();

const URL_PATH = `/uploads/sb/${'a'.repeat(32)}.ogg`;
const gong = { id: 's-one', guildId: 'g1', name: 'Гонг', emoji: null, emojiUrl: null, volume: 1, url: URL_PATH, startMs: 0, durationMs: 2000 };
const guildGong = { ...gong, createdBy: null, createdAt: '2026-12-01T09:00:00.000Z', frozen: false };

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const status = () => screen.getByRole('status').textContent;
const tile = (name: string) => screen.getByRole('radio', { name: new RegExp(name) });

function show(result: EntranceSaveResult = 'сохранено') {
  const onSave = vi.fn(async () => result);
  const onClose = vi.fn();
  render(<EntrancePicker target="Все серверы" initialKey="" onSave={onSave} onClose={onClose} />);
  return { onSave, onClose };
}

beforeEach(() => {
  resetSoundSets();
  useApp.setState({ guilds: [{ id: 'g1', name: 'Клуб' }] as never });
});
afterEach(cleanup);

describe('the entrance-sound picker', () => {
  it('offers the built-ins and the servers sounds; a server sound its fresh set lacks is refused, a built-in is chosen and saved', async () => {
    rest.answer = (url) => (url.startsWith('/api/soundboard/mine') ? { status: 200, body: { sounds: [gong], next: null } } : { status: 200, body: { sounds: [], max: 8 } });
    const { onSave, onClose } = show();
    await settle();
    screen.getByRole('dialog', { name: 'Выберите звук входа' });
    screen.getByText('Все серверы · предпрослушивание слышите только вы');
    screen.getByRole('region', { name: 'Звуки QUORIN' });
    screen.getByRole('region', { name: 'Клуб' });

    fireEvent.click(tile('Гонг'));
    await settle();
    expect(status()).toBe('Набор звуков недоступен или изменился. Выберите звук ещё раз.');
    expect(tile('Гонг').getAttribute('aria-checked')).toBe('false');
    expect(tile('Гонг').title).toBe('Этот звук больше недоступен.');

    fireEvent.click(tile('Гудок'));
    await settle();
    expect(status()).toBe('Выбран звук «Гудок». Нажмите «Сохранить».');
    fireEvent.click(screen.getByRole('button', { name: 'Снять звук' }));
    expect(status()).toBe('Выбрано: без звука. Нажмите «Сохранить».');
    fireEvent.click(tile('Гудок'));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    await settle();
    expect(onSave.mock.calls).toEqual([['b:horn']]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a server sound present in its set is chosen after the check and saved with its key', async () => {
    rest.answer = (url) => (url.startsWith('/api/soundboard/mine') ? { status: 200, body: { sounds: [gong], next: null } } : { status: 200, body: { sounds: [guildGong], max: 8 } });
    const { onSave } = show();
    await settle();
    fireEvent.click(tile('Гонг'));
    await settle();
    expect(status()).toBe('Выбран звук «Гонг». Нажмите «Сохранить».');
    expect(rest.fetches.filter((fetch) => fetch.url === '/api/guilds/g1/soundboard')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    await settle();
    // Saving checks the set once more.
    expect(rest.fetches.filter((fetch) => fetch.url === '/api/guilds/g1/soundboard')).toHaveLength(2);
    expect(onSave.mock.calls).toEqual([['g1:s-one']]);
  });

  it('a failed load of the servers sounds offers a retry; a search that finds nothing says so', async () => {
    rest.answer = () => ({ status: 500, body: { error: 'boom' } });
    show();
    await settle();
    screen.getByText('Не удалось загрузить звуки серверов.');
    rest.answer = () => ({ status: 200, body: { sounds: [gong], next: null } });
    fireEvent.click(screen.getByRole('button', { name: 'Повторить загрузку' }));
    await settle();
    tile('Гонг');
    expect(screen.queryByText('Не удалось загрузить звуки серверов.')).toBeNull();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Найдите идеальный звук' }), { target: { value: 'гудок' } });
    expect(screen.queryByRole('radio', { name: /Гонг/ })).toBeNull();
    tile('Гудок');
    fireEvent.change(screen.getByRole('searchbox', { name: 'Найдите идеальный звук' }), { target: { value: 'тромбон' } });
    screen.getByText('Ничего не найдено. Попробуйте другое название.');
  });

  it.each([
    ['не подтверждено', 'status', 'Не удалось подтвердить сохранение. Проверьте выбор в настройках.'],
    ['недоступно', 'alert', 'Выбор временно недоступен. Закройте окно и нажмите «Проверить выбор» в настройках.'],
  ] as const)('a save answered "%s" stays open and says so', async (result, role, text) => {
    rest.answer = () => ({ status: 200, body: { sounds: [], next: null } });
    const { onClose } = show(result);
    await settle();
    screen.getByText('На ваших серверах пока нет доступных звуков. Можно выбрать звук QUORIN.');
    fireEvent.click(tile('Кря'));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    await settle();
    expect(screen.getByRole(role).textContent).toBe(text);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('auditioning with the panel volume at zero says where to raise it', async () => {
    rest.answer = () => ({ status: 200, body: { sounds: [], next: null } });
    useSession.setState({ user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: { soundboardVolume: 0 } } as never });
    show();
    await settle();
    fireEvent.click(tile('Кря'));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Прослушать' }));
    await settle();
    expect(status()).toBe('Громкость панели — 0%. Увеличьте её в настройках.');
  });
});

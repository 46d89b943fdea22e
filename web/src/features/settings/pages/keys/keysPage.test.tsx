import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerChunk } from '../../../../kit/chunks';
import { installFakeShell, type FakeShell } from '../../../../services/bridge/fakeShellForTests';
import { reloadAntiCheatForTests } from '../../../../services/desktop/bindingStore';
import { startGlobalInput } from '../../../../services/desktop/globalInput';
import { useVoice } from '../../../../store/voice';
import { globalKeysHost } from '../../../../store/voice/globalKeys';
import { PushToTalk } from '../devices/PushToTalk';
import KeysPage from './KeysPage';

beforeAll(() => registerChunk('сочетания', () => import('../../../../window/shortcuts/ShortcutList')));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  reloadAntiCheatForTests();
  useVoice.setState({ connected: false, connecting: false, muteKey: { ctrl: true, shift: true, alt: false, code: 'KeyM' }, deafenKey: { ctrl: true, shift: true, alt: false, code: 'KeyD' } });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const show = async () => {
  render(
    <Suspense fallback={null}>
      <KeysPage />
    </Suspense>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
};
const press = (code: string, key: string, modifiers: Partial<Record<'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey', boolean>> = {}) =>
  act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { code, key, cancelable: true, bubbles: true, ...modifiers })));
const cap = (row: string) => screen.getByText(row).closest('.keys-row')!.querySelector('.keys-cap') as HTMLButtonElement;

describe('in-window voice keys', () => {
  it('refuses the deafen combination for mute and goes on capturing, then takes a free one', async () => {
    await show();
    fireEvent.click(cap('Выключить микрофон'));
    expect(cap('Выключить микрофон').textContent).toBe('Нажмите сочетание…');
    await press('ShiftLeft', 'Shift', { shiftKey: true });
    await press('KeyD', 'D', { ctrlKey: true, shiftKey: true });
    screen.getByText('Ctrl + Shift + D уже у «Выключить звук». Нажмите другое сочетание или Esc.');
    expect(localStorage.getItem('quoval_mute_key')).toBeNull();
    // A Russian layout still records the Latin letter of the physical key's code only when the key types it.
    await press('KeyL', 'l', { ctrlKey: true, altKey: true });
    expect(JSON.parse(localStorage.getItem('quoval_mute_key')!)).toEqual({ ctrl: true, shift: false, alt: true, code: 'KeyL' });
    expect(cap('Выключить микрофон').textContent).toBe('Ctrl + Alt + L');
  });

  it('a combination of a built-in shortcut is refused by its label; Escape keeps the old key; reset leaves none', async () => {
    await show();
    fireEvent.click(cap('Выключить звук (наушники)'));
    await press('KeyK', 'k', { ctrlKey: true });
    screen.getByText('Ctrl + K уже у «Найти сервер, канал или человека». Нажмите другое сочетание или Esc.');
    await press('Escape', 'Escape');
    expect(cap('Выключить звук (наушники)').textContent).toBe('Ctrl + Shift + D');
    fireEvent.click(screen.getByRole('button', { name: 'Сбросить: Выключить звук (наушники)' }));
    expect(localStorage.getItem('quoval_deafen_key')).toBe('');
    expect(cap('Выключить звук (наушники)').textContent).toBe('—');
  });

  it('in a browser shows no shell sections and lists the built-in shortcuts', async () => {
    await show();
    expect(screen.queryByText('Игры с античитом')).toBeNull();
    expect(screen.queryByText('В любой программе')).toBeNull();
    // The list is a chunk of its own: its module loads in real time, however the page's clock runs.
    await vi.waitFor(
      async () => {
        await act(() => vi.advanceTimersByTimeAsync(50));
        screen.getByText('Переходы');
      },
      { timeout: 15_000, interval: 50 },
    );
  });
});

describe('global bindings in the shell', () => {
  let fake: FakeShell;
  beforeAll(async () => {
    fake = installFakeShell();
    await startGlobalInput(globalKeysHost);
  });
  afterAll(() => fake.remove());

  it('without an answer for 8 s the capture fails with its text', async () => {
    await show();
    fireEvent.click(screen.getAllByText('Не задано')[0]);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fake.emitted.map((entry) => entry.event)).toContain('hotkey-capture-mute');
    screen.getByText('Нажмите клавишу или кнопку мыши…');
    await act(() => vi.advanceTimersByTimeAsync(7999));
    expect(screen.queryByText(/Клавишу не поймали/)).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    screen.getByText('Клавишу не поймали. Нажмите «задать» и нажмите клавишу ещё раз.');
  });

  it('a mouse button from the shell is stored and sent back; a controller without its name reads "Контроллер"', async () => {
    localStorage.setItem('quoval_deafen_desktop', 'H:1:045e:028e:0a0b0c0d:1.1:b3');
    await show();
    fake.fire('hid-state', { ready: true, armed: false, bindings: [{ binding: 'H:1:045e:028e:0a0b0c0d:1.1:b3', connected: false }] });
    await act(() => vi.advanceTimersByTimeAsync(0));
    const pad = screen.getByTitle('Контроллер · кнопка 3');
    expect(pad.textContent).toBe('кнопка 3 · Контроллер');
    screen.getByText('Устройство «Контроллер» не подключено — подключите его, и кнопка заработает сама.');
    screen.getByText('Работают, даже когда QUORIN свёрнут и вы в игре. Можно назначить кнопку мыши, а на время звонка — и кнопку контроллера.');

    fireEvent.click(screen.getByTitle('Не задано'));
    await act(() => vi.advanceTimersByTimeAsync(0));
    screen.getByText('Нажмите клавишу или кнопку…');
    fake.fire('hotkey-captured-mute', 'B:Unknown(2)');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(localStorage.getItem('quoval_mute_desktop')).toBe('B:Unknown(2)');
    expect(screen.getByTitle('Мышь: боковая 2')).toBeTruthy();
    expect(fake.emitted).toContainEqual({ event: 'hotkey-set-mute', payload: 'B:Unknown(2)' });
  });

  it('turning anti-cheat on asks for a relaunch, which warns during a call and goes through the shell', async () => {
    await show();
    expect(screen.queryByText('Нужен перезапуск')).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: /Готовность к античиту/ }));
    expect(localStorage.getItem('quoval_anticheat')).toBe('1');
    screen.getByText('Нужен перезапуск');
    act(() => useVoice.setState({ connecting: true }));
    fireEvent.click(screen.getByRole('button', { name: 'Перезапустить — звонок прервётся' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fake.emitted.map((entry) => entry.event)).toContain('relaunch-app');
    // Back to the mode the shell started with: nothing to relaunch for.
    fireEvent.click(screen.getByRole('switch', { name: /Готовность к античиту/ }));
    expect(screen.queryByText('Нужен перезапуск')).toBeNull();
  });

  it('in anti-cheat mode the push-to-talk button takes a keyboard key and no side mouse button', async () => {
    localStorage.setItem('quoval_anticheat', '1');
    reloadAntiCheatForTests();
    useVoice.setState({ inputMode: 'ptt' });
    vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
    render(<PushToTalk />);
    fireEvent.click(screen.getByTitle('Не задано'));
    await act(() => vi.advanceTimersByTimeAsync(0));
    fake.fire('ptt-captured', 'B:Unknown(1)');
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(localStorage.getItem('quoval_ptt_desktop')).toBeNull();
    await press('F8', 'F8');
    expect(localStorage.getItem('quoval_ptt_desktop')).toBe('A:F8');
    expect(fake.emitted).toContainEqual({ event: 'ptt-set-accel', payload: 'A:F8' });
    screen.getByTitle('F8');
    vi.unstubAllGlobals();
  });
});

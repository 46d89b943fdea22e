import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../app/chunkTable';
import { installTextMenu, loadTextMenu } from './textMenuInterception';
// The chunk's own host, drawn here without its lazy wrapper.
import { TextMenuHost } from './TextMenu';
import { resetSpellcheckForTests } from './spellcheck';
import { registerComposerField } from './composerFields';

const calls: { command: string; args: unknown }[] = [];
let verdict: unknown = { available: true, misspelled: true, suggestions: ['привет', 'приветы'] };

beforeAll(async () => {
  await loadTextMenu();
});
beforeEach(() => {
  calls.length = 0;
  resetSpellcheckForTests();
  window.__QUORIN_INTERNALS__ = {
    invoke: async (command: string, args: unknown) => {
      calls.push({ command, args });
      if (command === 'spellcheck_word') return verdict;
      if (command === 'spellcheck_add') return true;
      throw new Error('not found');
    },
    listen: () => () => undefined,
    emit: () => undefined,
  };
});
afterEach(() => {
  cleanup();
  delete window.__QUORIN_INTERNALS__;
});

async function rightClick(element: Element) {
  await act(async () => {
    fireEvent.contextMenu(element, { clientX: 40, clientY: 40 });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function page(field: ReactNode) {
  render(
    <>
      {field}
      <TextMenuHost />
    </>,
  );
  return installTextMenu();
}

describe('text menu in the desktop shell', () => {
  it('a misspelled word offers the checker’s suggestions and adds it to the dictionary', async () => {
    const stop = page(<textarea aria-label="сообщение" defaultValue="привт всем" />);
    const field = screen.getByLabelText('сообщение') as HTMLTextAreaElement;
    field.setSelectionRange(0, 5);
    await rightClick(field);
    expect(calls[0]).toEqual({ command: 'spellcheck_word', args: { word: 'привт', langs: expect.any(Array) } });
    const menu = screen.getByRole('menu', { name: 'Правка текста' });
    expect(screen.getByRole('menuitem', { name: 'привет — вариант исправления для «привт»' })).toBeTruthy();
    expect(menu.textContent).toContain('Проверка орфографии');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Добавить в словарь' }));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(calls.at(-1)).toEqual({ command: 'spellcheck_add', args: { word: 'привт', langs: expect.any(Array) } });
    expect(screen.queryByRole('menu')).toBeNull();
    stop();
  });

  it('suggestions slower than the wait join the menu still open for the word, and never a later one', async () => {
    let answer: (value: unknown) => void = () => undefined;
    window.__QUORIN_INTERNALS__ = {
      invoke: (command: string) => (command === 'spellcheck_word' ? new Promise((resolve) => (answer = resolve)) : Promise.resolve(true)),
      listen: () => () => undefined,
      emit: () => undefined,
    };
    const stop = page(<textarea aria-label="сообщение" defaultValue="привт всем" />);
    const field = screen.getByLabelText('сообщение') as HTMLTextAreaElement;
    field.setSelectionRange(0, 5);
    vi.useFakeTimers();
    try {
      await act(async () => {
        fireEvent.contextMenu(field, { clientX: 40, clientY: 40 });
        await vi.advanceTimersByTimeAsync(100);
      });
      expect(screen.getByRole('menu', { name: 'Правка текста' })).toBeTruthy();
      expect(screen.queryByRole('menuitem', { name: 'Добавить в словарь' })).toBeNull();
      await act(async () => {
        answer({ available: true, misspelled: true, suggestions: ['привет'] });
        await vi.advanceTimersByTimeAsync(0);
      });
      expect(screen.getByRole('menuitem', { name: 'привет — вариант исправления для «привт»' })).toBeTruthy();

      // A late answer for a menu that was closed and opened on another word is dropped.
      fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
      field.setSelectionRange(6, 10);
      await act(async () => {
        fireEvent.contextMenu(field, { clientX: 40, clientY: 40 });
        await vi.advanceTimersByTimeAsync(100);
      });
      const first = answer;
      field.setSelectionRange(0, 5);
      await act(async () => {
        fireEvent.contextMenu(field, { clientX: 40, clientY: 40 });
        await vi.advanceTimersByTimeAsync(100);
      });
      await act(async () => {
        first({ available: true, misspelled: true, suggestions: ['всех'] });
        await vi.advanceTimersByTimeAsync(0);
      });
      expect(screen.queryByRole('menuitem', { name: 'всех — вариант исправления для «всем»' })).toBeNull();
    } finally {
      vi.useRealTimers();
    }
    stop();
  });

  it('a word without suggestions says so; a password field offers no cut or copy', async () => {
    verdict = { available: true, misspelled: true, suggestions: [] };
    const stop = page(
      <>
        <input aria-label="слово" defaultValue="абвгд" />
        <input aria-label="пароль" type="password" defaultValue="секрет" />
      </>,
    );
    const word = screen.getByLabelText('слово') as HTMLInputElement;
    word.setSelectionRange(0, 5);
    await rightClick(word);
    expect((screen.getByRole('menuitem', { name: 'Нет вариантов' }) as HTMLElement).getAttribute('aria-disabled')).toBe('true');
    act(() => void fireEvent.keyDown(document, { key: 'Escape' }));
    expect(screen.queryByRole('menu')).toBeNull();

    const secret = screen.getByLabelText('пароль') as HTMLInputElement;
    secret.setSelectionRange(0, 6);
    await rightClick(secret);
    for (const name of ['Вырезать', 'Копировать']) expect(screen.getByRole('menuitem', { name: new RegExp(`^${name}`) }).getAttribute('aria-disabled')).toBe('true');
    expect(screen.getByRole('menuitem', { name: /^Вставить/ }).getAttribute('aria-disabled')).toBeNull();
    expect(screen.queryByRole('menuitemcheckbox')).toBeNull();
    stop();
  });

  it('a composer’s field offers its emoji button and its formatting, which needs a selection', async () => {
    verdict = { available: true, misspelled: false, suggestions: [] };
    const stop = page(
      <>
        <textarea aria-label="сообщение" defaultValue="жирный текст" />
        <button type="button" aria-label="Эмодзи" aria-expanded="false" />
      </>,
    );
    const field = screen.getByLabelText('сообщение') as HTMLTextAreaElement;
    const emoji = screen.getByRole('button', { name: 'Эмодзи' });
    const bold = vi.fn();
    const opened = vi.fn();
    emoji.addEventListener('click', opened);
    const release = registerComposerField(field, { formatting: [{ label: 'Жирный', keys: 'Ctrl+B', apply: bold }], emojiButton: () => emoji as HTMLButtonElement, emojiKeys: 'Ctrl+E' });
    field.setSelectionRange(0, 0);
    await rightClick(field);
    const formatting = screen.getByRole('menuitem', { name: /^Форматирование/ });
    expect(formatting.getAttribute('aria-disabled')).toBe('true');
    expect(formatting.textContent).toContain('Выделите текст');
    fireEvent.click(screen.getByRole('menuitem', { name: /^Эмодзи/ }));
    expect(opened).toHaveBeenCalledTimes(1);
    field.setSelectionRange(0, 6);
    await rightClick(field);
    fireEvent.keyDown(screen.getByRole('menuitem', { name: /^Форматирование/ }), { key: 'ArrowRight' });
    fireEvent.click(screen.getByRole('menuitem', { name: /^Жирный/ }));
    expect(bold).toHaveBeenCalledTimes(1);
    release();
    stop();
  });

  it('outside the shell a field keeps the browser’s menu; a checker that is missing stays off', async () => {
    delete window.__QUORIN_INTERNALS__;
    const stop = page(<input aria-label="поле" defaultValue="текст" />);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    screen.getByLabelText('поле').dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    stop();

    window.__QUORIN_INTERNALS__ = { invoke: vi.fn(async () => Promise.reject(new Error('command not found'))), listen: () => () => undefined, emit: () => undefined };
    const { spellcheckWord } = await import('./spellcheck');
    expect(await spellcheckWord('слво')).toEqual({ есть: false, ошибка: false, варианты: [] });
    await spellcheckWord('слво');
    expect((window.__QUORIN_INTERNALS__ as { invoke: ReturnType<typeof vi.fn> }).invoke).toHaveBeenCalledTimes(1);
  });
});

import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyAppearance, applyTheme, chatStyle, suspendTheme } from './appearance';
import { CrashScreen, lossText, unsentOnDevice } from './CrashScreen';

const root = document.documentElement;
beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  root.removeAttribute('style');
  root.removeAttribute('data-тема');
});

describe('appearance', () => {
  it.each([
    [{ chatFontPx: 11 }, 15],
    [{ chatFontPx: 25 }, 15],
    [{ chatFontPx: 18.6 }, 19],
  ])('font of %o is %i', (settings, font) => {
    expect(chatStyle(settings).font).toBe(font);
  });

  it('roomy density with 10 more of group gap is 32 px', () => {
    expect(chatStyle({ chatDensity: 'roomy', groupGapPx: 10 })).toEqual({ font: 15, gap: 4, line: 1.55, groupGap: 32 });
  });

  it('scale and saturation go to the root and come back off at their defaults', () => {
    applyAppearance({ uiScale: 125, saturation: 50, highContrast: true, roleColors: 'dots' });
    expect(root.style.getPropertyValue('zoom')).toBe('1.25');
    expect(root.style.getPropertyValue('--масштаб')).toBe('1.25');
    expect(root.style.getPropertyValue('--обратная-насыщенность')).toBe('saturate(200%)');
    expect(root.getAttribute('data-высокий-контраст')).toBe('1');
    expect(root.getAttribute('data-цвета-ролей')).toBe('dots');
    applyAppearance({ uiScale: 100, saturation: 0 });
    expect(root.style.getPropertyValue('zoom')).toBe('');
    expect(root.style.getPropertyValue('--обратная-насыщенность')).toBe('saturate(10000%)');
    expect(root.hasAttribute('data-высокий-контраст')).toBe(false);
  });

  it('the theme: ash without a choice, stored when given, none while suspended, the system one followed', () => {
    let prefersLight = false;
    const listeners = new Set<() => void>();
    vi.stubGlobal('matchMedia', () => ({ get matches() { return prefersLight; }, addEventListener: (_: string, run: () => void) => listeners.add(run), removeEventListener: (_: string, run: () => void) => listeners.delete(run) }));
    applyTheme();
    expect(root.getAttribute('data-тема')).toBe('ash');
    applyTheme('amber');
    expect(root.hasAttribute('data-тема')).toBe(false);
    expect(localStorage.getItem('quoval_тема')).toBe('amber');
    const release = suspendTheme();
    applyTheme('onyx');
    expect(root.hasAttribute('data-тема')).toBe(false);
    release();
    expect(root.getAttribute('data-тема')).toBe('onyx');
    applyTheme('system');
    expect(root.hasAttribute('data-тема')).toBe(false);
    prefersLight = true;
    listeners.forEach((run) => run());
    expect(root.getAttribute('data-тема')).toBe('light');
    applyTheme('ash');
    expect(listeners.size).toBe(0);
    vi.unstubAllGlobals();
  });
});

function Broken(): never {
  throw new TypeError('нет данных');
}

describe('crash screen', () => {
  it('a render throw shows what broke, and the reset names what it would lose and asks again', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem('quoval_outbox', JSON.stringify({ владелец: '1', строки: [{}, {}, {}] }));
    localStorage.setItem('quoval_drafts', JSON.stringify({ c1: 'черновик', c2: ' ' }));
    render(
      <CrashScreen>
        <Broken />
      </CrashScreen>,
    );
    expect(screen.getByRole('heading', { name: 'Что-то сломалось' })).toBeTruthy();
    expect(document.querySelector('.crash-details')?.textContent).toMatch(/^TypeError: нет данных/);
    fireEvent.click(screen.getByRole('button', { name: 'Сбросить данные на устройстве' }));
    expect(screen.getByText('На этом устройстве 3 неотправленных сообщения и 1 черновик. Сброс удалит их насовсем. Сбросить всё равно?')).toBeTruthy();
    expect(localStorage.getItem('quoval_outbox')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Не сбрасывать' }));
    expect(screen.getByRole('button', { name: 'Сбросить данные на устройстве' })).toBeTruthy();
  });

  it('counts what the device holds', () => {
    expect(unsentOnDevice({ getItem: () => 'не json' })).toEqual({ messages: 0, drafts: 0 });
    expect(lossText({ messages: 21, drafts: 0 })).toBe('На этом устройстве 21 неотправленное сообщение. Сброс удалит их насовсем. Сбросить всё равно?');
  });
});

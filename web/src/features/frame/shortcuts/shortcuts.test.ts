// @vitest-environment jsdom
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setupFrameStore } from '../../../store/core/mediaStubForTests';
import { useApp } from '../../../store/core/useApp';
import { useVoice } from '../../../store/voice';
import { useSwitcherOpen } from '../switcher/switcherOpen';
import { ariaKeyshortcuts, comboText, entryUsing } from '../../../window/shortcuts/combos';
import { onShortcutKey } from './installShortcuts';
import { keyLocation, matchingEntries, type KeyLocation } from './match';
import { cycleRows, zoomStep } from './perform';
import { keysShown } from '../../../window/shortcuts/shortcutKeys';
import { SHORTCUTS, shortcutById } from '../../../window/shortcuts/table';

const key = (init: KeyboardEventInit) => new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
const ids = (init: KeyboardEventInit, location: KeyLocation, shell = false) => matchingEntries(key(init), location, shell).map((entry) => entry.id);

// jsdom lays nothing out; every connected element counts as shown unless hidden.
beforeAll(() => {
  (HTMLElement.prototype as { checkVisibility?: () => boolean }).checkVisibility = () => true;
});
afterAll(() => {
  delete (HTMLElement.prototype as { checkVisibility?: () => boolean }).checkVisibility;
});

describe('the shortcut table', () => {
  it('holds 43 entries with distinct ids', () => {
    expect(SHORTCUTS).toHaveLength(43);
    expect(new Set(SHORTCUTS.map((entry) => entry.id)).size).toBe(43);
  });

  it.each([
    { name: 'Ctrl+K in a browser', init: { key: 'k', code: 'KeyK', ctrlKey: true }, at: 'none', shell: false, want: ['quick-switcher'] },
    { name: 'Ctrl+K on a Russian layout', init: { key: 'л', code: 'KeyK', ctrlKey: true }, at: 'none', shell: false, want: ['quick-switcher'] },
    { name: 'Ctrl+T in a browser', init: { key: 't', code: 'KeyT', ctrlKey: true }, at: 'none', shell: false, want: [] },
    { name: 'Ctrl+T in the shell', init: { key: 't', code: 'KeyT', ctrlKey: true }, at: 'none', shell: true, want: ['quick-switcher'] },
    { name: 'Ctrl+K in a field (page only)', init: { key: 'k', code: 'KeyK', ctrlKey: true }, at: 'field', shell: false, want: [] },
    { name: 'Alt+Down in a field', init: { key: 'ArrowDown', code: 'ArrowDown', altKey: true }, at: 'field', shell: false, want: ['channel-next'] },
    { name: 'Esc in the composer', init: { key: 'Escape', code: 'Escape' }, at: 'composer', shell: false, want: ['decline-call', 'mark-channel-read'] },
    { name: 'Esc in another field', init: { key: 'Escape', code: 'Escape' }, at: 'field', shell: false, want: [] },
    { name: 'Ctrl+S in the composer', init: { key: 's', code: 'KeyS', ctrlKey: true }, at: 'composer', shell: false, want: ['sticker'] },
    { name: 'Ctrl+P in a field', init: { key: 'p', code: 'KeyP', ctrlKey: true }, at: 'field', shell: false, want: ['pins'] },
    { name: 'plain P in a field', init: { key: 'p', code: 'KeyP' }, at: 'field', shell: false, want: [] },
    { name: 'F6 in a field', init: { key: 'F6', code: 'F6' }, at: 'field', shell: false, want: ['region-next'] },
    { name: 'PgUp in a field', init: { key: 'PageUp', code: 'PageUp' }, at: 'field', shell: false, want: [] },
    { name: 'PgUp in the composer', init: { key: 'PageUp', code: 'PageUp' }, at: 'composer', shell: false, want: ['scroll-up'] },
    { name: 'ArrowUp in the composer (owned there)', init: { key: 'ArrowUp', code: 'ArrowUp' }, at: 'composer', shell: false, want: ['edit-last'] },
  ] as const)('$name → $want', ({ init, at, shell, want }) => {
    expect(ids(init, at, shell)).toEqual(want);
  });

  it('tells the composer, other fields and the page apart', () => {
    document.body.innerHTML = '<div data-composer><textarea id="c"></textarea></div><input id="t" type="text"><input id="b" type="checkbox"><div id="e" contenteditable="true"></div>';
    const at = (id: string) => keyLocation(document.getElementById(id));
    expect([at('c'), at('t'), at('b'), at('e')]).toEqual(['composer', 'field', 'none', 'field']);
  });

  it('writes combinations for people and for aria-keyshortcuts', () => {
    expect(comboText(shortcutById('mention-next')!.combos[0], false)).toBe('Ctrl + Shift + Alt + ↓');
    expect(comboText(shortcutById('zoom-out')!.combos[0], true)).toBe('⌘ + −');
    expect(comboText(null)).toBe('—');
    expect(ariaKeyshortcuts('quick-switcher', false)).toBe('Control+K');
    expect(ariaKeyshortcuts('quick-switcher', true)).toBe('Control+K Control+T');
    expect(keysShown(shortcutById('new-server')!, false, false)).toEqual({ keys: ['Ctrl + Shift + N'], note: 'в приложении' });
    expect(keysShown(shortcutById('zoom-in')!, false, false)).toEqual({ keys: ['Ctrl + ='], note: null });
    expect(keysShown(shortcutById('type-anywhere')!, false, false).keys).toEqual(['любая буква']);
  });

  it('follows a rebound mute key: a stored combination replaces it, an empty one leaves none', () => {
    localStorage.setItem('quoval_mute_key', JSON.stringify({ ctrl: true, code: 'KeyJ' }));
    expect(keysShown(shortcutById('mute')!, false, false).keys).toEqual(['Ctrl + J']);
    localStorage.setItem('quoval_mute_key', '');
    expect(keysShown(shortcutById('mute')!, false, false).keys).toEqual(['не назначено']);
    localStorage.removeItem('quoval_mute_key');
    expect(entryUsing({ ctrl: true, code: 'KeyK' }, 'mute')?.id).toBe('quick-switcher');
    expect(entryUsing({ ctrl: true, shift: true, code: 'KeyD' }, 'mute')).toBeUndefined();
  });

  it.each([
    [100, 'in', 110],
    [67, 'out', 50],
    [200, 'in', 200],
    [50, 'out', 50],
    [103, 'in', 110],
    [125, 'reset', 100],
  ] as const)('zoom from %i (%s) goes to %i', (from, direction, to) => {
    expect(zoomStep(from, direction)).toBe(to);
  });
});

describe('the key handler', () => {
  setupFrameStore();
  beforeEach(() => {
    useSwitcherOpen.setState({ open: false });
    document.body.innerHTML = `
      <nav>
        <button data-nav="channel" id="a">a</button>
        <button data-nav="channel" id="b" data-locked="true">b</button>
        <div data-voice="true"><button data-nav="channel" id="v">v</button></div>
        <button data-nav="channel" id="c" data-active="true">c</button>
        <button data-nav="channel" id="d" data-unread="true">d</button>
        <button data-nav="channel" id="e" aria-disabled="true">e</button>
      </nav>
      <div role="grid"><button id="cell">cell</button></div>
      <div data-composer><textarea id="composer"></textarea></div>`;
    for (const row of document.querySelectorAll<HTMLElement>('[data-nav]')) row.addEventListener('click', () => (row.dataset.clicked = 'yes'));
  });
  const clicked = () => [...document.querySelectorAll<HTMLElement>('[data-clicked]')].map((row) => row.id);
  const press = (init: KeyboardEventInit) => {
    const event = key(init);
    onShortcutKey(event);
    return event;
  };

  it('cycles channel rows past locked, voice and disabled ones, wrapping, and by unread marks', () => {
    expect(cycleRows('channel', 1)).toBe(true);
    expect(clicked()).toEqual(['d']);
    expect(cycleRows('channel', -1)).toBe(true);
    expect(clicked()).toEqual(['a', 'd']);
    document.getElementById('d')!.removeAttribute('data-unread');
    expect(cycleRows('channel', 1, 'unread')).toBe(false);
  });

  it('Alt+Up held down keeps moving; Ctrl+Alt+Right held down is swallowed', () => {
    const held = press({ key: 'ArrowUp', code: 'ArrowUp', altKey: true, repeat: true });
    expect(held.defaultPrevented).toBe(true);
    expect(clicked()).toEqual(['a']);
    const back = press({ key: 'ArrowRight', code: 'ArrowRight', altKey: true, ctrlKey: true, repeat: true });
    expect(back.defaultPrevented).toBe(true);
  });

  it('Esc in the composer while a call rings declines it before marking the channel read', () => {
    const decline = document.createElement('button');
    decline.dataset.shortcut = 'decline-call';
    const declined = vi.fn();
    decline.addEventListener('click', declined);
    document.body.append(decline);
    useApp.setState({ view: 'guild', currentChannelId: 'c1', unread: { c1: 3 } });
    document.getElementById('composer')!.focus();
    press({ key: 'Escape', code: 'Escape' });
    expect(declined).toHaveBeenCalledOnce();
    expect(useApp.getState().unread.c1).toBe(3);
  });

  it('a disabled marked control tells its tip instead of acting', () => {
    document.body.insertAdjacentHTML('beforeend', '<button data-shortcut="gif" aria-label="GIF" data-tip="GIF здесь нельзя" disabled></button>');
    document.getElementById('composer')!.focus();
    expect(press({ key: 'g', code: 'KeyG', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(useApp.getState().toasts.at(-1)).toMatchObject({ authorName: 'GIF', preview: 'GIF здесь нельзя' });
  });

  it('in a push-to-talk call its key talks on every press from the page and never types; in a field it types', () => {
    window.addEventListener('keydown', onShortcutKey);
    useVoice.setState({ connected: true, pttKey: 'KeyT' });
    useVoice.getState().setInputMode('ptt');
    try {
      const button = document.getElementById('a')!;
      for (const from of [document.body, button]) {
        from.focus();
        const down = new KeyboardEvent('keydown', { key: 't', code: 'KeyT', bubbles: true, cancelable: true });
        from.dispatchEvent(down);
        expect([down.defaultPrevented, useVoice.getState().pttHeld, document.activeElement === from]).toEqual([true, true, true]);
        from.dispatchEvent(new KeyboardEvent('keyup', { key: 't', code: 'KeyT', bubbles: true }));
        useVoice.getState().pushToTalk(false, true);
      }
      const composer = document.getElementById('composer')!;
      composer.focus();
      const typed = new KeyboardEvent('keydown', { key: 't', code: 'KeyT', bubbles: true, cancelable: true });
      composer.dispatchEvent(typed);
      expect([typed.defaultPrevented, useVoice.getState().pttHeld]).toEqual([false, false]);
      // Outside a call the letter goes to the composer as any other.
      useVoice.setState({ connected: false });
      document.body.focus();
      press({ key: 't', code: 'KeyT' });
      expect(document.activeElement?.id).toBe('composer');
    } finally {
      useVoice.getState().setInputMode('voice');
      useVoice.setState({ connected: false });
      window.removeEventListener('keydown', onShortcutKey);
    }
  });

  it('Ctrl+K toggles the quick switcher; a letter on the page goes to the composer, not from a grid', () => {
    press({ key: 'k', code: 'KeyK', ctrlKey: true });
    expect(useSwitcherOpen.getState().open).toBe(true);
    useSwitcherOpen.setState({ open: false });
    press({ key: 'п', code: 'KeyG' });
    expect(document.activeElement?.id).toBe('composer');
    document.getElementById('cell')!.focus();
    press({ key: 'п', code: 'KeyG' });
    expect(document.activeElement?.id).toBe('cell');
  });
});

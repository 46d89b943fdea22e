// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// Each test starts with the chunk never fetched.
let chunks: typeof import('../../kit/chunks');
let menu: typeof import('./textMenuInterception');
beforeEach(async () => {
  vi.resetModules();
  chunks = await import('../../kit/chunks');
  menu = await import('./textMenuInterception');
});

afterEach(() => {
  delete window.__QUORIN_INTERNALS__;
  document.body.innerHTML = '';
});

function selectedText(): Element {
  const paragraph = document.body.appendChild(document.createElement('p'));
  paragraph.textContent = 'выделенный текст';
  const range = document.createRange();
  range.selectNodeContents(paragraph);
  document.getSelection()?.removeAllRanges();
  document.getSelection()?.addRange(range);
  return paragraph;
}

function rightClick(target: Element): boolean {
  const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5, clientY: 5 });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

describe('the text menu chunk', () => {
  it('in a browser the first right-click fetches it and keeps the browser menu; a failed load is tried again; once in, it opens', async () => {
    const openTextMenu = vi.fn(async () => undefined);
    const warmSpellcheck = vi.fn();
    const load = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue({ openTextMenu, warmSpellcheck, TextMenuHost: () => null });
    chunks.lazyChunks(menu.TEXT_MENU_CHUNK, load, ['TextMenuHost']);
    const stop = menu.installTextMenu();
    const target = selectedText();

    expect(rightClick(target)).toBe(false);
    await vi.waitFor(() => expect(load).toHaveBeenCalledTimes(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(menu.useTextMenuLoaded.getState().loaded).toBe(false);

    expect(rightClick(target)).toBe(false);
    await vi.waitFor(() => expect(menu.useTextMenuLoaded.getState().loaded).toBe(true));
    expect(load).toHaveBeenCalledTimes(2);
    expect(warmSpellcheck).toHaveBeenCalledTimes(1);
    expect(openTextMenu).not.toHaveBeenCalled();

    expect(rightClick(target)).toBe(true);
    expect(openTextMenu).toHaveBeenCalledWith(expect.objectContaining({ выделено: 'выделенный текст', поле: null }));
    stop();
  });

  it('in the shell the first right-click already opens the menu, once its chunk is in', async () => {
    window.__QUORIN_INTERNALS__ = { invoke: async () => undefined, listen: () => () => undefined, emit: () => undefined };
    const openTextMenu = vi.fn(async () => undefined);
    chunks.lazyChunks(menu.TEXT_MENU_CHUNK, async () => ({ openTextMenu, warmSpellcheck: () => undefined, TextMenuHost: () => null }), ['TextMenuHost']);
    const stop = menu.installTextMenu();
    expect(rightClick(selectedText())).toBe(true);
    await vi.waitFor(() => expect(openTextMenu).toHaveBeenCalledWith(expect.objectContaining({ выделено: 'выделенный текст' })));
    stop();
  });
});

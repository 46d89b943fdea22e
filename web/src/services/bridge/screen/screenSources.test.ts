import { afterEach, describe, expect, it, vi } from 'vitest';
import { readScreenSources } from './screenSources';

const screen = { id: 'screen:372', имя: 'Экран 1', вид: 'screen', ширина: 1600, высота: 1000, pid: null, процесс: null, основной: false, значок: null };
const appWindow = { ...screen, id: 'window:4194305', имя: 'Доска', вид: 'window', ширина: 640, высота: 360, pid: 4242, процесс: 'board', значок: 'data:image/png;base64,AA==' };
const withoutKind = Object.fromEntries(Object.entries(screen).filter(([key]) => key !== 'вид'));

afterEach(() => vi.restoreAllMocks());

describe('the shell source list', () => {
  it.each([
    ['a screen with null pid and process', screen, true],
    ['a window with both', appWindow, true],
    ['a negative pid', { ...appWindow, pid: -1 }, false],
    ['a pid wider than 32 bits', { ...appWindow, pid: 2 ** 32 }, false],
    ['a missing вид', withoutKind, false],
    ['a fractional width', { ...screen, ширина: 1600.5 }, false],
    ['a process that is not text', { ...appWindow, процесс: 7 }, false],
  ])('%s', (_name, entry, kept) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(readScreenSources([entry])).toEqual(kept ? [entry] : []);
    expect(warn).toHaveBeenCalledTimes(kept ? 0 : 1);
  });

  it('keeps the good entries of a list and counts the dropped ones', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(readScreenSources([screen, { ...appWindow, pid: -1 }, appWindow, 'x'])).toEqual([screen, appWindow]);
    expect(warn).toHaveBeenCalledWith('[показ] источников отброшено как неверных: 2 из 4');
  });

  it('reads an answer that is not a list as none', () => {
    expect(readScreenSources({ sources: [screen] })).toBeNull();
  });
});

// @vitest-environment jsdom
import { inflateSync } from 'node:zlib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../bridge/fakeShellForTests';
import { spellcheckAdd, spellcheckWord, resetSpellcheckForTests } from '../../features/menus/spellcheck';
import { forgetBadgePicturesForTests } from './badgePicture';
import { flashTaskbar, openDocument, openExternal } from './desktopActions';
import { IDLE_AFTER_MS, watchIdle } from './idleWatch';
import { forgetSentBadgeForTests, setUnreadBadge } from './unreadBadge';
import { watchWindowActive } from './windowActive';

let shell: FakeShell;
const events = () => shell.emitted.map(({ event, payload }) => [event, payload]);

beforeEach(() => {
  shell = installFakeShell();
  localStorage.clear();
});
afterEach(() => {
  shell.remove();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The pixels of a PNG with 8-bit RGBA rows, read by the format's own rules. */
function decodePng(bytes: number[]): { width: number; height: number; pixel(x: number, y: number): number[] } {
  const data = Buffer.from(bytes);
  expect([...data.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  let at = 8;
  let width = 0;
  let height = 0;
  const idat: Buffer[] = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      expect([...body.subarray(8, 13)]).toEqual([8, 6, 0, 0, 0]);
    }
    if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const rows = inflateSync(Buffer.concat(idat));
  expect(rows.length).toBe(height * (1 + width * 4));
  return {
    width,
    height,
    pixel: (x, y) => {
      const row = y * (1 + width * 4);
      expect(rows[row]).toBe(0);
      return [...rows.subarray(row + 1 + x * 4, row + 1 + x * 4 + 4)];
    },
  };
}

/** The engine's text drawing as the badge uses it: each letter covers a 6 × 12 block left of centre. */
function stubTextDrawing() {
  const drawn: { font: string; text: string; x: number; y: number; align: string; baseline: string }[] = [];
  class Surface {
    getContext() {
      const context = {
        font: '',
        fillStyle: '',
        textAlign: '',
        textBaseline: '',
        fillText(text: string, x: number, y: number) {
          drawn.push({ font: context.font, text, x, y, align: context.textAlign, baseline: context.textBaseline });
        },
        getImageData() {
          const pixels = new Uint8ClampedArray(32 * 32 * 4);
          for (let y = 11; y < 23; y += 1) for (let x = 13; x < 19; x += 1) pixels[(y * 32 + x) * 4 + 3] = 255;
          return { data: pixels };
        },
      };
      return context;
    }
  }
  vi.stubGlobal('OffscreenCanvas', Surface);
  return drawn;
}

describe('the unread badge', () => {
  beforeEach(() => {
    forgetSentBadgeForTests();
    forgetBadgePicturesForTests();
  });

  it.each([
    [0, null],
    [-3, null],
    [9, '9'],
    [10, '9+'],
    [250, '9+'],
  ])('a total of %i shows %s', (total, text) => {
    stubTextDrawing();
    setUnreadBadge(total);
    expect(events()[0]).toEqual(['tray-unread', text]);
    expect(events()).toHaveLength(2);
    if (text === null) expect(events()[1]).toEqual(['taskbar-badge', null]);
  });

  it('the picture is a 32 × 32 red disc of radius 15 with the white letters, drawn once per text', () => {
    const drawn = stubTextDrawing();
    setUnreadBadge(9);
    setUnreadBadge(12);
    setUnreadBadge(10);
    setUnreadBadge(9);
    expect(events().map(([event]) => event)).toEqual(['tray-unread', 'taskbar-badge', 'tray-unread', 'taskbar-badge', 'tray-unread', 'taskbar-badge']);
    expect(drawn).toEqual([
      { font: '700 21px system-ui, sans-serif', text: '9', x: 16, y: 17, align: 'center', baseline: 'middle' },
      { font: '700 17px system-ui, sans-serif', text: '9+', x: 16, y: 17, align: 'center', baseline: 'middle' },
    ]);
    expect(events()[5]).toEqual(events()[1]);
    const png = decodePng(events()[1][1] as number[]);
    expect([png.width, png.height]).toEqual([32, 32]);
    expect(png.pixel(16, 3)).toEqual([0xe5, 0x64, 0x5d, 255]);
    expect(png.pixel(16, 16)).toEqual([255, 255, 255, 255]);
    expect(png.pixel(0, 0)[3]).toBe(0);
    expect(png.pixel(31, 16)[3]).toBe(0);
    let covered = 0;
    for (let y = 0; y < 32; y += 1) for (let x = 0; x < 32; x += 1) covered += png.pixel(x, y)[3] / 255;
    expect(Math.abs(covered - Math.PI * 15 * 15)).toBeLessThan(3);
    const edge = png.pixel(5, 5);
    expect(edge[3]).toBeGreaterThan(0);
    expect(edge[3]).toBeLessThan(255);
  });

  it('a repeated text sends nothing; an engine that cannot draw sends only the tray text', () => {
    vi.stubGlobal('OffscreenCanvas', undefined);
    setUnreadBadge(10);
    setUnreadBadge(11);
    expect(events()).toEqual([['tray-unread', '9+']]);
  });

  it('outside the shell nothing is sent', () => {
    shell.remove();
    setUnreadBadge(3);
    expect(shell.emitted).toEqual([]);
  });
});

describe('links and documents', () => {
  it.each([
    ['https://example.org/путь', true],
    ['HTTP://example.org', true],
    ['mailto:someone@example.org', true],
    ['tel:+79990000000', true],
    ['javascript:alert(1)', false],
    [' javascript:alert(1)', false],
    ['data:text/html,<b>x</b>', false],
    ['file:///etc/passwd', false],
    ['https:example.org', false],
  ])('%s opens: %s', (url, opens) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    openExternal(url);
    openDocument(url);
    expect(events()).toEqual(opens ? [['open-external', url], ['open-document', url]] : []);
    shell.remove();
    openExternal(url);
    expect(open.mock.calls).toEqual(opens ? [[url, '_blank', 'noopener,noreferrer']] : []);
  });
});

describe('the taskbar flash', () => {
  it.each([
    [true, '1', false, true],
    [true, '0', false, false],
    [true, null, true, false],
    [false, null, false, false],
  ])('in the shell %s, preference %s, focused %s: flashes %s', (inShell, preference, focused, flashes) => {
    if (!inShell) shell.remove();
    if (preference !== null) localStorage.setItem('quoval_os_notify', preference);
    vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
    flashTaskbar();
    expect(shell.emitted.length > 0).toBe(flashes);
  });
});

describe('the spell checker', () => {
  beforeEach(() => resetSpellcheckForTests());

  it('keeps at most five suggestions with text, and an answer that is no verdict gives none', async () => {
    shell.reply('spellcheck_word', { value: { available: true, misspelled: true, suggestions: ['a', '', 'b', 3, 'c', 'd', 'e', 'f'] } });
    expect(await spellcheckWord('слво')).toEqual({ есть: true, ошибка: true, варианты: ['a', 'b', 'c', 'd', 'e'] });
    shell.reply('spellcheck_word', { value: 'yes' });
    expect(await spellcheckWord('слво')).toEqual({ есть: false, ошибка: false, варианты: [] });
    expect(shell.calls[0].args).toEqual({ word: 'слво', langs: expect.any(Array) });
  });

  it.each([
    ['Command spellcheck_word not found', true],
    ['spellcheck_word not allowed', true],
    ['timeout', false],
  ])('a refusal "%s" switches spelling off for the page: %s', async (refusal, off) => {
    shell.reply('spellcheck_word', { refusal });
    shell.reply('spellcheck_add', { value: true });
    await spellcheckWord('слво');
    expect(await spellcheckAdd('слво')).toBe(!off);
    expect(shell.calls.length).toBe(off ? 1 : 2);
  });
});

describe('idleness', () => {
  it('the shell watch starts once both listeners stand, and falls back to the page when the shell cannot watch', async () => {
    vi.useFakeTimers();
    const heard: boolean[] = [];
    const stop = watchIdle((idle) => heard.push(idle));
    await vi.advanceTimersByTimeAsync(0);
    expect(events()).toEqual([['idle-set-threshold', 300]]);
    expect(shell.listening('system-idle')).toBe(1);
    await vi.advanceTimersByTimeAsync(IDLE_AFTER_MS);
    shell.fire('system-idle', true);
    shell.fire('system-idle', false);
    expect(heard).toEqual([false, true, false]);
    shell.fire('idle-system', false);
    expect(shell.listening('system-idle')).toBe(0);
    await vi.advanceTimersByTimeAsync(IDLE_AFTER_MS - 1);
    window.dispatchEvent(new Event('mousemove'));
    await vi.advanceTimersByTimeAsync(IDLE_AFTER_MS - 1);
    expect(heard).toEqual([false, true, false]);
    await vi.advanceTimersByTimeAsync(1);
    expect(heard).toEqual([false, true, false, true]);
    window.dispatchEvent(new Event('keydown'));
    expect(heard).toEqual([false, true, false, true, false]);
    stop();
  });
});

describe('the window’s activity', () => {
  it('is told at start and on changes only; leaving the page makes it inactive', () => {
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const heard: boolean[] = [];
    const stop = watchWindowActive((active) => heard.push(active));
    window.dispatchEvent(new Event('focus'));
    focus.mockReturnValue(false);
    window.dispatchEvent(new Event('blur'));
    window.dispatchEvent(new Event('blur'));
    focus.mockReturnValue(true);
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('pagehide'));
    stop();
    window.dispatchEvent(new Event('focus'));
    expect(heard).toEqual([true, false, true, false]);
  });
});

// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

const html = readFileSync(resolve(import.meta.dirname, '../../../public/vorla/link.html'), 'utf8');
const script = readFileSync(resolve(import.meta.dirname, '../../../public/vorla/link.js'), 'utf8');

function open(fragment: string, answers: (number | null)[] = []) {
  document.documentElement.innerHTML = html.replace(/^<!doctype html>/i, '');
  history.replaceState(null, '', `/vorla/link.html#${fragment}`);
  const sent: unknown[] = [];
  vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
    sent.push(JSON.parse(String(init.body)));
    const status = answers.shift();
    if (status === null || status === undefined) throw new TypeError('offline');
    return new Response(null, { status });
  });
  vi.stubGlobal('close', vi.fn());
  new Function(script)();
  return { sent, title: () => document.getElementById('title')?.textContent, text: () => document.getElementById('text')?.textContent };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const STATE = 's'.repeat(22);
const CODE = 'c'.repeat(40);

describe('the return page', () => {
  it('a state of 21 characters shows "Ссылка неполная" and sends nothing', () => {
    const page = open(`code=${CODE}&state=${'s'.repeat(21)}`);
    expect(page.title()).toBe('Ссылка неполная');
    expect(page.sent).toEqual([]);
    expect(location.hash).toBe('');
  });

  it('hands code and state over, drops them from the address and says it is linked', async () => {
    vi.useFakeTimers();
    const page = open(`code=${CODE}&state=${STATE}`, [204]);
    expect(location.hash).toBe('');
    await vi.advanceTimersByTimeAsync(0);
    expect(page.sent).toEqual([{ state: STATE, code: CODE }]);
    expect(page.title()).toBe('Vorla подключён');
    await vi.advanceTimersByTimeAsync(1500);
    expect(window.close).toHaveBeenCalled();
  });

  it('a denial shows at once and is relayed', async () => {
    vi.useFakeTimers();
    const page = open(`error=denied&state=${STATE}`, [204]);
    expect(page.title()).toBe('Подключение отменено');
    await vi.advanceTimersByTimeAsync(0);
    expect(page.sent).toEqual([{ state: STATE, denied: true }]);
  });

  it.each([
    [[503, 503, 503, 503], 'Нет связи с QUORIN', 4],
    [[null, 204], 'Vorla подключён', 2],
    [[400], 'Не получилось', 1],
  ])('answers %j end in "%s" after %d tries', async (answers, title, tries) => {
    vi.useFakeTimers();
    const page = open(`code=${CODE}&state=${STATE}`, [...answers]);
    await vi.advanceTimersByTimeAsync(0);
    if (tries > 1) expect(page.text()).toBe('Нет ответа от QUORIN — пробуем ещё раз…');
    await vi.advanceTimersByTimeAsync(1500 + 4000 + 8000);
    expect(page.title()).toBe(title);
    expect(page.sent).toHaveLength(tries);
  });
});

// The events window against the stand-in, on the page's clock and the stand-in's moved to match: a
// new event planned from 10:20 starts at 11:00 with a framed cover, "Начать" shows a quarter hour before, a weekend
// series keeps its rule through a rename, the calendar file reads as iCalendar, and a description
// holding markup shows as text.
import { readFile } from 'node:fs/promises';
import ICAL from 'ical.js';
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { control, seededSignedIn, useHarness } from './harness';
import { solidPng } from './pictures';
import { themeShots } from './themeShots';

const h = useHarness();
const NORTH = '910000000000000001';
const GENERAL = '912000000000000001';
const ROOM = '912000000000000004';
const ALICE = '76561198000000001';
const MINUTE = 60_000;
const MARKUP = '<b>жирный</b> <img src=x onerror="window.hacked=1">';

beforeEach(async () => {
  await seededSignedIn(h);
});

/** A second tab of the signed-in browser whose clock stands at 10:20 local time, with the stand-in's clock at the same moment. */
async function pageAt1020(): Promise<{ page: Page; start: number }> {
  const page = await h.context.newPage();
  onTestFinished(async () => {
    await page.close();
    await control(h.service, 'config', { clockOffsetMs: 0 });
  });
  const start = await page.evaluate(() => {
    const day = new Date(Date.now() + 2 * 86_400_000);
    return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 10, 20).getTime();
  });
  await control(h.service, 'config', { clockOffsetMs: start - Date.now() });
  await page.clock.install({ time: start });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${h.service.origin}/channels/${NORTH}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return { page, start };
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Мероприятия' }).or(page.getByRole('dialog', { name: 'Новое событие' })).or(page.getByRole('dialog', { name: 'Изменить событие' }));
const card = (page: Page, name: string) => page.locator('.event-card', { has: page.getByRole('heading', { name }) });

describe('the events window', () => {
  it('plans an event from 10:20 at 11:00 (to 12:00 elsewhere), offers "Начать" a quarter hour before, exports a calendar file and shows markup as text', async () => {
    const { page, start } = await pageAt1020();
    await page.locator('.guild-events-button').click();
    await dialog(page).getByText('Нет предстоящих событий.').waitFor();
    await dialog(page).getByRole('button', { name: 'Создать событие' }).click();

    await page.getByRole('heading', { name: 'Где пройдёт ваше событие?' }).waitFor();
    await expect.poll(() => page.getByRole('combobox', { name: 'Голосовой канал' }).textContent()).toContain('Гостиная');
    // Elsewhere the proposal has an end: 11:00 to 12:00.
    await page.getByRole('radio', { name: /В другом месте/ }).check();
    await page.getByRole('textbox', { name: 'Место проведения' }).fill('Парк');
    await page.getByRole('button', { name: 'Далее' }).click();
    await expect.poll(() => page.getByRole('combobox', { name: 'Время начала' }).textContent()).toContain('11:00');
    await expect.poll(() => page.getByRole('combobox', { name: 'Время окончания' }).textContent()).toContain('12:00');
    await page.locator('.event-wizard-foot').getByRole('button', { name: 'Назад' }).click();
    await page.getByRole('radio', { name: /Голосовой канал/ }).check();
    await page.getByRole('button', { name: 'Далее' }).click();
    await expect.poll(() => page.getByRole('combobox', { name: 'Время начала' }).textContent()).toContain('11:00');
    await page.getByRole('textbox', { name: 'Тема события' }).fill('Планёрка');
    await page.getByRole('textbox', { name: 'Описание' }).fill(MARKUP);
    await page.locator('.event-cover-row input[type="file"]').setInputFiles([{ name: 'обложка.png', mimeType: 'image/png', buffer: solidPng(1000, 400, [40, 110, 160]) }]);
    const cropper = page.getByRole('dialog', { name: 'Обложка' });
    await cropper.locator('.cropper-frame img').waitFor();
    await cropper.getByRole('button', { name: 'Применить' }).click();
    await page.getByRole('button', { name: 'Сменить обложку' }).waitFor({ timeout: 15_000 });
    await themeShots(page, 'events-wizard');
    await page.getByRole('button', { name: 'Далее' }).click();
    await page.getByText('Так будет выглядеть ваше событие').waitFor();
    await expect.poll(() => page.locator('.event-card img.event-card-cover').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(1000);
    await themeShots(page, 'events-preview');
    await page.getByRole('button', { name: 'Создать событие' }).click();
    await page.getByText('Событие создано').waitFor();

    const planned = card(page, 'Планёрка');
    await planned.waitFor();
    await expect.poll(() => planned.locator('.event-card-text').textContent()).toBe(MARKUP);
    expect(await planned.locator('.event-card-text *').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { hacked?: number }).hacked)).toBeUndefined();
    await expect.poll(() => planned.locator('.event-card-time').textContent()).toBe(`Сегодня в 11:00`);

    // 10:44 is 16 minutes before the start, 10:45 a quarter hour.
    await page.clock.runFor(start + 24 * MINUTE - (await page.evaluate(() => Date.now())));
    await planned.getByRole('button', { name: 'Интересует' }).waitFor();
    expect(await planned.getByRole('button', { name: 'Начать' }).count()).toBe(0);
    await page.clock.runFor(MINUTE);
    await planned.getByRole('button', { name: 'Начать' }).waitFor();
    await themeShots(page, 'events-list');

    await planned.getByRole('button', { name: 'Действия с событием «Планёрка»' }).click();
    await page.getByRole('menuitem', { name: 'Добавить в календарь' }).hover();
    const downloading = page.waitForEvent('download');
    await page.getByRole('menuitem', { name: 'Скачать файл календаря (.ics)' }).click();
    const download = await downloading;
    const text = await readFile((await download.path())!, 'utf8');
    for (const line of text.split('\r\n')) expect(Buffer.byteLength(line, 'utf8')).toBeLessThanOrEqual(75);
    const vevent = new ICAL.Component(ICAL.parse(text)).getFirstSubcomponent('vevent')!;
    const parsed = new ICAL.Event(vevent);
    expect(parsed.summary).toBe('Планёрка');
    expect(parsed.description).toContain(MARKUP);
    expect(parsed.startDate.toJSDate().getTime()).toBe(start + 40 * MINUTE);
  });

  it('marks interest, lists who is interested, and renames a weekend series keeping its rule', async () => {
    const { page, start } = await pageAt1020();
    const saturday = await page.evaluate((now) => {
      const day = new Date(now);
      day.setDate(day.getDate() + ((6 - day.getDay() + 7) % 7 || 7));
      day.setHours(18, 0, 0, 0);
      return day.toISOString();
    }, start);
    const zone = await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone);
    const weekend = { frequency: 'daily', weekdays: ['SA', 'SU'], until: null };
    const draft = { kind: 'voice', name: 'Выходные', description: null, privacy: 'guild-only', startsAt: saturday, timeZone: zone, cover: null, recurrence: weekend, channelId: ROOM, location: null, endsAt: null };
    await control(h.service, 'act-as', { steamId64: ALICE, method: 'POST', path: `/api/guilds/${NORTH}/events`, body: { draft } });

    await page.locator('.guild-events-button').click();
    const series = card(page, 'Выходные');
    await series.getByText('По выходным (суббота и воскресенье)').waitFor();
    await series.getByRole('button', { name: 'Интересует' }).click();
    await series.getByText('1 интересуется').waitFor();
    expect(await series.getByRole('button', { name: 'Интересует' }).getAttribute('aria-pressed')).toBe('true');
    await series.click();
    await page.getByRole('tab', { name: '1 интересуется' }).click();
    await page.locator('.event-people').getByText('Алиса').waitFor();
    await page.getByRole('tab', { name: 'Информация о событии' }).click();
    await themeShots(page, 'events-page');
    await page.setViewportSize({ width: 420, height: 800 });
    await themeShots(page, 'events-page-narrow');
    await page.getByRole('button', { name: 'Действия с событием «Выходные»' }).click();
    await page.getByRole('menuitem', { name: 'Изменить событие' }).click();
    await page.getByRole('button', { name: 'Далее' }).click();
    await expect.poll(() => page.getByRole('combobox', { name: 'Частота события' }).textContent()).toContain('(как сейчас)');
    await themeShots(page, 'events-wizard-narrow');
    await page.getByRole('textbox', { name: 'Тема события' }).fill('Выходные у камина');
    await page.getByRole('button', { name: 'Далее' }).click();
    await page.getByRole('button', { name: 'Сохранить' }).click();
    await page.getByText('Событие сохранено').waitFor();
    await page.getByRole('heading', { name: 'Выходные у камина' }).waitFor();

    const stored = await page.evaluate(async (guildId) => (await (await fetch(`/api/guilds/${guildId}/events`)).json()) as { events: { name: string; recurrence: unknown }[] }, NORTH);
    expect(stored.events.find((event) => event.name === 'Выходные у камина')?.recurrence).toEqual(weekend);
  });
});

// The message feed against the stand-in: opening at the first unread message, history pages above
// that keep the reader's place, jumps into history and the way back to the latest messages.
import type { Page, Route } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, feedSettled, signedInAgain, standRecord, useHarness } from './harness';
import type { StandGatewayLog } from '../../tools/stand-service/src/server.js';

const h = useHarness();
const GENERAL = '912000000000000001';
const ALICE = '76561198000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const seeded = () => h.service.state.chat.channels.get(GENERAL) ?? [];

/** Fills the channel and sets the reader's mark after message `readThrough`, then opens it. */
async function openSeeded(count: number, readThrough: number | null, extra: { pinned?: number[]; crowd?: number } = {}) {
  await control(h.service, 'seed-channel', { channelId: GENERAL, count, ...extra });
  const list = seeded();
  await h.page.goto(`${h.service.origin}/channels/@me`);
  await frame().waitFor();
  if (readThrough !== null) {
    const mark = list[readThrough].createdAt;
    await h.page.evaluate(
      ([channel, at]) => {
        const app = (window as unknown as { __quoval: { store: { useApp: { setState(change: (state: { lastRead: Record<string, string> }) => unknown): void } } } }).__quoval.store.useApp;
        app.setState((state) => ({ lastRead: { ...state.lastRead, [channel]: at } }));
      },
      [GENERAL, mark],
    );
  }
  await h.page.getByRole('treeitem', { name: 'Северный клуб' }).click();
  await h.page.locator('.chat-vrow[data-anchor-id]').first().waitFor();
  return list;
}

/** The first row below the feed's top edge and how far its top is from that edge. */
const topRow = (page: Page) =>
  page.evaluate(() => {
    const scroller = document.querySelector('.chat-scroll')!;
    const top = scroller.getBoundingClientRect().top;
    const rows = [...scroller.querySelectorAll<HTMLElement>('.chat-vrow[data-anchor-id]')].sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index));
    const row = rows.find((item) => item.dataset.anchorVolatile !== '1' && item.getBoundingClientRect().bottom > top)!;
    return { id: row.dataset.anchorId!, offset: row.getBoundingClientRect().top - top };
  });

/** Holds the stand-in's answers to matching requests until released. */
async function holdRequests(pattern: RegExp) {
  const seen: string[] = [];
  let release: () => void = () => undefined;
  let gate = new Promise<void>((resolve) => (release = resolve));
  await h.context.route(
    (url) => pattern.test(url.toString()),
    async (route: Route) => {
      seen.push(route.request().url());
      await gate;
      await route.continue();
    },
  );
  return {
    seen,
    release: () => {
      release();
      gate = Promise.resolve();
    },
  };
}

beforeEach(async () => {
  await h.context.unrouteAll({ behavior: 'ignoreErrors' });
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await control(h.service, 'seed', {});
});

describe('opening a channel', () => {
  // Three hundred rows seeded, opened and scrolled: a loaded machine has needed more than a minute.
  it('a read mark in the middle of 300 messages opens at the first unread one with the bar', async () => {
    const list = await openSeeded(300, 149);
    const firstUnread = list.slice(-50).find((message) => message.authorId !== ALICE)!;
    const othersSince = (from: number) => list.slice(from).filter((message) => message.authorId !== ALICE).length;
    await expect.poll(async () => (await topRow(h.page)).id).toBe(firstUnread.id);
    // An older page arriving meanwhile carries the line up to the oldest unread message it brought.
    const lineHeld = () =>
      h.page.evaluate(
        ([channel, mark, me]) => {
          type Held = { find(test: (message: { createdAt: string; authorId: string; id: string }) => boolean): { id: string } | undefined };
          const feed = (window as unknown as { __quoval: { store: { useApp: { getState(): { messages: Record<string, Held> } } } } }).__quoval.store.useApp.getState().messages[channel];
          return feed?.find((message) => Date.parse(message.createdAt) > Date.parse(mark) && message.authorId !== me)?.id ?? null;
        },
        [GENERAL, list[149].createdAt, ALICE],
      );
    await expect
      .poll(async () => {
        const held = await lineHeld();
        if (held !== firstUnread.id) return list.findIndex((message) => message.id === held) < list.indexOf(firstUnread) ? 'выше' : held;
        return h.page.locator(`.chat-vrow[data-anchor-id="${firstUnread.id}"] .feed-divider-unread`).textContent({ timeout: 1000 }).catch(() => null);
      })
      .toMatch(/^(Новые сообщения|выше)$/);
    // Once the line is above the viewport the bar names the count; the loaded pages stop short of
    // the mark, so the count is a lower bound since the mark's own time.
    await h.page.locator('.chat-scroll').hover();
    await h.page.mouse.wheel(0, 300);
    const bar = h.page.getByRole('region', { name: 'Новые сообщения' });
    const short = (await bar.locator('.feed-bar-jump .feed-bar-short').textContent({ timeout: 10_000 }))!;
    const shown = Number(/^(\d+)\+ новых сообщений$/.exec(short)?.[1]);
    expect(shown).toBeGreaterThanOrEqual(othersSince(250));
    expect(shown).toBeLessThan(othersSince(150));
    const markTime = new Date(list[149].createdAt);
    const clock = `${String(markTime.getHours()).padStart(2, '0')}:${String(markTime.getMinutes()).padStart(2, '0')}`;
    expect(await bar.getByRole('button', { name: / — к первому непрочитанному$/ }).getAttribute('aria-label')).toMatch(new RegExp(`^${shown}\\+ новых сообщений с ${clock}`));
  }, 120_000);

  it('without unread messages the feed opens at the latest one', async () => {
    const list = await openSeeded(120, null);
    await h.page.locator(`#msg-${list.at(-1)!.id}`).waitFor();
    await expect.poll(() => h.page.evaluate(() => { const s = document.querySelector('.chat-scroll')!; return s.scrollHeight - s.scrollTop - s.clientHeight; })).toBeLessThan(2);
    expect(await h.page.getByRole('region', { name: 'Новые сообщения' }).count()).toBe(0);
  });
});

describe('history', () => {
  it('scrolling up loads before= pages and the top message keeps its offset within 1 px', async () => {
    await openSeeded(300, null);
    const held = await holdRequests(/\/messages\?before=/);
    await h.page.locator('.chat-scroll').hover();
    // One wheel step at a time, each let come to rest, and none once the page is asked for: the
    // place the reader holds when the request leaves is the one that must stay.
    const asking = h.page.locator('.feed-history-line');
    for (let step = 0; step < 40 && held.seen.length === 0 && (await asking.count()) === 0; step += 1) {
      await h.page.mouse.wheel(0, -400);
      await feedSettled(h.page);
    }
    await expect.poll(() => held.seen.length).toBeGreaterThan(0);
    await feedSettled(h.page);
    const before = await topRow(h.page);
    const rowsBefore = await h.page.evaluate(() => document.querySelectorAll('.chat-vrow').length);
    const heightBefore = await h.page.evaluate(() => document.querySelector('.chat-scroll')!.scrollHeight);
    held.release();
    await expect.poll(() => h.page.evaluate(() => (window as unknown as { __quoval: { store: { useApp: { getState(): { messages: Record<string, { length: number }> } } } } }).__quoval.store.useApp.getState().messages['912000000000000001'].length)).toBeGreaterThan(50);
    // The older rows grow the list above the reader; then the feed puts the reader's row back.
    await expect.poll(() => h.page.evaluate(() => document.querySelector('.chat-scroll')!.scrollHeight)).toBeGreaterThan(heightBefore);
    await feedSettled(h.page);
    const row = await h.page.evaluate((id) => {
      const scroller = document.querySelector('.chat-scroll')!;
      const element = scroller.querySelector<HTMLElement>(`.chat-vrow[data-anchor-id="${id}"]`);
      return element ? element.getBoundingClientRect().top - scroller.getBoundingClientRect().top : null;
    }, before.id);
    expect(row).not.toBeNull();
    expect(Math.abs(row! - before.offset)).toBeLessThanOrEqual(1);
    expect(rowsBefore).toBeGreaterThan(0);
    expect(held.seen[0]).toContain(`/api/channels/${GENERAL}/messages?before=`);
  });

  it('a jump far back loads around= and the detached feed offers the way to the latest', async () => {
    const list = await openSeeded(300, null);
    const target = list[40];
    const around = await holdRequests(/\/messages\?around=/);
    around.release();
    await h.page.evaluate(([channel, id]) => (window as unknown as { __quoval: { store: { requestJump(c: string, m: string): void } } }).__quoval.store.requestJump(channel, id), [GENERAL, target.id]);
    await h.page.locator(`#msg-${target.id}.flash`).waitFor();
    expect(around.seen[0]).toContain(`/api/channels/${GENERAL}/messages?around=${target.id}`);
    const back = h.page.getByRole('button', { name: 'Перейти к последним сообщениям' });
    await back.waitFor();
    await back.click();
    await h.page.locator(`#msg-${list.at(-1)!.id}`).waitFor();
    await expect.poll(() => back.count()).toBe(0);
  });

  it('a message sent while reading history brings the feed back to it', async () => {
    await openSeeded(120, null);
    await h.page.locator('.chat-scroll').hover();
    const bar = h.page.getByText('Вы просматриваете старые сообщения').first();
    for (let step = 0; step < 40 && (await bar.count()) === 0; step += 1) {
      await h.page.mouse.wheel(0, -600);
      await feedSettled(h.page);
    }
    await bar.waitFor();
    const composer = h.page.getByRole('textbox', { name: /^Написать в/ });
    await composer.fill('Снова внизу');
    await composer.press('Enter');
    const sent = h.page.locator('.chat-scroll .msg').filter({ hasText: 'Снова внизу' });
    await sent.waitFor();
    await expect.poll(() => sent.evaluate((element) => {
      const view = element.closest('.chat-scroll')!.getBoundingClientRect();
      const box = element.getBoundingClientRect();
      return box.top >= view.top && box.bottom <= view.bottom;
    })).toBe(true);
    await expect.poll(() => bar.count()).toBe(0);
  });

  it('a jump to a message the service does not have says so and stays put', async () => {
    await openSeeded(80, null);
    const before = await h.page.evaluate(() => document.querySelector('.chat-scroll')!.scrollTop);
    await h.page.evaluate(([channel]) => (window as unknown as { __quoval: { store: { requestJump(c: string, m: string): void } } }).__quoval.store.requestJump(channel, '00000000000000001'), [GENERAL]);
    await h.page.getByText('Сообщение не найдено — возможно, его удалили.').waitFor();
    expect(await h.page.evaluate(() => document.querySelector('.chat-scroll')!.scrollTop)).toBe(before);
  });
});


describe('rows', () => {
  const deletes = async () => (await standRecord<StandGatewayLog>(h.service, 'gateway/log')).received.filter((frame) => frame.t === 'msg:delete').map((frame) => (frame.d as { id: string }).id);

  it('a message of 8,000 characters is folded behind "Показать целиком" and unfolds', async () => {
    await control(h.service, 'seed-channel', { channelId: GENERAL, count: 3 });
    const longest = seeded().at(-1)!;
    longest.content = 'длинное слово '.repeat(600).slice(0, 8000);
    await h.page.goto(`${h.service.origin}/channels/@me`);
    await frame().waitFor();
    await h.page.getByRole('treeitem', { name: 'Северный клуб' }).click();
    const row = h.page.locator(`#msg-${longest.id}`);
    await row.getByRole('button', { name: 'Показать целиком' }).click({ timeout: 15_000 });
    await row.getByRole('button', { name: 'Свернуть' }).waitFor();
  });

  it('a quick reaction posts to the stand-in and the chip toggles mine', async () => {
    const list = await openSeeded(60, null);
    const target = list.at(-1)!;
    const row = h.page.locator(`#msg-${target.id}`);
    await row.hover();
    await row.getByRole('button', { name: 'Поставить реакцию 👍' }).click();
    const chip = row.locator('.reaction-chip', { hasText: '👍' });
    await expect.poll(() => chip.getAttribute('aria-pressed')).toBe('true');
    expect(await chip.getAttribute('class')).toContain('mine');
    // What the stand-in holds: the emoji the signed-in user reacted with.
    const mine = () => h.page.evaluate(async (id) => ((await (await fetch(`/api/messages/${id}/reactions`)).json()) as { mine: string[] }).mine, target.id);
    expect(await mine()).toEqual(['👍']);
    await chip.click();
    await expect.poll(mine).toEqual([]);
    await expect.poll(() => chip.count()).toBe(0);
  });

  it('"Добавить реакцию" opens the emoji picker; a found emoji is sent as the reaction', async () => {
    const list = await openSeeded(60, null);
    const target = list.at(-1)!;
    const row = h.page.locator(`#msg-${target.id}`);
    await row.hover();
    await row.getByRole('button', { name: 'Добавить реакцию' }).first().click();
    const picker = h.page.getByRole('dialog', { name: 'Выбор эмодзи' });
    await picker.getByRole('searchbox', { name: 'Поиск эмодзи' }).fill('ракета');
    await picker.getByRole('region', { name: 'Найдено' }).getByRole('button', { name: ':rocket:' }).click();
    await expect.poll(() => picker.count()).toBe(0);
    await expect.poll(() => row.locator('.reaction-chip', { hasText: '🚀' }).getAttribute('aria-pressed')).toBe('true');
    const mine = await h.page.evaluate(async (id) => ((await (await fetch(`/api/messages/${id}/reactions`)).json()) as { mine: string[] }).mine, target.id);
    expect(mine).toEqual(['🚀']);
  });

  it('delete asks for confirmation; with Shift held it does not', async () => {
    const list = await openSeeded(60, null);
    const own = list.slice(-50).filter((message) => message.authorId === ALICE).slice(-2);
    const menuDelete = async (id: string) => {
      const row = h.page.locator(`#msg-${id}`);
      await row.scrollIntoViewIfNeeded();
      await row.hover();
      await row.getByRole('button', { name: 'Другие действия' }).click();
      return h.page.getByRole('menu', { name: 'Действия над сообщением' }).getByRole('menuitem', { name: 'Удалить', exact: true });
    };
    await (await menuDelete(own[0].id)).click();
    const dialog = h.page.getByRole('alertdialog', { name: 'Удалить сообщение' });
    await dialog.getByText('Вы действительно хотите удалить это сообщение?').waitFor();
    expect(await deletes()).toEqual([]);
    await dialog.getByRole('button', { name: 'Удалить' }).click();
    await expect.poll(deletes).toEqual([own[0].id]);

    const item = await menuDelete(own[1].id);
    await h.page.keyboard.down('Shift');
    await item.click();
    await h.page.keyboard.up('Shift');
    await expect.poll(deletes).toEqual([own[0].id, own[1].id]);
    expect(await h.page.getByRole('alertdialog', { name: 'Удалить сообщение' }).count()).toBe(0);
  });
});

describe('reactions list and pins', () => {
  it('the reactions list pages 50 people at a time', async () => {
    const list = await openSeeded(60, null, { crowd: 120 });
    const row = h.page.locator(`#msg-${list.at(-1)!.id}`);
    await row.locator('.reaction-chip', { hasText: '👍' }).click({ button: 'right' });
    const dialog = h.page.getByRole('dialog', { name: 'Реакции' });
    await expect.poll(() => dialog.getByRole('tab', { selected: true }).textContent()).toContain('120');
    const people = dialog.getByRole('list', { name: 'Отреагировавшие' }).getByRole('listitem');
    await expect.poll(() => people.count()).toBe(50);
    // The button, then a scroll near the end of the list, each load the next page.
    await dialog.getByRole('button', { name: 'Показать ещё' }).evaluate((button: HTMLElement) => button.click());
    await expect.poll(() => people.count()).toBe(100);
    await dialog.getByRole('list', { name: 'Отреагировавшие' }).evaluate((list) => list.scrollTo({ top: list.scrollHeight }));
    await expect.poll(() => people.count()).toBe(120);
    expect(await h.page.getByRole('menu').count()).toBe(0);
    expect(await dialog.getByRole('button', { name: 'Показать ещё' }).count()).toBe(0);
  });

  it('the pins popover lists the pins, unpins them, and ends empty; it closes the bell menu', async () => {
    const list = await openSeeded(60, null, { pinned: [55, 58] });
    await h.page.getByRole('button', { name: 'Параметры уведомлений' }).click();
    await h.page.getByRole('menu', { name: 'Параметры уведомлений' }).waitFor();
    await h.page.getByRole('button', { name: 'Закреплённые сообщения' }).click();
    await expect.poll(() => h.page.getByRole('menu', { name: 'Параметры уведомлений' }).count()).toBe(0);
    const popover = h.page.getByRole('dialog', { name: 'Закреплённые сообщения' });
    const rows = popover.locator('.pins-row');
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.first().textContent()).toContain(list[58].content);
    await rows.first().hover();
    await rows.first().getByRole('button', { name: 'Открепить' }).click();
    await expect.poll(() => rows.count()).toBe(1);
    await rows.first().hover();
    await rows.first().getByRole('button', { name: 'Открепить' }).click();
    await popover.getByText('В этом канале нет закреплённых сообщений… пока что.').waitFor();
    expect(await popover.getByText('Вы можете закрепить сообщение при помощи контекстного меню.').count()).toBe(1);
  });
});
